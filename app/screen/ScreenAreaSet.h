// The skin host's four screen areas (main menu, menu, main, keyboard): their configured
// positions and sizes, where forms are currently put (the placement rectangles of the menu, main
// and keyboard areas, which the small main-menu layout moves) and the forms placed in them, which
// the set owns.
#pragma once

#include "app/screen/AreaRect.h"

class SkinForm;

class ScreenAreaSet {
 public:
  // The configured values of one area.
  struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    AreaRect rect;  // normalised from the values above
  };

  ScreenAreaSet() = default;
  ScreenAreaSet(const ScreenAreaSet&) = delete;
  ScreenAreaSet& operator=(const ScreenAreaSet&) = delete;

  // Width and height count at least 1; the menu, main and keyboard ones also become the area's
  // placement rectangle.
  void SetMainMenuRect(int x, int y, int width, int height);
  void SetMenuRect(int x, int y, int width, int height);
  void SetMainRect(int x, int y, int width, int height);
  void SetKeyboardRect(int x, int y, int width, int height);

  // Remember the form and move its root element into the area; the main-area form only when its
  // root has no extent of its own.
  void PlaceMainMenuForm(SkinForm* form);
  void PlaceMenuForm(SkinForm* form);
  void PlaceMainForm(SkinForm* form);
  void PlaceKeyboardForm(SkinForm* form);

  // A new placement rectangle; a form placed there and open moves at once.
  void MoveMenuArea(int x, int y, int width, int height);
  void MoveMainArea(int x, int y, int width, int height);

  // Closes and deletes every placed form.
  void Clear();

  const Area& MainMenu() const { return mainMenu_; }
  const Area& Menu() const { return menu_; }
  const Area& Main() const { return main_; }
  const Area& Keyboard() const { return keyboard_; }
  AreaRect& MenuPlacement() { return menuPlacement_; }
  AreaRect& MainPlacement() { return mainPlacement_; }
  AreaRect& KeyboardPlacement() { return keyboardPlacement_; }
  SkinForm* GetMainMenuForm() const { return mainMenuForm_; }
  SkinForm* GetMenuForm() const { return menuForm_; }
  SkinForm* GetMainForm() const { return mainForm_; }
  SkinForm* GetKeyboardForm() const { return keyboardForm_; }

  // The rectangle of x, y, width and height (sizes at least 1), edges swapped when reversed.
  static AreaRect Normalise(int x, int y, int width, int height);

 private:
  static void Configure(Area& area, int x, int y, int width, int height);
  static void MoveRoot(SkinForm* form, const AreaRect& rect);

  Area mainMenu_;
  Area menu_;
  Area main_;
  Area keyboard_;
  AreaRect menuPlacement_;
  AreaRect mainPlacement_;
  AreaRect keyboardPlacement_;
  SkinForm* mainMenuForm_ = nullptr;
  SkinForm* menuForm_ = nullptr;
  SkinForm* mainForm_ = nullptr;
  SkinForm* keyboardForm_ = nullptr;
};
