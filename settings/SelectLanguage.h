// The language screen (settings area 37): the user-interface languages that the skin names and
// the device has installed, sorted by name, the active one selected. The choice takes effect at
// the next start; the settings unit asks for it when the screen is confirmed.
#pragma once

#include <cstdint>
#include <vector>

#include "app/screen/ScreenForm.h"
#include "settings/NumberedTexts.h"

class LanguageSettings;
class SkinElement;

class SelectLanguage : public ScreenForm {
 public:
  static constexpr const char* kListName = "LanguageTextListBox";

  // The languages and the skin texts the list is read from (by default the skin manager's).
  explicit SelectLanguage(LanguageSettings* languages, SkinTextLookup texts = SkinManagerText)
      : languages_(languages), texts_(std::move(texts)) {}

  int OnShow() override;
  // The language index of the selected entry when it is a language (not 0) other than the active
  // one; false otherwise, with `language` the active one.
  bool GetChosenLanguage(std::uint32_t& language);
  std::uint32_t GetCurrentLanguage() const { return current_; }

  // The languages of the skin texts that are installed, sorted by name.
  static std::vector<NumberedText> InstalledLanguages(std::vector<NumberedText> named, const LanguageSettings* languages);
  // The order of the list: by name without case, equal names as they came.
  static void SortByName(std::vector<NumberedText>& languages);

 private:
  // Searched by name in the main skin frame: the form's own tree may hold it in a sub-form.
  static SkinElement* FindList();

  LanguageSettings* languages_;
  SkinTextLookup texts_;
  std::uint32_t current_ = 0;
};
