// The container's children, life cycle, pointer routing and painting.
#include "skin/SkinContainer.h"

#include <algorithm>
#include <cstring>

#include "foundation/TextFunctions.h"
#include "skin/FocusManager.h"
#include "skin/KeyNames.h"
#include "skin/PropertyValues.h"
#include "skin/SkinEvents.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrame.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"

SkinContainer::SkinContainer() { Init(); }

SkinContainer::SkinContainer(SkinNode* node) : ScrollableElement(node) {
  // Init comes before the properties are read, because it switches focus off and would undo what
  // the skin asks for.
  Init();
  // Containers start without focus; the skin may give it to them.
  if (node && HasProperty("enablefocus")) focusEnabled_ = true;
  ApplyContainerProperties(node);
}

void SkinContainer::Init() {
  kind_ = 1;
  // The loops over children cast whatever answers IsContainer() to SkinContainer, so an element of
  // another type must not claim to be one.
  isContainer_ = true;
  focusEnabled_ = false;
}

// The container owns its children and deletes them. Each leaves the list and loses its parent
// first, so that its destructor finds no half-destroyed container to call back into.
SkinContainer::~SkinContainer() {
  // The children go quietly: nothing is shifted or repainted in a container that is going.
  while (!children_.empty()) {
    SkinElement* child = children_.front();
    children_.erase(children_.begin());
    child->SetParent(nullptr);
    delete child;
  }
}

void SkinContainer::NotifyFormShown(int) {
  // Set before the message here and cleared after it in NotifyFormRemoved, so handlers of both
  // messages find the form marked as shown.
  formShown_ = true;
  SkinMessage message(SkinMessage::kFormShown);
  SendMessage(&message);
}

void SkinContainer::NotifyFormRemoved(int) {
  SkinMessage message(SkinMessage::kFormRemoved);
  SendMessage(&message);
  formShown_ = false;
}

// ---- Children.

int SkinContainer::AddChild(SkinElement* child) {
  // Takes ownership of the child. Its position number is its place in the order of adding, counted
  // from 1; its index is its place in the paint order, and the two can differ.
  if (!child) return -1;
  child->SetParent(this);
  child->SetPositionNumber(GetChildCount() + 1);
  int index = GetChildCount();
  // Ordinary children stay ahead of those on top, which are thereby painted later and hit first.
  // Adding an ordinary C to A, B, Top gives A, B, C, Top: C gets index 2 but position number 4.
  if (!child->IsLayerOnTop()) {
    index = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
      if (!children_[i]->IsLayerOnTop()) index = i + 1;
    }
  }
  children_.insert(children_.begin() + index, child);
  for (int i = index; i < GetChildCount(); ++i) children_[i]->SetIndexInParent(i);
  // Placing comes after the insertion, when the number and the index of the child are settled.
  if (child->IsLaidOut()) PlaceLaidOutChild(child);
  child->Invalidate();
  return index;
}

// Takes the child out without deleting it; ownership goes back to the caller. An element that is
// not a direct child changes nothing.
void SkinContainer::RemoveChild(SkinElement* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  const int position = child->GetPositionNumber();
  // The numbers close up, so that the count plus one is free for the next AddChild: removing 2
  // from 1, 2, 3 turns 3 into 2, and the next child gets 3.
  for (SkinElement* other : children_) {
    if (other != child && other->GetPositionNumber() > position) other->SetPositionNumber(other->GetPositionNumber() - 1);
  }
  const int index = static_cast<int>(it - children_.begin());
  children_.erase(it);
  for (int i = index; i < GetChildCount(); ++i) children_[i]->SetIndexInParent(i);
  // The caller may delete the child next, and GetFocusTarget would then follow a dead pointer.
  if (rememberedFocusChild_ == child) rememberedFocusChild_ = nullptr;
  const SkinRect area = child->GetBoundsInParent();
  // The followers have been renumbered already, so the first of them now carries the removed
  // child's number. For a removed child 40 high they move up by 40.
  if (child->IsLaidOut() && IsVerticalLayout()) ShiftFollowing(position, -child->GetHeight());
  // The bounds are in content coordinates; subtracting the viewport gives the place that is seen.
  // A negative edge marks a child without a place, which leaves nothing to repaint.
  if (!area.HasNegativeEdge()) InvalidateRect(area.Shifted(-viewportX_, -viewportY_), true);
}

