/*
 * Adds a lock to the radio buttons: while it is set, enabling and disabling reach only the flags.
 */
#include "app/screen/MainMenuForm.h"

void MainMenuForm::Bind(ISkinHost* host, const char* formName) {
  host_ = host;
  SetFormName(formName);
}

void MainMenuForm::Reset() {
  saved_.clear();
  locked_ = false;
  RadioButtonArea::Reset();
  form_ = nullptr;
}

void MainMenuForm::EnableButton(int id) {
  if (locked_) {
    enabled_[id] = true;
    return;
  }
  RadioButtonArea::EnableButton(id);
}

void MainMenuForm::DisableButton(int id) {
  if (locked_) {
    enabled_[id] = false;
    return;
  }
  RadioButtonArea::DisableButton(id);
}

void MainMenuForm::LockButtons() {
  // Copied before the buttons are disabled, so the snapshot holds the flags from before the lock.
  saved_ = enabled_;
  DisableAllButtons();
  locked_ = true;
}

void MainMenuForm::UnlockButtons() {
  // Must come first, because under the lock EnableButton would only write the flag.
  locked_ = false;
  for (const auto& [id, enabled] : saved_) {
    if (enabled) EnableButton(id);
  }
  saved_.clear();
}
