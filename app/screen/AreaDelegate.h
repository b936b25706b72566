// The builder of one area form on behalf of a function unit.
#pragma once

#include "app/screen/AreaRect.h"

class SkinForm;

class AreaDelegate {
 public:
  virtual ~AreaDelegate() = default;
  // Takes over the element factory part (the delegate sees every element of its form created).
  virtual void Bind() = 0;
  virtual void Reset() = 0;
  virtual SkinForm* CreateForm(int type, const AreaRect& rect) = 0;
  virtual void DestroyForm(int type, SkinForm* form) = 0;
};