SkinElement* SkinContainer::GetChild(int index) const {
  return index >= 0 && index < GetChildCount() ? children_[index] : nullptr;
}

// Searches by order of adding, not by index; the two part ways once an ordinary child is added
// after one on top.
SkinElement* SkinContainer::GetChildByNumber(int positionNumber) const {
  for (SkinElement* child : children_) {
    if (child->GetPositionNumber() == positionNumber) return child;
  }
  return nullptr;
}

// Depth first: a child is compared before its own descendants, and the first match wins. The
// container itself is not compared. FindChildById goes the same way.
SkinElement* SkinContainer::FindChildByName(const char* name) {
  if (!name) return nullptr;
  for (SkinElement* child : children_) {
    if (child->GetName() && std::strcmp(child->GetName(), name) == 0) return child;
    if (child->IsContainer()) {
      if (SkinElement* found = static_cast<SkinContainer*>(child)->FindChildByName(name)) return found;
    }
  }
  return nullptr;
}

SkinElement* SkinContainer::FindChildById(int id) {
  for (SkinElement* child : children_) {
    if (child->GetId() == id) return child;
    if (child->IsContainer()) {
      if (SkinElement* found = static_cast<SkinContainer*>(child)->FindChildById(id)) return found;
    }
  }
  return nullptr;
}

bool SkinContainer::ContainsChildNamed(const char* name) { return FindChildByName(name) != nullptr; }

// Compares addresses and does not look into the element, so the pointer is not followed. Without
// recursive, grandchildren do not count.
bool SkinContainer::IsDescendant(const SkinElement* element, bool recursive) const {
  for (SkinElement* child : children_) {
    if (child == element) return true;
    if (recursive && child->IsContainer() && static_cast<const SkinContainer*>(child)->IsDescendant(element, true)) {
      return true;
    }
  }
  return false;
}

void SkinContainer::ForEachDescendant(void (*visit)(SkinElement*, void*), void* context) {
  // Walks a copy, so the visitor may change the child list. It must not delete a sibling still to
  // come, since the copy goes on pointing to it. A container is visited before its descendants.
  for (SkinElement* child : std::vector<SkinElement*>(children_)) {
    visit(child, context);
    if (child->IsContainer()) static_cast<SkinContainer*>(child)->ForEachDescendant(visit, context);
  }
}

// ---- Life cycle.

int SkinContainer::Create() {
  if (created_) return kCreated;
  if (GetRect().HasNegativeEdge()) {
    SkinRect source;
    if (form_) {
      source = form_->GetWindowRect();
    } else if (parent_) {
      source = parent_->GetRect();
    }
    if (!source.HasNegativeEdge() && (form_ || parent_)) {
      // A container without a rectangle fills its window or, lacking a form, its parent: 320 by
      // 240 gives the inclusive edges 0 to 319 and 0 to 239.
      SetRect(0, source.Width() - 1, 0, source.Height() - 1);
      if (IsLaidOut() && parent_->GetLayoutOrientation() == kVertical) {
        parent_->ShiftFollowing(positionNumber_ + 1, GetHeight() - 1);
      }
    }
  }
  // Inherited before the children are created below, so that the setting travels down through
  // nested containers.
  if (parent_) scrollFocusIntoView_ = scrollFocusIntoView_ || parent_->ScrollsFocusIntoView();
  // A negative answer of the base counts as 0; the largest answer among this and the children is
  // returned.
  int result = std::max(SkinElement::Create(), 0);

  if (FocusManager* focus = frame_ ? frame_->GetFocusManager() : nullptr) {
    const char* mode = GetProperty("focusmanager");
    if (mode && std::strcmp(mode, "disabled") == 0 && focus->KeysEnabled()) {
      focus->DisableKeys();
      // Remembers that this container made the change: 1 for keys switched off, 2 for switched on.
      // Destroy reverses just that and leaves alone a state that was already as wanted.
      focusManagerSwitch_ = 1;
    } else if (mode && std::strcmp(mode, "enabled") == 0 && !focus->KeysEnabled()) {
      focus->EnableKeys();
      focusManagerSwitch_ = 2;
    }
  }

  for (SkinElement* child : std::vector<SkinElement*>(children_)) {
    result = std::max(result, child->Create());
    // The children after this one are not created in this call.
    if (result == kNotYet) break;
  }

  // A form node of the same name has the last word on visibility and enabling. It is applied after
  // the children are created, so the change also reaches their windows.
  if (SkinNode* formNode = (frame_ && name_) ? frame_->FindFormNode(name_) : nullptr) {
    if (formNode->visible) {
      Show(false);
    } else {
      Hide(false);
    }
    if (formNode->enabled) {
      Enable(false);
    } else {
      Disable(false);
    }
  }
  return result;
}

