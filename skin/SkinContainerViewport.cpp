// The container's viewport (scrolling of its content), its layout manager and the move and
// resize behaviours of its children.
#include <algorithm>

#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"

// Measures the content from the non-empty children and reports it to both scroll directions.
// Children that move with the viewport are left out: ScrollTo shifts them along with the offset,
// so counting them could stretch the content as it scrolls. Normally the content starts at 0; when
// the viewport follows the focus, only focusable children count and their smallest left and top
// edges become the origin.
void SkinContainer::RecalcViewport() {
  if (!viewportEnabled_) return;
  const int width = GetWidth();
  const int height = GetHeight();
  int minX = 0, minY = 0, maxX2 = 0, maxY2 = 0, lastX1 = 0, lastY1 = 0;
  bool first = true;
  for (SkinElement* child : children_) {
    if (child->MovesWithViewport()) continue;
    const SkinRect r = child->GetRect();
    if (r.IsEmpty()) continue;
    if (viewportFollowsFocus_ && !child->CanFocus()) continue;
    if (viewportFollowsFocus_) {
      // The first counted child sets the minimum outright, because starting from 0 would lose an
      // origin greater than 0.
      minX = first ? r.x1 : std::min(minX, r.x1);
      minY = first ? r.y1 : std::min(minY, r.y1);
    }
    first = false;
    maxX2 = std::max(maxX2, r.x2);
    maxY2 = std::max(maxY2, r.y2);
    lastX1 = std::max(lastX1, r.x1 + 1);
    lastY1 = std::max(lastY1, r.y1 + 1);
  }
  contentBounds_ = {std::min(minX, maxX2), std::max(minX, maxX2), std::min(minY, maxY2), std::max(minY, maxY2)};
  // Reaches one past the furthest left edge, not the furthest right one: children starting at 0,
  // 50 and 120 give 121.
  contentWidth_ = lastX1 - minX;
  contentHeight_ = lastY1 - minY;

  // One axis: page, focus position, total, position and line.
  auto axis = [this](int offset, int size, int minimum, int maximum, int line, bool horizontal) {
    int page = size;
    int focus = offset + size / 2;
    if (viewportFollowsFocus_ && rememberedFocusChild_) {
      const int at = horizontal ? rememberedFocusChild_->GetX() : rememberedFocusChild_->GetY();
      if (at >= offset && at < offset + size) focus = at;
    }
    // The origin lies inside the view, so the blank strip before it is taken off the page: offset
    // 0, origin 20 and size 100 give a page of 80, and a focus in the middle goes from 50 to 30.
    if (offset < minimum && minimum < offset + size) {
      page = size - (minimum - offset);
      focus = std::max(focus - minimum, 0);
    }
    const int total = std::max(maximum - minimum + 1, size);
    const int position = std::max(offset - minimum, 0);
    if (horizontal) {
      SetHorizontalScroll(total, position, page, line, focus);
    } else {
      SetVerticalScroll(total, position, page, line, focus);
    }
  };
  axis(viewportX_, width, minX, maxX2, contentWidth_, true);
  axis(viewportY_, height, minY, maxY2, contentHeight_, false);
}

bool SkinContainer::ScrollTo(int x, int y, bool force) {
  if (!viewportEnabled_) return false;
  if (x == viewportX_ && y == viewportY_ && !force) return false;
  LockPaint();
  const int dx = x - viewportX_;
  const int dy = y - viewportY_;
  viewportX_ = x;
  viewportY_ = y;
  // Walks a copy, so the loop stays valid if a call on a child changes children_.
  for (SkinElement* child : std::vector<SkinElement*>(children_)) {
    // Adding the same delta to the child as to the offset keeps it at the same place in the view.
    if (child->MovesWithViewport()) {
      const SkinRect r = child->GetRect();
      child->SetRect(r.x1 + dx, r.x2 + dx, r.y1 + dy, r.y2 + dy);
    }
    child->SyncFormPosition();
  }
  RecalcViewport();
  UnlockPaint();
  Invalidate();
  return true;
}

// Takes rect in content coordinates and returns true if this container or an ancestor scrolled. A
// rectangle already in view only updates the focus value of the scroll bars.
bool SkinContainer::EnsureVisible(const SkinRect& rect) {
  const SkinRect local = GetLocalRect();
  if (local.IsEmpty()) return false;
  bool scrolled = false;
  if (viewportFollowsFocus_) {
    const SkinRect visible = local.Shifted(viewportX_, viewportY_);
    if (visible.Contains(rect.x1, rect.y1) && visible.Contains(rect.x2, rect.y2)) {
      SetHorizontalScroll(horizontal_.total, horizontal_.position, horizontal_.page, contentWidth_,
                          std::max(rect.x1 - contentBounds_.x1, 0));
      SetVerticalScroll(vertical_.total, vertical_.position, vertical_.page, contentHeight_,
                        std::max(rect.y1 - contentBounds_.y1, 0));
    } else {
      auto axis = [this](int r1, int r2, int v1, int v2, int offset, int size, int contentEnd) {
        if (r1 < v1) return r1;
        // With offset 0, size 100 and a child at 120 to 149, the plain case scrolls just far
        // enough, to 50. With scrollToTopLeft_ the child's start moves to the view's start, offset
        // 120, unless the content ends sooner: an end at 159 limits the step to 60.
        if (r2 > v2) return scrollToTopLeft_ ? offset + std::min(contentEnd - v2, r1 - v1) : r2 - size + 1;
        return offset;
      };
      const int newX = axis(rect.x1, rect.x2, visible.x1, visible.x2, viewportX_, GetWidth(), contentBounds_.x2);
      const int newY = axis(rect.y1, rect.y2, visible.y1, visible.y2, viewportY_, GetHeight(), contentBounds_.y2);
      scrolled = ScrollTo(newX, newY, false);
    }
  }
  if (parent_ && parent_->ScrollsFocusIntoView()) {
    // Computed afresh because ScrollTo may have changed the offsets; only the part of rect now in
    // view is passed up.
    const SkinRect visible = local.Shifted(viewportX_, viewportY_);
    const SkinRect shown = rect.Intersection(visible);
    if (shown.x1 <= shown.x2 && shown.y1 <= shown.y2) {
      const SkinRect inParent = shown.Shifted(GetX() - viewportX_, GetY() - viewportY_);
      // The parent call stands first so that it still runs when this container has already
      // scrolled.
      scrolled = parent_->EnsureVisible(inParent) || scrolled;
    }
  }
  return scrolled;
}

