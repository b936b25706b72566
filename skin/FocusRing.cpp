#include "skin/FocusRing.h"

#include <algorithm>

#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"

namespace {

constexpr int kReadingOrder = 2;  // "lefttoprightbottom"

int FocusOrderOf(const SkinElement* element) {
  return element && element->IsContainer() ? static_cast<const SkinContainer*>(element)->GetFocusOrder() : 0;
}

}  // namespace

int FocusRing::Enable() {
  enabled_ = true;
  return 0;
}

FocusRing::FocusNode* FocusRing::FindNode(const SkinElement* element) const {
  if (!element) return nullptr;
  for (const auto& node : nodes_) {
    if (node->element == element) return node.get();
  }
  return nullptr;
}

void FocusRing::LinkAfter(SkinElement* element, SkinElement* after) {
  FocusNode* before = FindNode(after);
  if (!before || FindNode(element)) return;
  FocusNode* following = FindNode(before->next);
  nodes_.push_back(std::make_unique<FocusNode>(FocusNode{element, before->next, after}));
  if (following) following->previous = element;
  before->next = element;
}

void FocusRing::Unlink(SkinElement* element) {
  auto it = std::find_if(nodes_.begin(), nodes_.end(), [element](const auto& node) { return node->element == element; });
  if (it == nodes_.end()) return;
  FocusNode* node = it->get();
  if (node->next != element) {
    if (FocusNode* previous = FindNode(node->previous)) previous->next = node->next;
    if (FocusNode* next = FindNode(node->next)) next->previous = node->previous;
  }
  nodes_.erase(it);
}

SkinElement* FocusRing::ReadingPredecessor(SkinElement* element) const {
  SkinElement* parent = element->GetParent();
  if (!FindNode(parent)) return parent;
  // The walk starts at the parent's child that comes last in the ring and goes backwards.
  SkinElement* start = parent;
  size_t steps = 0;
  for (SkinElement* e = FindNode(parent)->next; e != parent && steps++ < nodes_.size(); e = FindNode(e)->next) {
    if (e != element && e->GetParent() == parent) start = e;
  }
  const SkinRect r = element->GetRect();
  const int middle = r.y1 + (r.y2 - r.y1) / 2;
  steps = 0;
  for (SkinElement* c = start; c != parent && steps++ < nodes_.size(); c = FindNode(c)->previous) {
    if (c == element || c->GetParent() != parent) continue;
    const SkinRect other = c->GetRect();
    if (middle >= other.y1 && (other.x1 < r.x1 || other.y1 < r.y1)) return c;
  }
  return parent;
}

SkinElement* FocusRing::LastDescendant(SkinElement* element) const {
  SkinElement* last = element;
  for (size_t depth = 0; depth < nodes_.size(); ++depth) {
    SkinElement* child = nullptr;
    size_t steps = 0;
    for (SkinElement* e = FindNode(last)->next; e != last && steps++ < nodes_.size(); e = FindNode(e)->next) {
      if (e->GetParent() == last) child = e;
    }
    if (!child) break;
    last = child;
  }
  return last;
}

SkinElement* FocusRing::Candidate(SkinElement* from, bool forward) const {
  if (!from) from = focused_;
  SkinElement* start = from;
  SkinElement* e = nullptr;
  if (const FocusNode* node = FindNode(from)) {
    e = forward ? node->next : node->previous;
  } else {
    // Without a place in the ring the walk covers the whole ring from the first registered element.
    if (nodes_.empty()) return focused_;
    start = nullptr;
    e = forward ? nodes_.front()->element : nodes_.front()->previous;
  }
  for (size_t steps = 0; steps < nodes_.size() && e && e != start; ++steps) {
    // A destroyed element (its frame left already) can never take the focus again.
    if (e->IsCreated() && e->IsFocusEnabled() && e->CanFocus()) return e;
    const FocusNode* node = FindNode(e);
    e = node ? (forward ? node->next : node->previous) : nullptr;
  }
  return focused_;
}

SkinElement* FocusRing::NextCandidate(SkinElement* from) { return Candidate(from, true); }

SkinElement* FocusRing::PreviousCandidate(SkinElement* from) { return Candidate(from, false); }

void FocusRing::RememberPathTo(SkinElement* element) {
  for (SkinElement* child = element; child && child->GetParent(); child = child->GetParent()) {
    child->GetParent()->SetRememberedFocusChild(child);
  }
}

void FocusRing::SetFocus(SkinElement* element) {
  // A container that takes part in focus navigation hands the focus on to the child it remembers
  // or its first focusable one. Others keep it themselves: the root of a form gets the focus when
  // the form is built, and its first child must not take it from there (the skin names the
  // element that does with "setfocusonload").
  SkinElement* target = element;
  if (element && element->IsContainer() && element->IsFocusEnabled()) target = element->GetFocusTarget();
  if (target) {
    // Every container on the way remembers which child leads to the focus, so that coming back
    // to it, and its viewport, find that child.
    RememberPathTo(target);
  } else if (focused_ && focused_->GetParent()) {
    SkinElement* parent = focused_->GetParent();
    parent->SetRememberedFocusChild(nullptr);
    RememberPathTo(parent);
  }
  focusChanged_ = target != focused_;
  if (!focusChanged_) return;
  previous_ = focused_;
  focused_ = target;
}