bool SkinContainer::OnLoaded() {
  if (loaded_) return true;
  // Set before the message, so a handler that leads back here gets true at once instead of a
  // second round. The container's own message goes out before its children are told.
  loaded_ = true;
  {
    SkinMessage message(SkinMessage::kLoaded);
    SendMessage(&message);
  }
  bool result = true;
  // The call stands left of the &&, so the remaining children are still told after one has
  // answered false.
  for (SkinElement* child : std::vector<SkinElement*>(children_)) result = child->OnLoaded() && result;
  // The viewport is worked out once the children have loaded, and the form hears of it last.
  if (viewportEnabled_) RecalcViewport();
  if (form_) form_->OnElementLoaded();
  return result;
}

void SkinContainer::Destroy() {
  if (!created_) return;
  if (FocusManager* focus = frame_ ? frame_->GetFocusManager() : nullptr) {
    if (focusManagerSwitch_ == 1) focus->EnableKeys();
    if (focusManagerSwitch_ == 2) focus->DisableKeys();
  }
  // Cleared so that a second Destroy or a new Create does not undo the switch twice. The children
  // are destroyed before the container but stay in the list.
  focusManagerSwitch_ = 0;
  for (SkinElement* child : std::vector<SkinElement*>(children_)) child->Destroy();
  SkinElement::Destroy();
}

// Handlers, paint locks and the frame travel down alike: first to this element, then to each
// child, and nested containers pass them on.
void SkinContainer::AddHandler(SkinMessageHandler* handler) {
  SkinElement::AddHandler(handler);
  for (SkinElement* child : children_) child->AddHandler(handler);
}

void SkinContainer::RemoveHandler(SkinMessageHandler* handler) {
  SkinElement::RemoveHandler(handler);
  for (SkinElement* child : children_) child->RemoveHandler(handler);
}

// Locks the children present now. UnlockPaint unlocks those present then, so the child list should
// not change between the two.
void SkinContainer::LockPaint() {
  SkinElement::LockPaint();
  for (SkinElement* child : children_) child->LockPaint();
}

void SkinContainer::UnlockPaint() {
  SkinElement::UnlockPaint();
  for (SkinElement* child : children_) child->UnlockPaint();
}

void SkinContainer::SetFrame(SkinFrame* frame) {
  SkinElement::SetFrame(frame);
  for (SkinElement* child : children_) child->SetFrame(frame);
}

// ---- Visibility and enabling.