bool SkinContainer::OnScroll(ScrollMessage* message) {
  if (!message) return false;
  int x = viewportX_;
  int y = viewportY_;
  switch (message->direction) {
    case ScrollMessage::kLeft:
    case ScrollMessage::kRight:
      x = message->position;
      break;
    case ScrollMessage::kUp:
    case ScrollMessage::kDown:
      y = message->position;
      break;
    default:
      break;
  }
  // Nothing moves, but the scroll values are reported again and the handlers' answer is returned;
  // after a real scroll the message goes out once the new offsets are in place, and its result is
  // ignored.
  if (x == viewportX_ && y == viewportY_) {
    RecalcViewport();
    return SendMessage(message);
  }
  ScrollTo(x, y, false);
  SendMessage(message);
  return true;
}

// The predecessor is the laid-out child with the highest position number below this one's,
// whatever the array order: among 1, 3 and 7, a child numbered 5 follows 3.
void SkinContainer::PlaceLaidOutChild(SkinElement* child) {
  SkinElement* predecessor = nullptr;
  for (SkinElement* other : children_) {
    if (other == child || !other->IsLaidOut()) continue;
    if (other->GetPositionNumber() < child->GetPositionNumber() &&
        (!predecessor || other->GetPositionNumber() > predecessor->GetPositionNumber())) {
      predecessor = other;
    }
  }
  PlaceChildAfter(child, predecessor);
}

void SkinContainer::PlaceChildAfter(SkinElement* child, SkinElement* predecessor) {
  if (!child || !HasLayoutManager()) return;
  SkinRect own = child->GetOwnRect();
  if (IsVerticalLayout()) {
    if (hasLayoutFixedX_) own = {layoutFixedX_, layoutFixedX_ + own.Width() - 1, own.y1, own.y2};
    // Edges are inclusive, hence the extra 1: a predecessor ending at 49 with a gap of 5 puts the
    // top at 55, and a height of 20 then ends at 74.
    const int top = predecessor ? predecessor->GetBottom() + layoutGap_ + 1 : layoutStart_;
    own = {own.x1, own.x2, top, top + own.Height() - 1};
  } else {
    // Side by side: the same rules across.
    const int left = predecessor ? predecessor->GetRight() + layoutGap_ + 1 : layoutStart_;
    own = {left, left + own.Width() - 1, own.y1, own.y2};
  }
  child->SetLayoutRect(own.Normalised());
}

// Positions count from 1, and the child at fromPosition itself moves too. Does nothing until the
// container is both created and loaded.
void SkinContainer::ShiftFollowing(int fromPosition, int dy) {
  if (!created_ || !loaded_ || dy == 0 || fromPosition <= 0 || fromPosition > GetChildCount() + 1) return;
  for (SkinElement* child : std::vector<SkinElement*>(children_)) {
    if (child->IsLaidOut() && child->GetPositionNumber() >= fromPosition) child->Move(child->GetX(), child->GetY() + dy);
  }
}

void SkinContainer::Resize(int width, int height) {
  // The new size must be set first, since Layout reads it back.
  SkinElement::Resize(width, height);
  Layout();
}

void SkinContainer::Layout() {
  if (viewportEnabled_) return;
  const int dw = GetWidth() - minWidth_;
  const int dh = GetHeight() - minHeight_;
  for (SkinElement* child : std::vector<SkinElement*>(children_)) {
    const int move = child->GetMoveBehaviour();
    const int resize = child->GetResizeBehaviour();
    if (move == kFollowNone && resize == kFollowNone) continue;
    // Starts from the created position and minimum size, not the current rectangle, so repeated
    // layouts don't add up.
    SkinRect r{child->GetCreatedX(), child->GetCreatedX() + child->GetMinWidth() - 1, child->GetCreatedY(),
               child->GetCreatedY() + child->GetMinHeight() - 1};
    // Moving shifts both edges, resizing only the far one. If the container grows from 200 to 260,
    // a child created at 150 to 189 goes to 210 to 249 when moving, 150 to 249 when resizing and
    // 210 to 309 when doing both.
    if (move & kFollowHorizontal) r = r.Shifted(dw, 0);
    if (move & kFollowVertical) r = r.Shifted(0, dh);
    if (resize & kFollowHorizontal) r.x2 += dw;
    if (resize & kFollowVertical) r.y2 += dh;
    child->SetBounds(r.x1, r.x2, r.y1, r.y2);
  }
}