void FocusRing::Move(bool forward) {
  focusChanged_ = false;
  // A candidate whose focus target is the focused element (the container around it, which
  // remembers it) is passed over, or the focus could never leave that container that way.
  SkinElement* from = nullptr;
  for (size_t steps = 0; steps <= nodes_.size(); ++steps) {
    SkinElement* candidate = Candidate(from, forward);
    if (!candidate || candidate == focused_) return;
    if (candidate->GetFocusTarget() != focused_) {
      SetFocus(candidate);
      return;
    }
    from = candidate;
  }
}

void FocusRing::MoveNext() { Move(true); }

void FocusRing::MovePrevious() { Move(false); }

SkinElement* FocusRing::OnHotKey(SEV_HOTKEY* event) {
  focusChanged_ = false;
  if (!enabled_ || !event || !keysEnabled_) return focused_;
  if (event->key == nextKey_) MoveNext();
  else if (event->key == previousKey_) MovePrevious();
  return focused_;
}

SkinElement* FocusRing::OnPointer(SEV_MOUSE* event, SkinElement* element) {
  focusChanged_ = false;
  if (!enabled_) return nullptr;
  if (!event || (event->action != SEV_MOUSE::kDown && event->action != SEV_MOUSE::kDoubleClick)) return focused_;
  for (SkinElement* step = element; step; step = step->GetParent()) {
    // Containers take part only when the skin enabled their focus.
    if (step->IsFocusEnabled() && step->CanFocus()) {
      SetFocus(step);
      break;
    }
  }
  return focused_;
}

void FocusRing::Register(SkinElement* element, SkinElement* after, bool recursive) {
  if (!enabled_ || !element) return;
  if (!FindNode(element)) {
    SkinElement* parent = element->GetParent();
    if (!after && nodes_.empty()) {
      nodes_.push_back(std::make_unique<FocusNode>(FocusNode{element, element, element}));
    } else {
      if (!after && parent && parent->IsContainer() && FocusOrderOf(parent) == kReadingOrder) {
        after = ReadingPredecessor(element);
      }
      if (!FindNode(after)) after = nodes_.back()->element;
      LinkAfter(element, after);
    }
  }
  if (!recursive || !element->IsContainer()) return;
  auto* container = static_cast<SkinContainer*>(element);
  const bool reading = container->GetFocusOrder() == kReadingOrder;
  // Each child goes right after the one registered before it, so that the children of an
  // earlier child end up behind its later siblings.
  SkinElement* previous = element;
  for (SkinElement* child : container->GetChildren()) {
    Register(child, reading ? nullptr : previous, true);
    previous = child;
  }
}

void FocusRing::Unregister(SkinElement* element, bool recursive) {
  if (!element) return;
  if (recursive && element->IsContainer()) {
    for (SkinElement* child : static_cast<SkinContainer*>(element)->GetChildren()) Unregister(child, true);
  }
  if (focused_ == element) {
    SetFocus(nullptr);
    previous_ = nullptr;
  }
  if (previous_ == element) previous_ = nullptr;
  Unlink(element);
}

void FocusRing::Reposition(SkinElement* element) {
  if (!element || FocusOrderOf(element->GetParent()) != kReadingOrder || !FindNode(element)) return;
  if (!element->IsContainer()) {
    Unlink(element);
    SkinElement* after = ReadingPredecessor(element);
    LinkAfter(element, FindNode(after) ? after : nodes_.back()->element);
    return;
  }
  // A container moves together with the part of the ring that holds its descendants.
  SkinElement* last = LastDescendant(element);
  FocusNode* first = FindNode(element);
  FocusNode* end = FindNode(last);
  if (end->next == element) return;  // the whole ring
  SkinElement* formerPrevious = first->previous;
  FindNode(first->previous)->next = end->next;
  FindNode(end->next)->previous = first->previous;
  first->previous = end->next = nullptr;
  SkinElement* after = ReadingPredecessor(element);
  if (after != element->GetParent() && after->IsContainer()) after = LastDescendant(after);
  FocusNode* before = FindNode(after);
  if (!before) before = FindNode(formerPrevious);
  SkinElement* following = before->next;
  before->next = element;
  first->previous = before->element;
  end->next = following;
  FindNode(following)->previous = last;
}

void FocusRing::SetKeys(int previous, int next, int up, int down) {
  if (previous) previousKey_ = previous;
  if (next) nextKey_ = next;
  if (up) upKey_ = up;
  if (down) downKey_ = down;
}