namespace {
// What the visitors need to know about the container: whether it is visible after the call, and
// whether it has a form of its own.
struct WindowStep {
  bool show;
  bool ownForm;
};

// Windows are not part of the painted surface and would stay on screen when their container is no
// longer painted, so they are hidden one by one. Forms of descendants are left alone when the
// container has a form itself.
void HideDescendant(SkinElement* element, void* context) {
  const WindowStep& step = *static_cast<WindowStep*>(context);
  if (element->IsNativeWindow()) element->OnHidden();
  if (!step.ownForm && element->GetForm()) element->GetForm()->Hide();
}

void ShowDescendant(SkinElement* element, void* context) {
  const WindowStep& step = *static_cast<WindowStep*>(context);
  if (step.show && element->IsNativeWindow()) element->OnShownIfHidden();
  if (!step.ownForm && element->GetForm()) element->GetForm()->Show();
}

void DisableDescendantWindow(SkinElement* element, void*) {
  if (element->GetForm()) element->GetForm()->Disable();
}

void EnableDescendantWindow(SkinElement* element, void*) {
  // A window is enabled again only if its element is enabled, so one that was disabled by itself
  // stays so. Disabling needs no such test.
  if (element->GetForm() && element->IsEnabled()) element->GetForm()->Enable();
}

// Containers are passed over because HideAll calls itself for them.
void HideEach(SkinElement* element, void* redraw) {
  if (!element->IsContainer()) element->Hide(*static_cast<bool*>(redraw));
}

void ShowEach(SkinElement* element, void* redraw) {
  if (!element->IsContainer()) element->Show(*static_cast<bool*>(redraw));
}
}  // namespace

void SkinContainer::Hide(bool redraw) {
  // A second Hide stops here and does not go through the descendants again.
  if (!visible_) return;
  ScrollableElement::Hide(redraw);
  WindowStep step{false, form_ != nullptr};
  ForEachDescendant(HideDescendant, &step);
}

void SkinContainer::Show(bool redraw) {
  if (visible_) return;
  ScrollableElement::Show(redraw);
  // Read after the base call, so native windows below come up only if the container really became
  // visible.
  WindowStep step{visible_, form_ != nullptr};
  ForEachDescendant(ShowDescendant, &step);
}

void SkinContainer::Disable(bool redraw) {
  if (!enabled_) return;
  ScrollableElement::Disable(redraw);
  // With a form of its own the container leaves the windows of its descendants untouched.
  if (!form_) ForEachDescendant(DisableDescendantWindow, nullptr);
}

void SkinContainer::Enable(bool redraw) {
  if (enabled_) return;
  ScrollableElement::Enable(redraw);
  if (!form_) ForEachDescendant(EnableDescendantWindow, nullptr);
}

// Hides each descendant element itself, innermost first and this container last, whereas Hide goes
// on to the descendants' windows only. ShowAll is the counterpart in the same order, so the
// container appears when its contents are ready.
void SkinContainer::HideAll(bool redraw) {
  for (SkinElement* child : std::vector<SkinElement*>(children_)) {
    if (child->IsContainer()) {
      static_cast<SkinContainer*>(child)->HideAll(redraw);
    } else {
      HideEach(child, &redraw);
    }
  }
  Hide(redraw);
}

void SkinContainer::ShowAll(bool redraw) {
  for (SkinElement* child : std::vector<SkinElement*>(children_)) {
    if (child->IsContainer()) {
      static_cast<SkinContainer*>(child)->ShowAll(redraw);
    } else {
      ShowEach(child, &redraw);
    }
  }
  Show(redraw);
}

// ---- Properties.

const char* SkinContainer::GetProperty(const char* name) {
  // A non-empty value in the form node of the same name beats the element's own.
  // ApplyContainerProperties reads its node directly, so such an override does not reach the
  // settings made there.
  if (frame_ && name_ && name) {
    if (SkinNode* formNode = frame_->FindFormNode(name_)) {
      const char* value = formNode->GetProperty(name);
      if (value && *value) return value;
    }
  }
  return SkinElement::GetProperty(name);
}

