// The element factory of the skinned programs: the toolkit's classes plus the registry launcher
// button and the native edit field, and every element it makes gets the factory's focus frame
// renderer unless its node has "nofocusrenderer".
#pragma once

#include "skin/SkinElementFactory.h"

class FocusFrameRenderer;

class SkinExtElementFactory : public SkinElementFactory {
 public:
  // Null: the program's platform focus frame renderer.
  explicit SkinExtElementFactory(FocusFrameRenderer* focusRenderer = nullptr);

  SkinElement* CreateElement(SkinNode* node) override;
  FocusFrameRenderer* GetFocusRenderer() const { return focusRenderer_; }

 private:
  FocusFrameRenderer* focusRenderer_;
};
