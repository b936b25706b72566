/*
 * Thumb start and length are kept in pixels along the bar's axis. Outside a drag, SetScrollInfo
 * and OnResized derive them from the total, first and visible counts through ComputeThumb. During
 * a drag, DragStep moves the thumb and turns its place back into a position, while SetScrollInfo
 * only stores the counts. Taps and button scrolls go through Step, which leaves the thumb alone
 * until new scroll state arrives. Both routes end in Deliver, which sends one message and may also
 * hand it to the owner.
 */
#include "skin/SimpleScrollBar.h"

#include <algorithm>

#include "skin/PropertyValues.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinMessage.h"

SimpleScrollBar::SimpleScrollBar(SkinNode* node) : LogicalScrollBar(node) {
  kind_ = kKind;
  noThumbBorder_ = HasProperty("nothumbborder") || HasProperty("noposborder");
  tapUnits_ = GetIntProperty("tapscrollunits", 1);
  // Step does nothing with 0 units, so a 0 in the skin would make taps dead.
  if (tapUnits_ == 0) tapUnits_ = 1;
  const char* colour = GetProperty("thumbcolor");
  if (!colour) colour = GetProperty("poscolor");
  if (colour) ParseColor(colour, thumbColour_);
}

int SimpleScrollBar::Create() {
  const int result = LogicalScrollBar::Create();
  if (result == kCreated && GetOwner()) {
    // Colours given in the skin win; the owner's fill in only those still unset, once the base
    // Create has succeeded.
    if (!thumbColour_.set) thumbColour_ = GetOwner()->GetTextColour();
    if (!backgroundColour_.set) backgroundColour_ = GetOwner()->GetBackgroundColour();
  }
  return result;
}

int SimpleScrollBar::TrackLength() const {
  return GetOrientation() == kHorizontal ? GetWidth() : GetHeight();
}

void SimpleScrollBar::SetScrollInfo(int total, int first, int visible) {
  if (dragging_) {
    // The thumb is the user's while dragging: only the state follows it.
    total_ = total;
    first_ = first;
    visibleCount_ = visible;
    // Both end flags come from the dragged thumb's pixels, not from the new counts.
    ApplyState(thumbStart_ == 0, thumbStart_ + thumbLength_ >= TrackLength());
    return;
  }
  LogicalScrollBar::SetScrollInfo(total, first, visible);
  ComputeThumb();
}

void SimpleScrollBar::ComputeThumb() {
  const auto length = static_cast<unsigned>(std::max(TrackLength(), 0));
  int start = 0;
  int size = 0;
  if (total_ > 0) {
    const auto total = static_cast<unsigned>(total_);
    size = static_cast<int>(length * static_cast<unsigned>(std::max(visibleCount_, 0)) / total);
    // With a track of 100, total 30, first 20 and 10 visible, size is 33 and start 66; they end
    // one pixel short of 100, so size becomes 34.
    start = static_cast<int>(length * static_cast<unsigned>(std::max(first_, 0)) / total);
    // Rounding down would leave the last pixel of the track uncovered at the end.
    if (static_cast<unsigned>(start + size + 1) == length) ++size;
  }
  if (start == thumbStart_ && size == thumbLength_) return;
  thumbStart_ = start;
  thumbLength_ = size;
  Invalidate();
}

void SimpleScrollBar::OnResized(const SkinRect& oldRect) {
  LogicalScrollBar::OnResized(oldRect);
  ComputeThumb();
}

SkinRect SimpleScrollBar::GetThumbRect() const {
  const int track = TrackLength();
  // A tiny thumb is drawn at least 4 pixels long, or as long as a shorter track, and pushed back
  // inside. On a track of 100, start 98 with length 2 is drawn from 96 to 99. The stored start and
  // length stay as computed.
  const int length = std::max(thumbLength_, std::min(4, track));
  int start = thumbStart_;
  if (start + length > track) start = std::max(track - length, 0);
  const int end = std::min(start + length - 1, track - 1);
  if (GetOrientation() == kHorizontal) return SkinRect{start, end, 0, GetHeight() - 1};
  return SkinRect{0, GetWidth() - 1, start, end};
}

void SimpleScrollBar::PaintContent(SkinCanvas* canvas) {
  if (!canvas) return;
  const SkinPen pen(1, GetTextColour());
  const SkinBrush track(GetBackgroundColour(), SkinBrush::kSolid);
  canvas->SetPen(&pen);
  canvas->SetBrush(&track);
  canvas->DrawRect(GetLocalRect());
  if (!IsEnabled() || TrackLength() <= 0) return;
  const SkinBrush thumb(thumbColour_, SkinBrush::kSolid);
  canvas->SetPen(noThumbBorder_ ? nullptr : &pen);
  canvas->SetBrush(&thumb);
  canvas->DrawRect(GetThumbRect());
}

void SimpleScrollBar::OnPointerDown(int x, int y) {
  LogicalScrollBar::OnPointerDown(x, y);
  // The test uses the drawn thumb, so a thumb widened to 4 pixels can be grabbed over its whole
  // width. A press elsewhere leaves dragging_ false, and the release then counts as a tap.
  if (GetThumbRect().Contains(x, y)) {
    dragging_ = true;
    lastX_ = x;
    lastY_ = y;
  }
}