void SkinContainer::ApplyContainerProperties(SkinNode* node) {
  if (!node) return;
  auto value = [node](const char* name) -> const char* {
    // An empty value counts as absent and leaves the default in place.
    const char* text = node->GetProperty(name);
    return (text && *text) ? text : nullptr;
  };
  if (const char* layout = value("layoutmanager")) {
    // orientation, gap (also the start), start, fixed x
    std::string items[4];
    int count = 0;
    // Splits at commas into at most four parts; the end of the text closes the last one, and
    // whatever follows a fourth comma is dropped.
    for (const char* p = layout; count < 4; ++p) {
      if (*p == ',' || *p == 0) {
        ++count;
        if (*p == 0) break;
      } else {
        items[count] += *p;
      }
    }
    auto trimmed = [](const std::string& text) {
      const size_t first = text.find_first_not_of(" \t");
      return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    };
    const std::string orientation = trimmed(items[0]);
    layoutOrientation_ = orientation == "vertical" ? kVertical : orientation == "horizontal" ? kHorizontal : 0;
    // The gap also serves as the start until a third part replaces it: "vertical,4" gives gap 4
    // and start 4, "vertical,4,10" gives gap 4 and start 10. An empty part keeps the earlier
    // value.
    if (count >= 2 && !trimmed(items[1]).empty()) layoutGap_ = layoutStart_ = std::atoi(items[1].c_str());
    if (count >= 3 && !trimmed(items[2]).empty()) layoutStart_ = std::atoi(items[2].c_str());
    if (count >= 4 && !trimmed(items[3]).empty()) {
      // A flag of its own is needed, because 0 is a valid fixed x.
      hasLayoutFixedX_ = true;
      layoutFixedX_ = std::atoi(items[3].c_str());
    }
  }
  if (const char* viewport = value("viewport")) {
    if (CompareTexts(viewport, "enabled") == 0) {
      viewportEnabled_ = true;
    } else if (CompareTexts(viewport, "onfocus") == 0) {
      // This mode implies scrolling the focus into view, and vptopleftproperty is looked at in
      // this mode alone.
      viewportEnabled_ = viewportFollowsFocus_ = scrollFocusIntoView_ = true;
      if (value("vptopleftproperty")) scrollToTopLeft_ = true;
    }
  }
  if (const char* keys = value("hotkeys")) ParseHotKeyList(keys, hotKeys_);
  if (const char* order = value("focusorder")) {
    if (std::strcmp(order, "insert") == 0) focusOrder_ = 1;
    if (std::strcmp(order, "lefttoprightbottom") == 0) focusOrder_ = 2;
  }
}

int SkinContainer::DefaultKey(const char* name) {
  SkinElement* root = frame_ ? frame_->GetRoot() : nullptr;
  // With a root the key comes from there, even when the root has no such property; the container's
  // own value counts only without a root. 0 means no key.
  const char* value = root ? root->GetProperty(name) : GetProperty(name);
  return value ? KeyNameToCode(value) : 0;
}

int SkinContainer::GetDefaultPushKey() { return DefaultKey("defaultkpush"); }
int SkinContainer::GetDefaultUpKey() { return DefaultKey("defaultkup"); }
int SkinContainer::GetDefaultDownKey() { return DefaultKey("defaultkdown"); }
int SkinContainer::GetDefaultSelectKey() { return DefaultKey("defaultkselect"); }

void SkinContainer::SyncFormPosition() {
  if (form_) {
    SkinElement::SyncFormPosition();
    return;
  }
  // Without a window here there is nothing to move, but a container further down may have a form,
  // so the call is passed on.
  for (SkinElement* child : children_) child->SyncFormPosition();
}

SkinElement* SkinContainer::GetFocusTarget() {
  // The child that had the focus comes first, if it can still take it. The comparison with this
  // prevents endless recursion.
  if (rememberedFocusChild_ && rememberedFocusChild_ != this && rememberedFocusChild_->CanFocus()) {
    return rememberedFocusChild_->GetFocusTarget();
  }
  // Otherwise the first willing child in list order is asked for its own target, which leads down
  // through nested containers. When none is willing, the container itself is the target.
  for (SkinElement* child : children_) {
    if (child->CanFocus() && child->IsFocusEnabled()) return child->GetFocusTarget();
  }
  return this;
}

// ---- Pointer.

