#include "skin/FocusRing.h"

#include <algorithm>

#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"

namespace {

constexpr int kReadingOrder = 2;  // "lefttoprightbottom"

// The children in reading order: each goes after the last one placed before it whose top it lies
// at or below (by its vertical middle) and that starts left of it or above it; the first when
// there is none. The result does not depend on the order in which the children were made.
std::vector<SkinElement*> ReadingOrder(const std::vector<SkinElement*>& children) {
  std::vector<SkinElement*> sorted;
  for (SkinElement* e : children) {
    const SkinRect r = e->GetRect();
    const int middle = r.y1 + (r.y2 - r.y1) / 2;
    size_t at = 0;
    for (size_t i = sorted.size(); i > 0; --i) {
      const SkinRect c = sorted[i - 1]->GetRect();
      if (middle >= c.y1 && (c.x1 < r.x1 || c.y1 < r.y1)) {
        at = i;
        break;
      }
    }
    // Those placed earlier that read after it move behind it.
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), e);
  }
  return sorted;
}

void Collect(SkinElement* element, std::vector<SkinElement*>& ring) {
  if (!element) return;
  // A destroyed element (its frame left already) can never take the focus again.
  if (!element->IsCreated()) return;
  if (!element->IsContainer()) {
    if (element->IsFocusEnabled() && element->CanFocus()) ring.push_back(element);
    return;
  }
  auto* container = static_cast<SkinContainer*>(element);
  const std::vector<SkinElement*>& children = container->GetChildren();
  if (container->GetFocusOrder() == kReadingOrder) {
    for (SkinElement* child : ReadingOrder(children)) Collect(child, ring);
  } else {
    for (SkinElement* child : children) Collect(child, ring);
  }
}

}  // namespace

int FocusRing::Enable() {
  enabled_ = true;
  return 0;
}

std::vector<SkinElement*> FocusRing::Ring() const {
  std::vector<SkinElement*> ring;
  for (SkinElement* root : roots_) Collect(root, ring);
  return ring;
}

SkinElement* FocusRing::Step(SkinElement* from, int direction) {
  const std::vector<SkinElement*> ring = Ring();
  if (ring.empty()) return nullptr;
  if (!from) from = focused_;
  auto it = std::find(ring.begin(), ring.end(), from);
  if (it == ring.end()) return direction > 0 ? ring.front() : ring.back();
  const int size = static_cast<int>(ring.size());
  const int index = static_cast<int>(it - ring.begin());
  return ring[(index + direction + size) % size];
}

SkinElement* FocusRing::NextCandidate(SkinElement* from) { return Step(from, 1); }

SkinElement* FocusRing::PreviousCandidate(SkinElement* from) { return Step(from, -1); }

void FocusRing::SetFocus(SkinElement* element) {
  focusChanged_ = element != focused_;
  if (!focusChanged_) return;
  previous_ = focused_;
  focused_ = element;
}

void FocusRing::MoveNext() {
  focusChanged_ = false;
  if (SkinElement* next = NextCandidate(nullptr)) SetFocus(next);
}

void FocusRing::MovePrevious() {
  focusChanged_ = false;
  if (SkinElement* previous = PreviousCandidate(nullptr)) SetFocus(previous);
}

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

void FocusRing::Register(SkinElement* element, SkinElement*, bool) {
  if (!enabled_ || !element) return;
  if (std::find(roots_.begin(), roots_.end(), element) == roots_.end()) roots_.push_back(element);
}

void FocusRing::Unregister(SkinElement* element, bool) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), element), roots_.end());
  if (focused_ == element) focused_ = nullptr;
  if (previous_ == element) previous_ = nullptr;
}

void FocusRing::SetKeys(int previous, int next, int up, int down) {
  if (previous) previousKey_ = previous;
  if (next) nextKey_ = next;
  if (up) upKey_ = up;
  if (down) downKey_ = down;
}
