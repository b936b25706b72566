// The two list screens of the RDS-TMC receiver: the serial port (area 45) and the receiver's mode
// (area 46). Each fills its list from the range of choice texts that the list's skin properties
// "firsttextid" and "lasttextid" name, showing the display texts; the values stay in the texts.
#pragma once

#include <optional>
#include <string>

#include "app/screen/ScreenForm.h"

class ListBox;

class TmcChoiceListView : public ScreenForm {
 public:
  explicit TmcChoiceListView(int listId) : listId_(listId) {}

  int OnShow() override;
  // Selects the entry whose text is the display text of a choice with that value (the last such
  // entry when several are); entry 0 when none is.
  void SelectByValue(const std::string& value);
  // The value of the last choice whose display text is the selected entry's text; none without a
  // selection or a match.
  std::optional<std::string> GetSelectedValue();

 private:
  ListBox* List();
  int listId_;
};

class SelectTmcPortView : public TmcChoiceListView {
 public:
  static constexpr int kList = 10190;
  SelectTmcPortView() : TmcChoiceListView(kList) {}
};

class SelectTmcRdsModeView : public TmcChoiceListView {
 public:
  static constexpr int kList = 10185;
  SelectTmcRdsModeView() : TmcChoiceListView(kList) {}
};
