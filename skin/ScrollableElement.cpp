/*
 * Turns keys, hot keys and direct scroll calls into scroll messages and passes the scroll state on
 * to the attached bars. A key picks a direction, the step is added to or taken from the stored
 * position within bounds, and the result goes to OnScroll, which the concrete class overrides.
 * Sending the message does not itself move the stored position; that changes when the new state is
 * set through SetVerticalScroll or SetHorizontalScroll, which also hand it to the bars. Showing,
 * hiding, enabling and disabling the element carry its bars along.
 */
#include "skin/ScrollableElement.h"

#include <algorithm>

#include "skin/KeyNames.h"
#include "skin/SkinFrame.h"
#include "skin/SkinMessage.h"

namespace {
// The step kind asked of GetVerticalStep and GetHorizontalStep for a key scroll.
constexpr int kKeyStepKind = 4;

// One step back, not before the start.
int StepBack(const ScrollableElement::ScrollState& state, int step) {
  // Position 10 with step 4 gives 6; position 3 with step 5 gives 0.
  return step < state.position ? state.position - step : 0;
}

// One step on, not beyond the last page.
int StepForward(const ScrollableElement::ScrollState& state, int step) {
  // With total 100 and page 20 the last position is 80: from 70 a step of 5 gives 75, from 78 it
  // stops at 80.
  return state.position + state.page + step < state.total ? state.position + step : state.total - state.page;
}
}  // namespace

ScrollableElement::ScrollableElement() = default;

ScrollableElement::ScrollableElement(SkinNode* node) : SkinElement(node) { ReadScrollProperties(); }

ScrollableElement::~ScrollableElement() {
  verticalBars_.clear();
  horizontalBars_.clear();
  // A bar may outlive its owner (forms destroy their elements in any order).
  const std::vector<ScrollStateReceiver*> watchers = ownerWatchers_;
  // The list is emptied before the calls and the loop runs over a copy, so a watcher that
  // unregisters from within OnOwnerGone finds nothing to erase and cannot upset the loop.
  ownerWatchers_.clear();
  for (ScrollStateReceiver* watcher : watchers) watcher->OnOwnerGone(this);
}

void ScrollableElement::AddOwnerWatcher(ScrollStateReceiver* watcher) {
  // Registering twice has no effect, so a watcher is told once and one removal is enough.
  if (watcher && std::find(ownerWatchers_.begin(), ownerWatchers_.end(), watcher) == ownerWatchers_.end()) {
    ownerWatchers_.push_back(watcher);
  }
}

void ScrollableElement::RemoveOwnerWatcher(ScrollStateReceiver* watcher) {
  auto it = std::find(ownerWatchers_.begin(), ownerWatchers_.end(), watcher);
  if (it != ownerWatchers_.end()) ownerWatchers_.erase(it);
}

void ScrollableElement::ReadScrollProperties() {
  const auto key = [this](const char* name) {
    const char* value = GetProperty(name);
    // A missing property gives 0, which OnKey and OnHotKey take as no key.
    return value ? KeyNameToCode(value) : 0;
  };
  keyUp_ = key("kup");
  keyDown_ = key("kdown");
  keyFocusNext_ = key("kfocusnext");
  hotKeyUp_ = key("hkup");
  hotKeyDown_ = key("hkdown");
  keyLeft_ = key("kleft");
  keyRight_ = key("kright");
  hotKeyLeft_ = key("hkleft");
  hotKeyRight_ = key("hkright");
  vScrollUnits_ = GetIntProperty("keyvertscrollunits", vScrollUnits_);
  hScrollUnits_ = GetIntProperty("keyhorizscrollunits", hScrollUnits_);
}

std::vector<SkinElement*> ScrollableElement::AllBars() const {
  // The result is a copy, so bars that attach or detach while a caller walks it do not disturb the
  // loop.
  std::vector<SkinElement*> bars = verticalBars_;
  bars.insert(bars.end(), horizontalBars_.begin(), horizontalBars_.end());
  return bars;
}

void ScrollableElement::AddVerticalBar(SkinElement* bar) {
  if (bar) verticalBars_.push_back(bar);
}

void ScrollableElement::AddHorizontalBar(SkinElement* bar) {
  if (bar) horizontalBars_.push_back(bar);
}

void ScrollableElement::RemoveBar(SkinElement* bar) {
  for (auto* bars : {&verticalBars_, &horizontalBars_}) {
    auto it = std::find(bars->begin(), bars->end(), bar);
    if (it != bars->end()) bars->erase(it);
  }
}

void ScrollableElement::OnScrollBarShown(SkinElement* bar) {
  if (!bar || !bar->HasProperty("addscrollbarsizetoowner")) return;
  const SkinRect own = GetRect();
  const SkinRect other = bar->GetRect();
  // A bar lying inside the element takes its room: an element 100 high with a horizontal bar 10
  // high along its bottom edge becomes 90 high.
  const SkinRect both = own.Union(other);
  if (std::find(horizontalBars_.begin(), horizontalBars_.end(), bar) != horizontalBars_.end()) {
    SetHeight(both.Height() - other.Height());
  } else {
    SetWidth(both.Width() - other.Width());
  }
}

