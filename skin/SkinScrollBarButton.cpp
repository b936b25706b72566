/*
 * Ties a button to the scroll bar that its node names. Create looks the bar up through the skin
 * manager and registers the button under its role, and each release is then passed to the bar. The
 * button keeps a plain pointer, so Destroy and the destructor withdraw the registration, and
 * ForgetBar drops the pointer when the bar goes first.
 */
#include "skin/SkinScrollBarButton.h"

#include "foundation/SkinManager.h"
#include "foundation/TextFunctions.h"
#include "skin/LogicalScrollBar.h"

namespace {
bool Is(const char* value, const char* word) { return value && CompareTextsNoCase(value, word) == 0; }
}  // namespace

SkinScrollBarButton::SkinScrollBarButton(SkinNode* node) : SkinButton(node, true) {
  kind_ = kKind;
  canTakeFocus_ = false;
  barName_ = GetProperty("scrollbar");
  const char* type = GetProperty("type");
  // A missing or unknown type scrolls backward.
  role_ = Is(type, "down") || Is(type, "right") ? kForward : kBackward;
}

SkinScrollBarButton::~SkinScrollBarButton() {
  if (bar_) bar_->ClearIndicator(this, role_);
}

int SkinScrollBarButton::Create() {
  const int result = SkinButton::Create();
  if (result == kCreated && !bar_ && barName_) {
    if (SkinManager* manager = SkinManager::Instance()) {
      // An element that is no scroll bar casts to null and leaves the button unattached.
      bar_ = dynamic_cast<LogicalScrollBar*>(manager->FindElement(barName_));
      if (bar_) bar_->SetIndicator(this, role_);
    }
  }
  return result;
}

void SkinScrollBarButton::Destroy() {
  if (bar_) bar_->ClearIndicator(this, role_);
  bar_ = nullptr;
  SkinButton::Destroy();
}

void SkinScrollBarButton::ForgetBar(LogicalScrollBar* bar) {
  if (bar == bar_) bar_ = nullptr;
}

void SkinScrollBarButton::OnPointerUp(int x, int y) {
  SkinButton::OnPointerUp(x, y);
  if (bar_) bar_->ButtonScroll(role_ == kForward, units_);
}
