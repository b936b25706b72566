// Where an element lies, how it moves, changes size, shows, hides, enables and takes the focus.
#include <algorithm>
#include <cstdlib>

#include "foundation/ThreadBinding.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinElement.h"
#include "skin/SkinEvents.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrame.h"
#include "skin/SkinMessage.h"
#include "skin/TextLayout.h"

namespace {
// Other orientation values count as no layout in IsLaidOut. Both orientations redirect SetRect,
// but only the vertical one makes siblings shift in Resize.
constexpr int kVerticalLayout = 1;
constexpr int kHorizontalLayout = 2;
}  // namespace

bool SkinElement::IsLaidOut() const {
  if (ignoreLayoutManager_ || !parent_) return false;
  const int orientation = parent_->GetLayoutOrientation();
  return orientation == kVerticalLayout || orientation == kHorizontalLayout;
}

// The order is x1, x2, y1, y2, not corner pairs, and the edges are inclusive. A laid-out element
// writes layoutRect_, so the rectangle from its description stays intact in rect_.
void SkinElement::SetRect(int x1, int x2, int y1, int y2) {
  SkinRect& effective = IsLaidOut() ? layoutRect_ : rect_;
  effective = SkinRect{x1, x2, y1, y2};
}

// An element may report a part of itself instead (a text list its selected row), which its focus
// frame surrounds; painting and invalidation take the whole element (SkinElement::GetLocalRect).
SkinRect SkinElement::GetLocalRect() { return SkinRect{0, GetWidth() - 1, 0, GetHeight() - 1}; }

// The bottom edge comes from the laid-out text rather than the element's height: with text
// starting at 4, a text space of 2 and a layout 100 high, y2 is 4 + 4 + 100 = 108. Without a
// layout it is the plain local rectangle.
SkinRect SkinElement::GetExtentRect() {
  SkinRect extent = SkinElement::GetLocalRect();
  if (textLayout_) extent.y2 = GetResolvedTextRect().y1 + 2 * textSpace_ + textLayout_->GetTotalHeight();
  return extent;
}

SkinRect SkinElement::GetBoundsInParent() { return form_ ? form_->GetWindowRect() : GetRect(); }

// Recurses up to the root, which counts as 0 whatever its own rectangle says. Each level adds its
// position and subtracts the parent's scroll offset: x 10 inside a parent at 100 that is scrolled
// by 30 gives 10 + 100 - 30 = 80.
int SkinElement::GetScreenX() const {
  if (!parent_) return 0;
  return GetX() + parent_->GetScreenX() - parent_->GetViewportX();
}

int SkinElement::GetScreenY() const {
  if (!parent_) return 0;
  return GetY() + parent_->GetScreenY() - parent_->GetViewportY();
}

void SkinElement::ClientToScreen(int& x, int& y) const {
  x += GetScreenX();
  y += GetScreenY();
}

SkinRect SkinElement::RectToScreen(const SkinRect& rect) const {
  return rect.Shifted(GetScreenX(), GetScreenY());
}

// Posts the rectangle from before the change; the new one is already stored when this runs. Any
// type other than kEventMove is sent as a size event. Without a frame nothing is posted. The focus
// frame is repositioned right away and does not wait for the event to be handled.
void SkinElement::PostGeometryEvent(int type, const SkinRect& oldRect) {
  if (!frame_) return;
  SEV_EVENT* event = nullptr;
  if (type == kEventMove) {
    auto* move = new SEV_MOVE();
    move->x1 = oldRect.x1, move->x2 = oldRect.x2, move->y1 = oldRect.y1, move->y2 = oldRect.y2;
    event = move;
  } else {
    auto* size = new SEV_SIZE();
    size->x1 = oldRect.x1, size->x2 = oldRect.x2, size->y1 = oldRect.y1, size->y2 = oldRect.y2;
    event = size;
  }
  event->targetFrame = frame_;
  PostEvent(event);
  frame_->RepositionFocus(this);
}

void SkinElement::Move(int x, int y) {
  if (!ThreadBinding::RequireUiThread("SkinElement::Move")) return;
  const SkinRect old = GetRect();
  if (x == old.x1 && y == old.y1) return;
  const int width = old.Width();
  const int height = old.Height();
  SkinRect moved = SkinRect{x, x + width - 1, y, y + height - 1}.Normalised();
  // A child cannot start left of or above its parent's content, and it keeps its size when pushed
  // back: x -5 with width 20 becomes 0 to 19. The right and bottom edges are not limited, and the
  // root may have negative coordinates.
  if (parent_) {
    if (moved.x1 < 0) moved.x1 = 0, moved.x2 = std::abs(width) - 1;
    if (moved.y1 < 0) moved.y1 = 0, moved.y2 = std::abs(height) - 1;
  }
  SetRect(moved.x1, moved.x2, moved.y1, moved.y2);
  if (created_ && parent_ && parent_->HasViewport()) {
    // A focused child in a parent that scrolls to the focus is brought into view. Otherwise the
    // parent recomputes its viewport, unless this element moves along with it.
    if (parent_->ScrollsFocusIntoView() && HasFocus()) {
      parent_->EnsureVisible(GetRect());
    } else if (!moveWithViewport_) {
      parent_->RecalcViewport();
    }
  }
  SyncFormPosition();
  PostGeometryEvent(kEventMove, old);
}