SkinElement* SkinContainer::HitTestChildren(int x, int y, bool skipDisabled) {
  if (x < 0 || y < 0) return nullptr;
  // Runs against the paint order, so the element painted last, which lies uppermost, is found
  // first. The point is in content coordinates, with scrolling already added.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    SkinElement* child = *it;
    if (skipDisabled && !child->IsEnabled()) continue;
    // A hidden element takes no tap, even while it stays enabled for its hot keys and focus: the
    // skin lays alternatives over one place (a street button and a POI name button) and shows one.
    if (!child->IsVisible()) continue;
    if (!child->HitTest(x, y)) continue;
    if (!child->IsContainer()) {
      // An element that does not take taps lets the point through to whatever lies beneath it.
      if (child->GetTapMode() == 1) return child;
      continue;
    }
    auto* container = static_cast<SkinContainer*>(child);
    // Into the content of the nested container: x 150 with the child at 100 and scrolled by 30
    // gives 80.
    const int cx = x - child->GetX() + container->viewportX_;
    const int cy = y - child->GetY() + container->viewportY_;
    if (SkinElement* found = container->HitTestChildren(cx, cy, skipDisabled)) return found;
  }
  // A container that takes no taps answers null when nothing inside was hit, and the caller goes
  // on with the siblings beneath.
  return tapMode_ == 1 ? this : nullptr;
}

void SkinContainer::RouteFromPoint(SEV_MOUSE* event) {
  if (!event || !visible_) return;
  SkinElement* element = HitTestChildren(event->x, event->y, true);
  if (!element) {
    // Routed even without a target, because a release or move beside everything must still end or
    // continue a press and a drag.
    RoutePointerEvent(nullptr, event);
    return;
  }
  if (element == this || element->GetParent() == this) {
    RoutePointerEvent(element, event);
    return;
  }
  // Down through the containers between here and the element's parent.
  std::vector<SkinElement*> chain;
  // The parents are collected from the inside out and applied from the outside in. The event
  // itself is rewritten and ends in the content coordinates of the element's parent, from which
  // RoutePointerEvent subtracts the element's position.
  for (SkinElement* step = element->GetParent(); step && step != this; step = step->GetParent()) chain.push_back(step);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    event->x += (*it)->GetViewportX() - (*it)->GetX();
    event->y += (*it)->GetViewportY() - (*it)->GetY();
  }
  static_cast<SkinContainer*>(element->GetParent())->RoutePointerEvent(element, event);
}

void SkinContainer::RoutePointerEvent(SkinElement* element, SEV_MOUSE* event) {
  if (!event || !visible_ || !frame_) return;
  // The state belongs to the frame and is shared by its containers, so a press begun in one can
  // end in another.
  SkinFrame::PointerState& state = frame_->GetPointerState();
  if (!element) {
    if (event->action == SEV_MOUSE::kUp) {
      if (SkinElement* over = state.dragOver) {
        // The drag is closed before OnDrop is called, so an event routed from inside it finds no
        // drag under way. The position -1,-1 tells the element that the pointer is outside.
        over->SetDragTarget(false);
        state.dragOver = nullptr;
        over->OnDrop(-1, -1, nullptr);
      }
      if (SkinElement* pressed = state.pressed) {
        pressed->SetPressed(false);
        pressed->OnPointerUp(-1, -1);
      }
    } else if (event->action == SEV_MOUSE::kMove) {
      SetHover(nullptr);
      if (!state.dragOver && state.pressed && state.pressed->IsPressed()) {
        state.dragOver = state.pressed;
        state.dragOver->SetDragTarget(true);
      }
      if (state.dragOver) state.dragOver->OnDragOver(-1, -1, nullptr);
    }
    return;
  }
  // RouteFromPoint skips disabled elements in its search; this covers callers that name the
  // element themselves.
  if (!element->IsEnabled()) return;
  int x = event->x;
  int y = event->y;
  if (!element->IsContainer()) {
    x -= element->GetX();
    y -= element->GetY();
  }
  switch (event->action) {
    case SEV_MOUSE::kDown:
      state.pressed = element;
      element->SetPressed(true);
      element->OnPointerDown(x, y);
      break;
    case SEV_MOUSE::kUp:
      // A drop is delivered before the release, to the element that was being dragged, along with
      // the one now under the pointer.
      if (SkinElement* over = state.dragOver) {
        over->SetDragTarget(false);
        state.dragOver = nullptr;
        over->OnDrop(x, y, element);
      }
      // The pointer to the pressed element is not cleared on release; IsPressed() tells whether
      // the press still lasts.
      if (SkinElement* pressed = state.pressed; pressed && pressed->IsPressed()) {
        pressed->SetPressed(false);
        if (pressed == element) {
          pressed->OnPointerUp(x, y);
        } else {
          // Released over another element: the pressed one learns of it with -1,-1 and can tell
          // this from a tap, while the element under the pointer gets no release.
          pressed->OnPointerUp(-1, -1);
        }
      }
      break;
    case SEV_MOUSE::kMove:
      SetHover(element);
      element->OnPointerMove(x, y);
      // The first move after a press starts the drag, with the pressed element as the one dragged,
      // and the same move already brings it an OnDragOver.
      if (!state.dragOver && state.pressed && state.pressed->IsPressed()) {
        state.dragOver = state.pressed;
        state.dragOver->SetDragTarget(true);
      }
      if (state.dragOver) state.dragOver->OnDragOver(x, y, element);
      break;
    case SEV_MOUSE::kDoubleClick:
      // A double click counts as a press too, so the release that follows reaches the element.
      state.pressed = element;
      element->SetPressed(true);
      element->OnDoubleClick(x, y);
      break;
    default:
      break;
  }
}

