// The keyboard owner of the list maintenance unit (object 5 of "OpenKeyboard" actions): it offers
// the favourite's name for editing and hands the confirmed name to the unit, which saves it or
// asks whether to overwrite the favourite of that name. User-interface thread.
#pragma once

#include "destination/keyboard/KeyboardInputBase.h"

class FavouriteEntry;
class ListMaintenance;

class TextEntryScreen : public KeyboardInputBase {
 public:
  // The result list of the keyboard form, not used for names.
  static constexpr const char* kKeyboardForm = "VLMKeyboard";
  static constexpr int kResultList = 904;

  void SetEntry(FavouriteEntry* entry) { entry_ = entry; }
  void SetMaintenance(ListMaintenance* unit) { maintenance_ = unit; }

  void Init() override;
  // Block spec "block,a,b": the keyboard's hint becomes skin text a or b, each when above 0.
  void SetBlockMode(const char* blockSpec) override;
  SkinForm* OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect) override;
  void AcceptText(const char* text) override;

 private:
  FavouriteEntry* entry_ = nullptr;
  ListMaintenance* maintenance_ = nullptr;
};