void SkinElement::Resize(int width, int height) {
  if (!ThreadBinding::RequireUiThread("SkinElement::Resize")) return;
  // Negative sizes lose their sign and zero becomes 1, so Resize(-40, 0) asks for 40 by 1. The
  // minimum size is applied afterwards and can raise this further.
  width = std::max(std::abs(width), 1);
  height = std::max(std::abs(height), 1);
  const SkinRect old = GetRect();
  if (width == old.Width() && height == old.Height()) return;
  width = std::max(width, minWidth_);
  height = std::max(height, minHeight_);
  SetRect(old.x1, old.x1 + width - 1, old.y1, old.y1 + height - 1);
  if (form_) form_->SetClientSize(width, height);
  if (canvas_) canvas_->Resize(width, height);
  // In a vertical layout the siblings after this one move by the height difference, 15 for a
  // change from 20 to 35. This comes before the viewport is recomputed, so that sees their new
  // places.
  if (IsLaidOut() && parent_->GetLayoutOrientation() == kVerticalLayout) {
    parent_->ShiftFollowing(positionNumber_ + 1, height - old.Height());
  }
  if (created_ && parent_ && parent_->HasViewport()) {
    if (parent_->ScrollsFocusIntoView() && HasFocus()) {
      parent_->EnsureVisible(GetRect());
    } else if (!moveWithViewport_) {
      parent_->RecalcViewport();
    }
  }
  // Here the element is itself the scrolling parent: after its own size changed, a focused direct
  // child may have ended up outside the visible part.
  if (ScrollsFocusIntoView() && frame_) {
    SkinElement* focused = frame_->GetFocusedElement();
    if (focused && focused->parent_ == this) EnsureVisible(focused->GetRect());
  }
  PostGeometryEvent(kEventSize, old);
}

// The corners are inclusive, so 10 to 29 gives a width of 20. Move and Resize each return early
// when nothing changes, so this posts up to two events.
void SkinElement::SetBounds(int x1, int x2, int y1, int y2) {
  Move(x1, y1);
  Resize(x2 - x1 + 1, y2 - y1 + 1);
}

// Invalidate covers the new place. The old one has to go through the parent, shifted from its
// content coordinates to the visible ones that InvalidateRect expects.
void SkinElement::RepaintMoved(const SkinRect& oldRect) {
  Invalidate();
  if (parent_) parent_->InvalidateRect(oldRect.Shifted(-parent_->GetViewportX(), -parent_->GetViewportY()), false);
}

void SkinElement::OnMoved(const SkinRect& oldRect) { RepaintMoved(oldRect); }

void SkinElement::OnResized(const SkinRect& oldRect) {
  if (IsLaidOut() && parent_->GetLayoutOrientation() == kVerticalLayout) {
    // The siblings below moved with the new height: the band they left needs painting.
    const int bottom = parent_->GetHeight() - 1;
    // With an old bottom edge of 60, a viewport offset of 20 and a parent 100 high, the band runs
    // from 40 to 99.
    const int top = oldRect.y2 - parent_->GetViewportY();
    if (top <= bottom) parent_->InvalidateRect(SkinRect{0, parent_->GetWidth() - 1, top, bottom}, false);
  }
  RepaintMoved(oldRect);
}

// An edge of -1 means the far edge of the element, worked out from the current rectangle at each
// call.
SkinRect SkinElement::GetResolvedTextRect() const {
  SkinRect resolved = textRect_;
  const SkinRect own = GetRect();
  if (resolved.x2 == -1) resolved.x2 = own.x2 - own.x1;
  if (resolved.y2 == -1) resolved.y2 = own.y2 - own.y1;
  return resolved;
}

// An edge that reaches the element's border is stored as -1, so the text area follows later size
// changes: in an element 100 wide, x2 = 99 is stored as -1 and resolves to 149 once the width is
// 150.
void SkinElement::SetTextRect(int x1, int x2, int y1, int y2) {
  if (x2 >= GetWidth() - 1) x2 = -1;
  if (y2 >= GetHeight() - 1) y2 = -1;
  textRect_ = SkinRect{x1, x2, y1, y2};
}

