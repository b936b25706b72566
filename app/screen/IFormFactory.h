// The builder of a function unit's forms: the screen manager asks it for the menu, area and
// keyboard form of a type and hands them back to it for destruction. The factory creates the form
// objects and deletes them; a null form is a valid answer (the area stays empty).
#pragma once

#include "app/screen/AreaRect.h"
#include "app/screen/KeyboardRequest.h"

class SkinForm;

class IFormFactory {
 public:
  virtual ~IFormFactory() = default;
  virtual SkinForm* CreateMenu(int type, const AreaRect& rect) = 0;
  virtual void DestroyMenu(int type, SkinForm* form) = 0;
  virtual SkinForm* CreateArea(int type, const AreaRect& rect) = 0;
  virtual void DestroyArea(int type, SkinForm* form) = 0;
  virtual SkinForm* CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) = 0;
  virtual void DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) = 0;
};
