// An observer whose every notification repaints one element: for elements that read what they
// show from the observable while they paint.
#pragma once

#include "foundation/AttachableObserver.h"
#include "skin/SkinElement.h"

class RepaintingObserver : public AttachableObserver {
 public:
  explicit RepaintingObserver(SkinElement& element) : element_(element) {}
  void Update() override { element_.Invalidate(); }

 private:
  SkinElement& element_;
};
