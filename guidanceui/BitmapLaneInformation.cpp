#include "guidanceui/BitmapLaneInformation.h"

#include <algorithm>
#include <vector>

#include "foundation/CriticalSection.h"
#include "guidanceui/MaskDrawing.h"
#include "mapview/GpsStatusObservable.h"
#include "skin/BitmapReference.h"

namespace {

constexpr const char* kSeparatorLeft = "SeparatorLeftBitmap";
constexpr const char* kSeparatorMiddle = "SeparatorMiddleBitmap";
constexpr const char* kSeparatorRight = "SeparatorRightBitmap";
constexpr const char* kMore = "MoreLaneBitmap";

// Straight on: the recommended direction up to it leaves out lanes on the right, above it on the
// left.
constexpr int kStraightOn = 8;

int Width(const BitmapReference* bitmap) { return bitmap != nullptr ? bitmap->GetSource().Width() : 0; }

// The items of one lane: [begin, end) of the sorted lane items.
struct Lane {
  std::size_t begin;
  std::size_t end;
};

// Draws along the row from x, advancing over what it draws.
class RowPen {
 public:
  RowPen(MaskDrawing& drawing, int x) : drawing_(drawing), x_(x) {}

  int X() const { return x_; }
  void Skip(int width) { x_ += width; }

  // A separator or the more-lanes sign: drawn when given, and x moves on by its width.
  void Part(BitmapReference* part, bool draw) {
    if (part == nullptr) return;
    if (draw) Put(*part, x_);
    x_ += Width(part);
  }

  // The arrows of a lane on top of each other; x moves on by the widest of the lane's arrows in
  // the list, drawn or not, so that every pass gives the lane the same room.
  void LaneArrows(const std::vector<LaneItem>& items, Lane lane, const ElementBitmaps::List& arrows, int only) {
    int width = 0;
    for (std::size_t i = lane.begin; i < lane.end; ++i) {
      const std::uint8_t direction = items[i].direction;
      if (direction >= arrows.size()) continue;
      BitmapReference& arrow = *arrows[direction];
      width = std::max(width, Width(&arrow));
      if (only < 0 || direction == only) Put(arrow, x_);
    }
    x_ += width;
  }

 private:
  void Put(BitmapReference& bitmap, int x) {
    bitmap.SetOffset(x, 0);
    drawing_.Blend(bitmap);
  }

  MaskDrawing& drawing_;
  int x_;
};

}  // namespace

BitmapLaneInformation::BitmapLaneInformation(SkinNode* node) : StatusElement(node), bitmaps_(*this) {
  inline_ = bitmaps_.LoadList("InlineArrowBitmap");
  outline_ = bitmaps_.LoadList("OutlineArrowBitmap");
  for (const char* name : {kSeparatorLeft, kSeparatorRight, kSeparatorMiddle, kMore}) bitmaps_.LoadNamed(name);
  ElementBitmaps::ReadColour(*this, "StreetColor", colours[1]);
  ElementBitmaps::ReadColour(*this, "ArrowColor", colours[0]);
  // The inside of the arrows takes the element's own background; black when it has none.
  Colour inside;
  if (GetBackgroundColour().set) inside = GetBackgroundColour();
  colours[2].SetRgba(inside.red, inside.green, inside.blue, inside.alpha);
}

void BitmapLaneInformation::PaintContent(SkinCanvas* canvas) {
  if (canvas == nullptr) return;
  CanvasMaskDrawing drawing(*canvas);
  PaintWith(drawing);
}

bool BitmapLaneInformation::PaintWith(MaskDrawing& drawing) {
  GpsStatusObservable* status = GetObservable();
  if (status == nullptr || (inline_.empty() && outline_.empty())) return false;
  LockGuard guard(status->GetLock());
  const std::vector<LaneItem>& items = status->GetLaneItems();
  const std::size_t count = std::min<std::size_t>(status->GetLaneCount(), items.size());
  std::vector<Lane> lanes;
  for (std::size_t i = 0; i < count; ++i) {
    if (lanes.empty() || items[i].lane != items[lanes.back().begin].lane) lanes.push_back({i, i});
    lanes.back().end = i + 1;
  }
  const int n = static_cast<int>(lanes.size());
  if (n < 2) return false;

  BitmapReference* left = bitmaps_.Named(kSeparatorLeft);
  BitmapReference* middle = bitmaps_.Named(kSeparatorMiddle);
  BitmapReference* right = bitmaps_.Named(kSeparatorRight);
  BitmapReference* more = bitmaps_.Named(kMore);
  const int wA = outline_.empty() ? 0 : Width(outline_.front().get());
  const int wM = Width(middle);
  const int r = status->GetRecommendedLaneDirection();
  int first = 0;
  int last = n - 1;
  // What stands left and right of the shown lanes.
  std::vector<BitmapReference*> before{left};
  std::vector<BitmapReference*> after{right};
  if (GetWidth() < (n - 1) * wM + n * wA + Width(left) + Width(right)) {
    const int end = r < kStraightOn + 1 ? Width(right) : Width(left);
    const int step = wA + wM;
    const int shown = step > 0 ? std::clamp((GetWidth() - end - Width(more)) / step, 0, n) : 0;
    if (r <= kStraightOn) {
      last = shown - 1;
      after = {middle, more};
    } else {
      first = n - shown;
      before = {more, middle};
    }
  }

  // Three passes from the same start: outlines with the separators, inlines, and the outlines of
  // the route's direction again on top.
  const struct {
    const Colour& tint;
    const ElementBitmaps::List& arrows;
    bool separators;
    int only;
  } passes[] = {
      {colours[0], outline_, true, -1},
      {colours[2], inline_, false, -1},
      {colours[0], outline_, false, r},
  };
  for (const auto& pass : passes) {
    drawing.Tint(pass.tint);
    RowPen pen(drawing, 0);
    for (BitmapReference* part : before) pen.Part(part, pass.separators);
    for (int lane = first; lane <= last; ++lane) {
      if (lane > first) pen.Part(middle, pass.separators);
      pen.LaneArrows(items, lanes[static_cast<std::size_t>(lane)], pass.arrows, pass.only);
    }
    for (BitmapReference* part : after) pen.Part(part, pass.separators);
  }
  return true;
}
