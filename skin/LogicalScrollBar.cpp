/*
 * Turns a scroll range into the look of a bar and its two indicators. Create and OnLoaded look up
 * the owner and the indicators by name, and the bar registers with the owner it finds. Scroll
 * figures arrive through SetScrollState or SetScrollInfo, and ApplyState derives state_ from them:
 * nothing to scroll, or scrollable. Show and Enable consult state_ later, so a request from
 * outside cannot bring up a bar that has nothing to scroll in hide mode.
 */
#include "skin/LogicalScrollBar.h"

#include "foundation/SkinManager.h"
#include "foundation/TextFunctions.h"
#include "skin/SkinScrollBarButton.h"

namespace {
bool Is(const char* value, const char* word) { return value && CompareTextsNoCase(value, word) == 0; }

const char* FirstOf(SkinElement* element, const char* name, const char* fallback) {
  const char* value = element->GetProperty(name);
  return value ? value : element->GetProperty(fallback);
}
}  // namespace

LogicalScrollBar::LogicalScrollBar(SkinNode* node) : SkinElement(node) {
  kind_ = kKind;
  canTakeFocus_ = false;
  orientation_ = Is(GetProperty("orientation"), "horizontal") ? kHorizontal : kVertical;
  ownerName_ = GetProperty("scrollbarowner");
  if (!ownerName_) ownerName_ = GetProperty("listbox");
  if (orientation_ == kHorizontal) {
    firstIndicatorName_ = FirstOf(this, "leftindicator", "leftbutton");
    secondIndicatorName_ = FirstOf(this, "rightindicator", "rightbutton");
  } else {
    firstIndicatorName_ = FirstOf(this, "upindicator", "upbutton");
    secondIndicatorName_ = FirstOf(this, "downindicator", "downbutton");
  }
  // Hiding is the default for the bar and disabling for its indicators; only "disable" and "hide"
  // change that.
  hideMode_ = !Is(GetProperty("scrollbardisabledmode"), "disable");
  hideIndicators_ = Is(GetProperty("indicatordisabledmode"), "hide");
}

LogicalScrollBar::~LogicalScrollBar() {
  // Covers a bar that is deleted without Destroy. Destroy sets owner_ to null, so the owner is not
  // told twice.
  if (owner_) {
    owner_->RemoveBar(this);
    owner_->RemoveOwnerWatcher(this);
  }
  ReleaseIndicators();
}

void LogicalScrollBar::ReleaseIndicators() {
  // Scroll-bar buttons keep the bar they registered with; they must not reach it once it is gone.
  for (SkinElement* indicator : {firstIndicator_, secondIndicator_}) {
    if (auto* button = dynamic_cast<SkinScrollBarButton*>(indicator)) button->ForgetBar(this);
  }
  firstIndicator_ = nullptr;
  secondIndicator_ = nullptr;
}

int LogicalScrollBar::Create() {
  const int result = SkinElement::Create();
  if (result == kCreated) FindPartners();
  return result;
}

bool LogicalScrollBar::OnLoaded() {
  // An owner or indicator that comes later in the form than the bar exists once the form is loaded.
  FindPartners();
  return SkinElement::OnLoaded();
}

void LogicalScrollBar::FindPartners() {
  SkinManager* manager = SkinManager::Instance();
  if (!manager) return;
  // Only partners still missing are looked up, so the second call from OnLoaded does not register
  // the bar with its owner again.
  if (!owner_ && ownerName_) {
    owner_ = dynamic_cast<ScrollableElement*>(manager->FindElement(ownerName_));
    if (owner_) {
      owner_->AddOwnerWatcher(this);
      if (orientation_ == kHorizontal) {
        owner_->AddHorizontalBar(this);
      } else {
        owner_->AddVerticalBar(this);
      }
    }
  }
  if (!firstIndicator_ && firstIndicatorName_) firstIndicator_ = manager->FindElement(firstIndicatorName_);
  if (!secondIndicator_ && secondIndicatorName_) secondIndicator_ = manager->FindElement(secondIndicatorName_);
}

void LogicalScrollBar::Destroy() {
  if (owner_) {
    owner_->RemoveBar(this);
    owner_->RemoveOwnerWatcher(this);
  }
  owner_ = nullptr;
  ReleaseIndicators();
  SkinElement::Destroy();
}

void LogicalScrollBar::OnOwnerGone(ScrollableElement* owner) {
  // Only the pointer is dropped: with owner_ null, neither Destroy nor the destructor calls an
  // owner that is gone.
  if (owner == owner_) owner_ = nullptr;
}

void LogicalScrollBar::SetIndicator(SkinElement* element, int which) {
  (which == 1 ? secondIndicator_ : firstIndicator_) = element;
}

void LogicalScrollBar::ClearIndicator(SkinElement* element, int which) {
  SkinElement*& slot = which == 1 ? secondIndicator_ : firstIndicator_;
  // The slot is cleared only if it still holds this element, so one that was replaced cannot
  // remove its successor.
  if (slot == element) slot = nullptr;
}

void LogicalScrollBar::SetScrollState(int total, int position, int page, int, int) {
  SetScrollInfo(total, position, page);
}