void SimpleScrollBar::OnDragOver(int x, int y, SkinElement* elementUnderPointer) {
  LogicalScrollBar::OnDragOver(x, y, elementUnderPointer);
  if (dragging_ && elementUnderPointer == this) DragStep(x, y, false);
}

void SimpleScrollBar::OnPointerUp(int x, int y) {
  LogicalScrollBar::OnPointerUp(x, y);
  const bool outside = x < 0 || y < 0;
  if (dragging_) {
    // Released outside the bar, the drag ends where it was last seen on it.
    DragStep(outside ? lastX_ : x, outside ? lastY_ : y, true);
    // Cleared only after the last step, so scroll state that comes back during that step does not
    // recompute the thumb.
    dragging_ = false;
    return;
  }
  if (outside) return;
  const bool before = GetOrientation() == kHorizontal ? x < thumbStart_ : y < thumbStart_;
  Step(ScrollMessage::kUnits, tapUnits_, before);
}

void SimpleScrollBar::DragStep(int x, int y, bool last) {
  const bool horizontal = GetOrientation() == kHorizontal;
  const int point = horizontal ? x : y;
  const int lastPoint = horizontal ? lastX_ : lastY_;
  const int track = TrackLength();
  // The highest first position that still fills the view: 20 for total 30 with 10 visible.
  const int lastPosition = std::max(total_ - visibleCount_, 0);
  int start = thumbStart_ + point - lastPoint;
  int direction = 0;
  int position = 0;
  // The position of a thumb start, rounded to the nearest, never past the last page.
  const auto positionOf = [&](int thumb) {
    if (track <= 0) return 0;
    // Scaling by ten and adding 5 rounds to nearest: thumb 35 on a track of 100 with total 30 is
    // 10.5 and gives 11. The wide type keeps the product from overflowing int.
    const long long scaled = (static_cast<long long>(thumb) * total_ * 10 / track + 5) / 10;
    return static_cast<int>(std::min<long long>(scaled, lastPosition));
  };
  if (point < lastPoint) {
    direction = horizontal ? ScrollMessage::kLeft : ScrollMessage::kUp;
    if (start <= 0) {
      start = 0;
      position = 0;
    } else {
      position = positionOf(start);
    }
  } else {
    direction = horizontal ? ScrollMessage::kRight : ScrollMessage::kDown;
    // Snapping at the ends reaches the first and last positions exactly, whatever the pixel
    // rounding. An unmoved point also takes this forward branch.
    if (start >= track - thumbLength_) {
      start = std::max(track - thumbLength_, 0);
      position = lastPosition;
    } else {
      position = positionOf(start);
    }
  }
  const bool moved = start != thumbStart_;
  thumbStart_ = start;
  Invalidate();
  // While the thumb is held at an end the last point stays put, so the thumb starts back only when
  // the pointer passes that point again.
  if (moved) {
    lastX_ = x;
    lastY_ = y;
  }
  Deliver(ScrollMessage::kPosition, position, direction, moved || last);
}

void SimpleScrollBar::Step(int kind, int units, bool backward) {
  // The total is a divisor below, so 0 must leave here.
  if (units == 0 || total_ == 0) return;
  const int track = TrackLength();
  const bool horizontal = GetOrientation() == kHorizontal;
  const int step = static_cast<int>(static_cast<unsigned>(units) * static_cast<unsigned>(std::max(track, 0)) /
                                    static_cast<unsigned>(total_));
  int position = 0;
  int direction = 0;
  if (backward) {
    position = thumbStart_ - step < 1 ? 0 : first_ - units;
    direction = horizontal ? ScrollMessage::kLeft : ScrollMessage::kUp;
  } else {
    // The pixel step only decides whether an end is reached; otherwise the position counts from
    // first_, so rounding does not add up. With track 100, total 30, 10 visible, first 18 and 3
    // units, start 60 plus step 10 passes 67, giving 20 instead of 21.
    position = thumbStart_ + step < track - thumbLength_ ? first_ + units : total_ - visibleCount_;
    direction = horizontal ? ScrollMessage::kRight : ScrollMessage::kDown;
  }
  // More visible than total makes the end position negative, hence the floor at 0.
  Deliver(kind, std::max(position, 0), direction, true);
}

void SimpleScrollBar::Deliver(int kind, int position, int direction, bool toOwner) {
  // The message lives on the stack, so no receiver may keep its pointer after returning.
  ScrollMessage message(kind, nullptr, nullptr);
  message.position = position;
  message.direction = direction;
  SendMessage(&message);
  if (toOwner && GetOwner()) GetOwner()->OnScroll(&message);
}

void SimpleScrollBar::ButtonScroll(bool forward, int units) {
  int own = units;
  // The owner is asked with 2 for forward and 1 for backward; its answer replaces the caller's
  // units.
  if (AskOwnerUnits(forward ? 2 : 1, own)) units = own;
  Step(ScrollMessage::kPage, units, !forward);
}

void SimpleScrollBar::SetUnits(int value, int which) {
  if (which == 0 || which == 3) tapUnits_ = value;
  LogicalScrollBar::SetUnits(value, which);
}
