/*
 * Builds the manoeuvre icon by blending skin pictures as masks, in one tint at a time. The
 * constructor loads the pictures; PaintWith then keeps the given drawing in drawing_ and calls the
 * base class's Paint, which calls back into the Paint methods below. A tint holds for the blends
 * that follow until the next one is set, so the order of calls matters: street colour and roads
 * first, then arrow colour and the arrow, which ends up on top.
 */
#include "guidanceui/BitmapIconPanel.h"

#include <cstring>

#include "guidanceui/MaskDrawing.h"
#include "mapview/GpsStatusObservable.h"
#include "skin/BitmapReference.h"

namespace {

// In the order of ListId, which the constructor uses as the index; a new list needs its property
// at the matching place.
constexpr const char* kListProperties[BitmapIconPanel::kListCount] = {
    "RoundAboutRightBitmap", "RoundAboutLeftBitmap", "RoundAboutLegsBitmap",
    "JunctionBitmap",        "JunctionLegsBitmap",   "HomingBitmap",
};

constexpr const char* kPictures[] = {
    "DestReached",           "UturnLeftBitmap",        "UturnRightBitmap",          "PreAnnounceLeftBitmap",
    "PreAnnounceRightBitmap", "RoundAboutCircleBitmap", "RoundAboutLeftUturnBitmap", "RoundAboutRightUturnBitmap",
};

// The entry of a list, null beyond its end.
BitmapReference* Entry(const ElementBitmaps::List& list, std::uint32_t index) {
  return index < list.size() ? list[index].get() : nullptr;
}

// The bound keeps the shift defined, as a 32-bit mask has no leg 32.
bool HasLeg(std::uint32_t mask, int leg) { return leg < 32 && (mask & (1u << leg)) != 0; }

}  // namespace

BitmapIconPanel::BitmapIconPanel(SkinNode* node) : StatusElement(node), bitmaps_(*this) {
  const char* showSideStreets = GetProperty("ShowSS");
  showSideStreets_ = showSideStreets != nullptr && std::strcmp(showSideStreets, "1") == 0;
  for (int id = 0; id < kListCount; ++id) lists_[id] = bitmaps_.LoadList(kListProperties[id]);
  for (const char* name : kPictures) bitmaps_.LoadNamed(name);
  junctionOffsets_ = bitmaps_.LoadOffsets("JunctionBitmapOffset");
  ElementBitmaps::ReadColour(*this, "StreetColor", colours[1]);
  ElementBitmaps::ReadColour(*this, "ArrowColor", colours[0]);
}

void BitmapIconPanel::PaintContent(SkinCanvas* canvas) {
  if (canvas == nullptr) return;
  CanvasMaskDrawing drawing(*canvas);
  PaintWith(drawing);
}

bool BitmapIconPanel::PaintWith(MaskDrawing& drawing) {
  // The Paint methods find their target only here; outside this call drawing_ is null and they
  // return at once.
  drawing_ = &drawing;
  const bool drawn = GpsStatusObserver::Paint();
  drawing_ = nullptr;
  return drawn;
}

void BitmapIconPanel::DrawPicture(const char* name) {
  if (BitmapReference* picture = bitmaps_.Named(name)) drawing_->Blend(*picture);
}

void BitmapIconPanel::DrawRoads(const GpsStatusObservable& status, const ElementBitmaps::List& roads,
                                SkinPoint offset) {
  drawing_->Tint(StreetColour());
  for (int leg = 0; leg < bitmaps_.GetNumberOfLegs(); ++leg) {
    if (!HasLeg(status.GetLegMask(), leg)) continue;
    // With legs 0, 1 and 3 in the mask, entry 0 and exit 3, only the road of leg 1 is drawn.
    if (static_cast<std::uint32_t>(leg) == status.GetEntryLeg() || static_cast<std::uint32_t>(leg) == status.GetExitLeg()) continue;
    if (BitmapReference* road = Entry(roads, static_cast<std::uint32_t>(leg))) {
      // Set even when it is zero, so that a shift from an earlier paint does not stay on the
      // picture.
      road->SetOffset(offset.x, offset.y);
      drawing_->Blend(*road);
    }
  }
}

