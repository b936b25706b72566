// The preferred petrol brands screen (settings area 58): the brands of a fixed table in the list
// "BrandList", each marked chosen or not; choosing an entry flips its mark. Closing the screen
// writes the chosen brands in table order (also when nothing changed, and dropping stored codes
// the table does not know).
#pragma once

#include <cstdint>

#include "app/screen/ScreenForm.h"
#include "settings/NumberedTexts.h"
#include "skin/SkinMessageHandler.h"

class ListBox;
class SettingsAccess;

struct BrandEntry {
  std::uint32_t code = 0;
  const char* text = nullptr;  // not owned: a constant or a skin text
  std::uint8_t chosen = 0;
};

class PreferredPetrolArea : public ScreenForm, public SkinMessageHandler {
 public:
  static constexpr int kEntries = 40;
  static constexpr int kUsedEntries = 29;
  static constexpr const char* kListName = "BrandList";
  static constexpr int kOtherBrandsText = 53021;  // the entry of code 34

  explicit PreferredPetrolArea(SettingsAccess* settings, SkinTextLookup texts = SkinManagerText);

  int OnShow() override;
  void OnHide() override;
  // Message 29 of "BrandList" flips the chosen mark of the selected position's entry and fills
  // the list again. Always false.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

  const BrandEntry& GetEntry(int index) const { return entries_[index]; }

 private:
  void FillList();

  SettingsAccess* settings_;
  BrandEntry entries_[kEntries];
  ListBox* list_ = nullptr;
};