void SkinContainer::SetHover(SkinElement* element) {
  if (!frame_) return;
  SkinFrame::PointerState& state = frame_->GetPointerState();
  // Moving within the same element sends nothing. On a change the old element is left before the
  // new one is entered, and null just leaves the old one.
  if (state.hover == element) return;
  if (SkinElement* old = state.hover) {
    old->SetHovered(false);
    old->OnPointerLeave();
  }
  state.hover = element;
  if (element) {
    element->SetHovered(true);
    element->OnPointerEnter();
  }
}

void SkinContainer::PostPointerMove(int x, int y, int elementNumber) {
  if (frame_) frame_->PostPointerEvent(SEV_MOUSE::kMove, x, y, elementNumber);
}

void SkinContainer::PostPointerDown(int x, int y, int elementNumber) {
  if (frame_) frame_->PostPointerEvent(SEV_MOUSE::kDown, x, y, elementNumber);
}

void SkinContainer::PostPointerUp(int x, int y, int elementNumber) {
  if (frame_) frame_->PostPointerEvent(SEV_MOUSE::kUp, x, y, elementNumber);
}

// ---- Painting.

void SkinContainer::PaintRect(SEV_PAINT* event) {
  if (!event || !created_ || !loaded_ || !visible_) return;
  const SkinRect rect{event->x1, event->x2, event->y1, event->y2};
  // The event speaks of what is seen, while children lie in content coordinates, so the viewport
  // is added to compare them.
  const SkinRect area = rect.Shifted(viewportX_, viewportY_);
  // Must come before Paint, because the canvas hands its clip to the renderer when painting
  // begins.
  SetCanvasClip(rect.x1, rect.x2, rect.y1, rect.y2);
  if (!nativeWindow_) Paint();
  // In list order, so later children cover earlier ones.
  for (SkinElement* child : std::vector<SkinElement*>(children_)) {
    if (!child->IsCreated() || !child->IsLoaded() || !child->IsVisible()) continue;
    const SkinRect bounds = child->GetBoundsInParent();
    if (!bounds.Overlaps(area)) continue;
    // The part to paint, in the child's own coordinates. For columns 0 to 99 scrolled by 50, the
    // area is 50 to 149; a child at 120 to 179 overlaps it in 120 to 149 and paints its columns 0
    // to 29.
    const SkinRect own = bounds.Intersection(area).Shifted(-child->GetX(), -child->GetY()).Normalised();
    if (child->IsContainer()) {
      SEV_PAINT part;
      part.x1 = own.x1;
      part.x2 = own.x2;
      part.y1 = own.y1;
      part.y2 = own.y2;
      // A nested container gets the part without its own scrolling, which it adds itself at the
      // top of this method.
      static_cast<SkinContainer*>(child)->PaintRect(&part);
    } else {
      child->SetCanvasClip(own.x1, own.x2, own.y1, own.y2);
      if (!child->IsNativeWindow()) child->Paint();
    }
  }
}