void BitmapIconPanel::DrawLegsAndArrow(const GpsStatusObservable& status, const ElementBitmaps::List& arrows,
                                       const ElementBitmaps::List& roads, const std::vector<SkinPoint>* offsets) {
  SkinPoint offset;
  // The exit leg alone picks the offset, and roads and arrow share it so that they stay aligned.
  // An exit leg past the list keeps the default offset.
  if (offsets != nullptr && status.GetExitLeg() < offsets->size()) offset = (*offsets)[status.GetExitLeg()];
  DrawRoads(status, roads, offset);
  drawing_->Tint(ArrowColour());
  if (BitmapReference* arrow = Entry(arrows, status.GetExitLeg())) {
    arrow->SetOffset(offset.x, offset.y);
    drawing_->Blend(*arrow);
  }
}

void BitmapIconPanel::PaintJunction(GpsStatusObservable& status) {
  if (drawing_ == nullptr) return;
  drawing_->Tint(ArrowColour());
  // Only the approach: the road ends here, the way on is back.
  if ((status.GetLegMask() & ~1u) == 0) {
    // Masks 0 and 1 both end here; mask 3 leaves 2 once the approach is taken out and is drawn as
    // a junction.
    DrawPicture(status.IsLeftHandTraffic() ? "UturnLeftBitmap" : "UturnRightBitmap");
    return;
  }
  DrawLegsAndArrow(status, lists_[kJunctionArrows], lists_[kJunctionRoads], &junctionOffsets_);
}

void BitmapIconPanel::PaintPreAnnounce(GpsStatusObservable& status, int direction) {
  if (drawing_ == nullptr) return;
  drawing_->Tint(ArrowColour());
  if (direction == kLeft) {
    DrawPicture("PreAnnounceLeftBitmap");
  } else if (direction == kRight) {
    DrawPicture("PreAnnounceRightBitmap");
  } else {
    // Straight on is the junction of the approach and the road ahead; the next guidance update
    // writes the manoeuvre's own legs again.
    status.SetLegMask(GpsStatusObservable::kStraightLegMask);
    // PaintJunction reads mask and exit leg back from the observable, so both are written before
    // the call.
    status.SetExitLeg(GpsStatusObservable::kStraightExitLeg);
    PaintJunction(status);
  }
}

void BitmapIconPanel::PaintRoundaboutRight(GpsStatusObservable& status) {
  PaintRoundabout(status, kRoundaboutCounterClockwise, "RoundAboutRightUturnBitmap");
}

void BitmapIconPanel::PaintRoundaboutLeft(GpsStatusObservable& status) {
  PaintRoundabout(status, kRoundaboutClockwise, "RoundAboutLeftUturnBitmap");
}

void BitmapIconPanel::PaintRoundabout(GpsStatusObservable& status, ListId arrows, const char* fullTurn) {
  if (drawing_ == nullptr) return;
  drawing_->Tint(StreetColour());
  DrawPicture("RoundAboutCircleBitmap");
  // Exit leg 0 is the approach itself, a full turn: it has a picture of its own in place of an
  // arrow from the list.
  if (status.GetExitLeg() != 0) {
    DrawLegsAndArrow(status, lists_[arrows], lists_[kRoundaboutRoads], nullptr);
    return;
  }
  DrawRoads(status, lists_[kRoundaboutRoads], SkinPoint{});
  drawing_->Tint(ArrowColour());
  DrawPicture(fullTurn);
}

void BitmapIconPanel::PaintHoming(GpsStatusObservable& status) {
  if (drawing_ == nullptr) return;
  drawing_->Tint(ArrowColour());
  const int n = bitmaps_.GetNumberOfLegs();
  if (n < 1) return;
  // n / 2 is straight ahead; the sectors are 360 / n degrees wide.
  int index = n / 2 + n * (status.GetDestinationAngle() + n / 2) / 360;
  // With 8 legs and an angle of 180, 4 + 8 * 184 / 360 gives 8, which wraps round to the first
  // arrow.
  if (index >= n) index -= n;
  if (index < 0) return;
  if (BitmapReference* arrow = Entry(lists_[kHomingArrows], static_cast<std::uint32_t>(index))) drawing_->Blend(*arrow);
}

void BitmapIconPanel::PaintDestinationReached(GpsStatusObservable&) {
  if (drawing_ == nullptr) return;
  // The canvas's pen would otherwise tint it with whatever was drawn before.
  drawing_->Tint(ArrowColour());
  DrawPicture("DestReached");
}