void ScrollableElement::OnScrollBarHidden(SkinElement* bar) {
  if (!bar || !bar->HasProperty("addscrollbarsizetoowner")) return;
  const SkinRect own = GetRect();
  const SkinRect other = bar->GetRect();
  if (std::find(horizontalBars_.begin(), horizontalBars_.end(), bar) != horizontalBars_.end()) {
    // The reverse of OnScrollBarShown: an element 90 high joined with the 10 high bar just below
    // it is 100 high again.
    SetHeight(own.Union(other).Height());
  } else {
    SetWidth(own.Union(other).Width());
  }
}

bool ScrollableElement::OnScroll(ScrollMessage*) { return false; }

namespace {
void HandToBars(const std::vector<SkinElement*>& bars, int total, int position, int page, int line, int focus) {
  for (SkinElement* bar : bars) {
    // Bars are kept as plain elements; one that does not implement ScrollStateReceiver is passed
    // over.
    if (auto* receiver = dynamic_cast<ScrollStateReceiver*>(bar)) receiver->SetScrollState(total, position, page, line, focus);
  }
}
}  // namespace

void ScrollableElement::SetVerticalScroll(int total, int position, int page, int line, int focusPosition) {
  // ScrollState is filled in the order total, page, position, which differs from the order of the
  // parameters.
  vertical_ = {total, page, position};
  HandToBars(verticalBars_, total, position, page, line, focusPosition);
}

void ScrollableElement::SetHorizontalScroll(int total, int position, int page, int line, int focusPosition) {
  horizontal_ = {total, page, position};
  HandToBars(horizontalBars_, total, position, page, line, focusPosition);
}

bool ScrollableElement::GetVerticalStep(int, int&) { return false; }

bool ScrollableElement::GetHorizontalStep(int, int&) { return false; }

void ScrollableElement::Disable(bool redraw) {
  SkinElement::Disable(redraw);
  for (SkinElement* bar : AllBars()) bar->Disable(redraw);
}

void ScrollableElement::Enable(bool redraw) {
  SkinElement::Enable(redraw);
  for (SkinElement* bar : AllBars()) bar->Enable(redraw);
}

void ScrollableElement::Hide(bool redraw) {
  SkinElement::Hide(redraw);
  for (SkinElement* bar : AllBars()) bar->Hide(redraw);
}

void ScrollableElement::Show(bool redraw) {
  SkinElement::Show(redraw);
  for (SkinElement* bar : AllBars()) bar->Show(redraw);
}

SkinRect ScrollableElement::GetExtentRect() {
  SkinRect extent = GetRect();
  for (SkinElement* bar : AllBars()) {
    if (!bar->HasProperty("scrollbarareacontributestoowner")) continue;
    const SkinRect other = bar->GetRect();
    extent = extent.Union(other);
  }
  return extent;
}

bool ScrollableElement::ScrollTo(int position, int direction) {
  ScrollMessage message(ScrollMessage::kLine, nullptr, nullptr);
  message.position = position;
  message.direction = direction;
  return OnScroll(&message);
}

int ScrollableElement::KeyStep(bool vertical) {
  const int units = vertical ? vScrollUnits_ : hScrollUnits_;
  int step = units;
  // The step starts as the units, and whatever the override writes into it counts only if it
  // returns true.
  const bool own = vertical ? GetVerticalStep(kKeyStepKind, step) : GetHorizontalStep(kKeyStepKind, step);
  return own ? step : units;
}

bool ScrollableElement::ScrollUp() {
  return ScrollTo(StepBack(vertical_, KeyStep(true)), ScrollMessage::kUp);
}

bool ScrollableElement::ScrollDown() {
  return ScrollTo(StepForward(vertical_, KeyStep(true)), ScrollMessage::kDown);
}

bool ScrollableElement::ScrollLeft() {
  return ScrollTo(StepBack(horizontal_, KeyStep(false)), ScrollMessage::kLeft);
}

bool ScrollableElement::ScrollRight() {
  return ScrollTo(StepForward(horizontal_, KeyStep(false)), ScrollMessage::kRight);
}

bool ScrollableElement::OnKey(int key, bool down, int flag) {
  // The base goes first, and a key it consumes scrolls nothing.
  if (SkinElement::OnKey(key, down, flag)) return true;
  // Code 0 stands for "no key" in every key property.
  if (key == 0) return false;
  // Scrolling happens on the press and the focus move on the release; the release of a scroll key
  // is not consumed here.
  if (down) {
    if (key == keyUp_) return ScrollUp();
    if (key == keyDown_) return ScrollDown();
    if (key == keyLeft_) return ScrollLeft();
    if (key == keyRight_) return ScrollRight();
    return false;
  }
  if (key == keyFocusNext_) {
    if (frame_) frame_->FocusNext(this);
    return true;
  }
  return false;
}

bool ScrollableElement::OnHotKey(int id) {
  if (SkinElement::OnHotKey(id)) return true;
  // As in OnKey, 0 marks an unset hot key; without this test an id of 0 would match the first one
  // not set.
  if (id == 0) return false;
  if (id == hotKeyUp_) return ScrollUp();
  if (id == hotKeyDown_) return ScrollDown();
  if (id == hotKeyLeft_) return ScrollLeft();
  if (id == hotKeyRight_) return ScrollRight();
  return false;
}

void ScrollableElement::OnResized(const SkinRect& oldRect) {
  SkinElement::OnResized(oldRect);
  RecalcViewport();
}
