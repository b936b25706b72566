// The main menu's strip of radio buttons in the main-menu area. Its buttons are locked while a
// modal overlay is shown: locking remembers every enabled flag and disables every button,
// unlocking enables again the buttons that were enabled. A button enabled or disabled while
// locked only changes its flag (the element keeps its disabled look).
#pragma once

#include <map>

#include "app/screen/MainMenuButtons.h"
#include "app/screen/RadioButtonArea.h"

class MainMenuForm : public RadioButtonArea, public MainMenuButtons {
 public:
  static constexpr const char* kFormName = "MainMenu";
  static constexpr const char* kSmallFormName = "MainMenuSmall";

  MainMenuForm() = default;

  using RadioButtonArea::Bind;
  void Bind(ISkinHost* host, const char* formName);
  // Forgets the saved flags and the lock, then resets the area.
  void Reset() override;
  void EnableButton(int id) override;
  void DisableButton(int id) override;
  bool SelectButton(int id) override { return RadioButtonArea::SelectButton(id); }
  void LockButtons() override;
  void UnlockButtons() override;
  bool IsLocked() const { return locked_; }

 private:
  bool locked_ = false;
  std::map<int, bool> saved_;
};