void SkinElement::SetTextOffset(int dx, int dy) {
  textOffsetX_ = dx;
  textOffsetY_ = dy;
}

// ---- Visibility and enabling.

void SkinElement::NotifyParentStateChanged() {
  if (parent_ && parent_->ViewportFollowsFocus()) parent_->RecalcViewport();
}

void SkinElement::LoseFocusIfFocused() {
  if (frame_ && HasFocus()) frame_->MoveFocusAway();
}

void SkinElement::SetVisible(bool visible, bool alsoEnable, bool redraw) {
  if (!ThreadBinding::RequireUiThread("SkinElement::SetVisible")) return;
  if (visible == visible_ && (!alsoEnable || visible == enabled_)) return;
  // InvalidateRect ignores invisible elements, so hiding must repaint before the flag changes and
  // showing after it.
  if (!visible && redraw) Invalidate();
  visible_ = visible;
  if (alsoEnable) {
    if (visible) {
      // No redraw is requested here because SetVisible does its own Invalidate.
      Enable(false);
    } else {
      Disable(false);
    }
  }
  // Comes after enabling, since CanFocus demands that the element is both visible and enabled.
  if (visible && focusOnShow_) SetFocus();
  if (visible && redraw) Invalidate();
  if (form_) {
    if (visible) {
      form_->Show();
    } else {
      form_->Hide();
    }
  }
  if (!visible) LoseFocusIfFocused();
  NotifyParentStateChanged();
}

// shownState_ is tracked apart from visible_, so OnShown also runs when the element was already
// visible but had not been reported as shown.
void SkinElement::Show(bool redraw) {
  SetVisible(true, true, redraw);
  if (!shownState_) OnShown();
}

void SkinElement::Hide(bool redraw) {
  SetVisible(false, true, redraw);
  if (shownState_) OnHidden();
}

void SkinElement::OnShown() { shownState_ = true; }

void SkinElement::OnHidden() { shownState_ = false; }

void SkinElement::OnShownIfHidden() {
  if (visible_ && !shownState_) OnShown();
}

void SkinElement::SetEnabled(bool enable, bool redraw) {
  if (!ThreadBinding::RequireUiThread("SkinElement::SetEnabled")) return;
  if (enable == enabled_) return;
  enabled_ = enable;
  if (form_) {
    if (enable) {
      form_->Enable();
    } else {
      form_->Disable();
    }
  }
  SkinMessage message(enable ? SkinMessage::kEnabled : SkinMessage::kDisabled);
  // Handlers already find the new enabled_ value, but on disabling the focus has not been moved
  // away yet.
  SendMessage(&message);
  if (redraw) Invalidate();
  if (!enable) LoseFocusIfFocused();
  NotifyParentStateChanged();
}

void SkinElement::Enable(bool redraw) { SetEnabled(true, redraw); }

void SkinElement::Disable(bool redraw) { SetEnabled(false, redraw); }

// Looks at the ancestors only; the element's own flag is tested separately in CanFocus.
bool SkinElement::AncestorsVisible() const {
  for (const SkinElement* p = parent_; p; p = p->parent_) {
    if (!p->visible_) return false;
  }
  return true;
}

bool SkinElement::AncestorsEnabled() const {
  for (const SkinElement* p = parent_; p; p = p->parent_) {
    if (!p->enabled_) return false;
  }
  return true;
}

// ---- Focus.

bool SkinElement::CanFocus() {
  return canTakeFocus_ && enabled_ && visible_ && AncestorsVisible() && AncestorsEnabled();
}

bool SkinElement::AcceptsFocus() { return CanFocus(); }

SkinElement* SkinElement::GetFocusTarget() { return this; }

bool SkinElement::HasFocus() { return frame_ && frame_->GetFocusedElement() == this; }

void SkinElement::SetFocus() {
  if (created_ && frame_ && CanFocus()) frame_->SetFocus(this);
}

bool SkinElement::ScrollIntoView() {
  if (!created_ || !parent_ || !parent_->ScrollsFocusIntoView()) return false;
  const bool scrolled = parent_->EnsureVisible(GetRect());
  if (scrolled) Update();
  return scrolled;
}

void SkinElement::OnFocusGained(SkinElement*, int, bool) {
  const bool scrolled = ScrollIntoView();
  SkinMessage message(SkinMessage::kFocusGained);
  SendMessage(&message);
  // A scroll has already triggered Update in ScrollIntoView, so the separate repaint is left out
  // in that case.
  if (repaintOnFocusChange_ && created_ && !scrolled) Invalidate();
}

void SkinElement::OnFocusLost(SkinElement*, int, bool) {
  SkinMessage message(SkinMessage::kFocusLost);
  SendMessage(&message);
  if (repaintOnFocusChange_ && created_) Invalidate();
}