void LogicalScrollBar::SetScrollInfo(int total, int first, int visible) {
  total_ = total;
  first_ = first;
  visibleCount_ = visible;
  ApplyState(AtStart(), AtEnd());
}

// The bar itself changes and the owner is told only when state_ changes, while the indicators
// follow the position on each scrollable call: at the start but not the end, the first goes off
// and the second on. Both flags true mean that everything fits. The SkinElement versions of Show,
// Hide, Enable and Disable are called by name to get past this class's own, which test state_ or
// touch the indicators too.
void LogicalScrollBar::ApplyState(bool atStart, bool atEnd) {
  if (atStart && atEnd) {
    if (state_ != kNothingToScroll) {
      if (hideMode_) {
        SkinElement::Hide(true);
        HideIndicators();
      } else {
        SkinElement::Disable(true);
        SwitchIndicator(firstIndicator_, false);
        SwitchIndicator(secondIndicator_, false);
      }
      if (owner_) owner_->OnScrollBarHidden(this);
    }
    state_ = kNothingToScroll;
    return;
  }
  if (state_ != kScrollable) {
    state_ = kScrollable;
    // With a hidden owner the bar stays as it is; state_ is already kScrollable, so a later Show
    // brings it up.
    if ((!owner_ || owner_->IsVisible()) && hideMode_) {
      SkinElement::Show(true);
      ShowIndicators();
    }
    if (!owner_ || owner_->IsEnabled()) {
      SkinElement::Enable(true);
    } else {
      SkinElement::Disable(true);
      SwitchIndicator(firstIndicator_, false);
      SwitchIndicator(secondIndicator_, false);
    }
    if (owner_) owner_->OnScrollBarShown(this);
  }
  SwitchIndicator(firstIndicator_, !atStart);
  SwitchIndicator(secondIndicator_, !atEnd);
}

void LogicalScrollBar::SwitchIndicator(SkinElement* indicator, bool on) {
  if (!indicator) return;
  if (hideIndicators_) {
    if (on) {
      indicator->Show(true);
    } else {
      indicator->Hide(true);
    }
  } else if (on) {
    indicator->Enable(true);
  } else {
    indicator->Disable(true);
  }
}

void LogicalScrollBar::ShowIndicators() {
  for (SkinElement* indicator : {firstIndicator_, secondIndicator_}) {
    if (indicator) indicator->Show(true);
  }
}

void LogicalScrollBar::HideIndicators() {
  for (SkinElement* indicator : {firstIndicator_, secondIndicator_}) {
    if (indicator) indicator->Hide(true);
  }
}

void LogicalScrollBar::FollowPosition() {
  SwitchIndicator(firstIndicator_, !AtStart());
  SwitchIndicator(secondIndicator_, !AtEnd());
}

void LogicalScrollBar::Show(bool redraw) {
  if (IsVisible()) return;
  if (state_ == kScrollable) {
    SkinElement::Show(redraw);
    ShowIndicators();
    // ShowIndicators shows both, so the position must be applied after it to hide or disable the
    // one that has reached its end.
    FollowPosition();
  } else if (state_ == kNothingToScroll) {
    // In hide mode a bar with nothing to scroll refuses to be shown; otherwise it is shown but
    // disabled.
    if (hideMode_) return;
    SkinElement::Show(redraw);
    ShowIndicators();
    SkinElement::Disable(redraw);
  } else {
    SkinElement::Show(redraw);
  }
}

void LogicalScrollBar::Hide(bool redraw) {
  SkinElement::Hide(redraw);
  HideIndicators();
}

void LogicalScrollBar::Enable(bool redraw) {
  // Nothing to scroll outranks the caller: the bar stays off until ApplyState finds it scrollable.
  // In hide mode enabling also shows the bar and disabling hides it, so the redraw is left to Show
  // and Hide.
  if (IsEnabled() || state_ == kNothingToScroll) return;
  if (hideMode_) {
    SkinElement::Enable(false);
    Show(redraw);
  } else {
    SkinElement::Enable(redraw);
    FollowPosition();
  }
}

void LogicalScrollBar::Disable(bool redraw) {
  if (hideMode_) {
    SkinElement::Disable(false);
    Hide(redraw);
  } else {
    SkinElement::Disable(redraw);
    SwitchIndicator(firstIndicator_, false);
    SwitchIndicator(secondIndicator_, false);
  }
}

void LogicalScrollBar::ButtonScroll(bool, int) {}

bool LogicalScrollBar::AskOwnerUnits(int which, int& units) {
  // Without an owner units is left untouched, so callers must check the result before using it.
  if (!owner_) return false;
  return orientation_ == kHorizontal ? owner_->GetHorizontalStep(which, units) : owner_->GetVerticalStep(which, units);
}

void LogicalScrollBar::SetUnits(int value, int which) {
  // 0 addresses both indicators, 1 the first and 2 the second, unlike SetIndicator, where 1 is the
  // second. Indicators that are not scroll-bar buttons are passed over.
  if (which == 0 || which == 1) {
    if (auto* button = dynamic_cast<SkinScrollBarButton*>(firstIndicator_)) button->SetUnits(value);
  }
  if (which == 0 || which == 2) {
    if (auto* button = dynamic_cast<SkinScrollBarButton*>(secondIndicator_)) button->SetUnits(value);
  }
}
