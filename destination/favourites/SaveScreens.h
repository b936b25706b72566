// The plain screens of the list maintenance unit around one favourite: the save screen that shows
// the favourite about to be saved, and the question whether to overwrite the favourite of a name.
// User-interface thread.
#pragma once

#include <string>

#include "app/screen/ScreenForm.h"

class FavouriteEntry;
class ISkinHost;

// Area "DestinationSaveArea".
class DestinationSaveScreen : public ScreenForm {
 public:
  static constexpr const char* kFormName = "DestinationSaveArea";
  static constexpr int kNameField = 65;
  static constexpr int kTitle = 66;
  static constexpr int kNameButton = 67;

  DestinationSaveScreen(FavouriteEntry& entry, ISkinHost* host) : entry_(entry), host_(host) {}
  // The name field opens the name keyboard; the title, the name and the coordinates are shown.
  void OnLoad() override;
  // The name shown becomes the entry's name ("?" when empty) and the entry is saved, which
  // stores it only when the user chose to save.
  void OnUnload() override;
  // The name the screen shows now; empty without a name element.
  std::string GetShownName();

  // "53.557500°": six decimals and the degree sign of the ANSI code page.
  static std::string DegreesText(double value);

 private:
  SkinElement* Find(const char* name);
  SkinElement* Find(int id);

  FavouriteEntry& entry_;
  ISkinHost* host_;
};

// Area "POIOverrrideMessageArea": skin text 20204 with the name in question.
class PoiOverrideMessageScreen : public ScreenForm {
 public:
  static constexpr const char* kFormName = "POIOverrrideMessageArea";
  static constexpr int kQuestionText = 20204;
  static constexpr int kTextElement = 10178;
  static constexpr std::size_t kMaxName = 127;
  static constexpr std::size_t kMaxText = 255;

  explicit PoiOverrideMessageScreen(ISkinHost* host) : host_(host) {}
  void SetQuestionName(const std::string& name) { name_ = name.substr(0, kMaxName); }
  void OnLoad() override;
  // The question as shown: the text's one "%s" filled with the name.
  std::string QuestionText();

 private:
  ISkinHost* host_;
  std::string name_;
};
