// The shell's language and time zone screen ("ConfigScreen"): two element drop-downs filled from
// the skin texts 20000 on (languages, by the language table's indexes) and 20100 on (time zones),
// each showing the shell's current value. Leaving the screen stores a changed choice, saves the
// shell's settings and sets the restart flag (the device restarts to take the new language).
//
// A choice counts as changed only when it differs from the entry shown when the screen opened: a
// stored value the list does not hold (a time zone of -1 on a fresh shell) shows the first entry,
// which must not become a change by merely visiting the screen.
#pragma once

#include "skin/SkinMessageHandler.h"

class ListBox;
class ShellSettings;

class ConfigScreen : public SkinMessageHandler {
 public:
  static constexpr int kFirstLanguageText = 20000;
  static constexpr int kFirstTimeZoneText = 20100;

  explicit ConfigScreen(ShellSettings& settings) : settings_(settings) {}

  // Fills both drop-downs when the form opens; never consumes.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // Runs on every screen request while this screen is shown.
  void Save();

 private:
  // The list of the named drop-down, or the list element of that name.
  static ListBox* FindList(const char* dropDown, const char* list);

  ShellSettings& settings_;
  int languageShown_ = -1;
  int timeZoneShown_ = -1;
};
