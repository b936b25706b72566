/*
 * Turns x, y, width and height into inclusive edge rectangles and moves the root elements of
 * placed forms to them. Each Set method stores the configured area and, except for the main menu,
 * copies its rectangle into a separate placement; the Move methods change only that placement, so
 * the configured values survive. The Place methods keep the form pointer, which Clear later
 * deletes.
 */
#include "app/screen/ScreenAreaSet.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "skin/SkinElement.h"
#include "skin/SkinForm.h"

AreaRect ScreenAreaSet::Normalise(int x, int y, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // The far edges are computed wide and kept within int: a placement from values near its
  // limits must not overflow.
  const auto edge = [](int start, int size) {
    // Both edges are inclusive: start 10 and size 100 give 109, and size 1 gives the start itself.
    // Start 2147483647 with size 10 is clamped to 2147483647.
    const long long far = static_cast<long long>(start) + size - 1;
    return static_cast<int>(std::clamp<long long>(far, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  AreaRect rect{x, edge(x, width), y, edge(y, height)};
  if (rect.right < rect.left) std::swap(rect.left, rect.right);
  if (rect.bottom < rect.top) std::swap(rect.top, rect.bottom);
  return rect;
}

void ScreenAreaSet::Configure(Area& area, int x, int y, int width, int height) {
  area.x = x;
  area.y = y;
  area.width = std::max(width, 1);
  area.height = std::max(height, 1);
  area.rect = Normalise(x, y, width, height);
}

void ScreenAreaSet::SetMainMenuRect(int x, int y, int width, int height) { Configure(mainMenu_, x, y, width, height); }

void ScreenAreaSet::SetMenuRect(int x, int y, int width, int height) {
  Configure(menu_, x, y, width, height);
  menuPlacement_ = menu_.rect;
}

void ScreenAreaSet::SetMainRect(int x, int y, int width, int height) {
  Configure(main_, x, y, width, height);
  mainPlacement_ = main_.rect;
}

void ScreenAreaSet::SetKeyboardRect(int x, int y, int width, int height) {
  Configure(keyboard_, x, y, width, height);
  keyboardPlacement_ = keyboard_.rect;
}

void ScreenAreaSet::MoveRoot(SkinForm* form, const AreaRect& rect) {
  if (SkinElement* root = form ? form->GetElement() : nullptr) {
    root->SetBounds(rect.left, rect.right, rect.top, rect.bottom);
  }
}

// The earlier pointer is overwritten, not deleted. A form destroyed elsewhere must be replaced
// here, by null or another form, or Clear would delete it again.
void ScreenAreaSet::PlaceMainMenuForm(SkinForm* form) {
  mainMenuForm_ = form;
  MoveRoot(form, mainMenu_.rect);
}

void ScreenAreaSet::PlaceMenuForm(SkinForm* form) {
  menuForm_ = form;
  MoveRoot(form, menuPlacement_);
}

void ScreenAreaSet::PlaceMainForm(SkinForm* form) {
  mainForm_ = form;
  SkinElement* root = form ? form->GetElement() : nullptr;
  if (!root) return;
  const SkinRect own = root->GetRect();
  // A form laid out by the skin keeps its size; one without an extent fills the area.
  if (own.x1 == own.x2 && own.y1 == own.y2) MoveRoot(form, mainPlacement_);
}

void ScreenAreaSet::PlaceKeyboardForm(SkinForm* form) {
  keyboardForm_ = form;
  MoveRoot(form, keyboardPlacement_);
}

void ScreenAreaSet::MoveMenuArea(int x, int y, int width, int height) {
  menuPlacement_ = Normalise(x, y, width, height);
  // Without a window only the placement changes; PlaceMenuForm uses it for the next form.
  if (menuForm_ && menuForm_->IsWindowCreated()) MoveRoot(menuForm_, menuPlacement_);
}

void ScreenAreaSet::MoveMainArea(int x, int y, int width, int height) {
  mainPlacement_ = Normalise(x, y, width, height);
  if (mainForm_ && mainForm_->IsWindowCreated()) MoveRoot(mainForm_, mainPlacement_);
}

void ScreenAreaSet::Clear() {
  // Each pointer is nulled after its delete, so a second Clear does nothing; one form placed in
  // two areas would be deleted twice.
  for (SkinForm** form : {&mainMenuForm_, &menuForm_, &mainForm_, &keyboardForm_}) {
    if (*form) {
      (*form)->EndLoad();
      delete *form;
      *form = nullptr;
    }
  }
}
