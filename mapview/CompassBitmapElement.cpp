/*
 * Turns the displayed heading into a state number at each paint and leaves the drawing to
 * NStateIcon. When the skin names a stacked bitmap, the constructor cuts one frame per state from
 * it; otherwise the base class's states stay as they are.
 */
#include "mapview/CompassBitmapElement.h"

#include <new>

#include "foundation/CriticalSection.h"
#include "mapview/HeadingObservable.h"
#include "skin/BitmapReference.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinNode.h"

CompassBitmapElement::CompassBitmapElement(SkinNode* node) : NStateIcon(node, 0) { LoadStackedFrames(); }

SkinElement* CompassBitmapElement::Make(SkinNode* node, AppElementFactory&) {
  return new (std::nothrow) CompassBitmapElement(node);
}

void CompassBitmapElement::LoadStackedFrames() {
  const char* description = GetProperty("bitmapreference");
  SkinDrawingFactory* drawing = SkinDrawingFactory::Get();
  if (description == nullptr || *description == '\0' || drawing == nullptr || GetStateCount() == 0) return;
  for (int i = 0; i < GetStateCount(); ++i) {
    bool hasColour = false;
    BitmapReference* frame = drawing->CreateBitmapReference(description, GetNode() ? GetNode()->bitmaps : nullptr,
                                                            hasColour);
    if (frame != nullptr) {
      if (hasColour) SetBackgroundMode(kBgTransparent);
      // The first frame at the top, whatever y the reference names.
      frame->SetSourcePosition(frame->GetSource().x1, i * frame->GetSource().Height());
    }
    bitmaps_[static_cast<std::size_t>(i)].reset(frame);
  }
  ShowState(0, false);
}

// Adding 180 before the division rounds to the nearest state. With 8 states, heading 90 gives (8 -
// 900 / 360) % 8 = 6, the rose turned by 270 degrees; heading 350 rounds to a full turn and gives
// 0.
int CompassBitmapElement::StateForHeading(int heading, int states) {
  if (states <= 0) return 0;
  int a = heading;
  if (a < 0) a = a % 360 + 360;
  if (a > 360) a %= 360;
  const int state = (states - (a * states + 180) / 360) % states;
  return state < 0 ? state + states : state;
}

void CompassBitmapElement::Paint() {
  if (auto* heading = dynamic_cast<HeadingObservable*>(observer_.GetSource())) {
    int degrees = 0;
    {
      // The lock covers only the read and is released before the state changes and the icon is
      // painted.
      LockGuard hold(heading->GetLock());
      degrees = heading->GetDisplayedHeading();
    }
    SetState(StateForHeading(degrees, GetStateCount()), false);
  }
  NStateIcon::Paint();
}
