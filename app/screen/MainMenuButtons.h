// What the screen manager asks of the main menu: the buttons that show the screens (selected,
// enabled, locked while a modal overlay is shown), and the registry of screen ids behind the
// "MainMenu" action target.
#pragma once

class IFunctionUnit;

class MainMenuButtons {
 public:
  virtual ~MainMenuButtons() = default;
  virtual bool SelectButton(int id) = 0;
  virtual void EnableButton(int id) = 0;
  virtual void DisableButton(int id) = 0;
  // Disables every button and remembers their enabled flags; UnlockButtons restores them.
  virtual void LockButtons() = 0;
  virtual void UnlockButtons() = 0;
};

class ScreenIdMap {
 public:
  virtual ~ScreenIdMap() = default;
  virtual void MapScreenId(int id, IFunctionUnit* unit) = 0;
};
