/*
 * A push button that scrolls a ScrollingTextList. Create finds the owner by name through the
 * parent, unless BindOwner has already set one, and attaches the button to it. The owner's bar
 * state gates each change: Show and Enable pass only while its bars are shown, Hide and Disable
 * only while they are not, so the list must change that state before it calls them. Without an
 * owner they all pass.
 */
#include "skin/ListBoxButton.h"

#include "foundation/TextFunctions.h"
#include "skin/ScrollingTextList.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"

ListBoxButton::ListBoxButton(SkinNode* node) : SkinButton(node, true) {
  kind_ = kKind;
  const char* owner = GetProperty("scrollbarowner");
  if (!owner) owner = GetProperty("listbox");
  if (owner) ownerName_ = owner;
  const char* placement = GetProperty("coordinatecalculation");
  automatic_ = placement && CompareTextsNoCase(placement, "automatic") == 0;
}

ListBoxButton::~ListBoxButton() {
  if (owner_) owner_->ForgetPart(this);
}

int ListBoxButton::Create() {
  const int result = SkinButton::Create();
  if (result == kCreated && !owner_ && !ownerName_.empty() && parent_ && parent_->IsContainer()) {
    // IsContainer makes the static_cast valid; a child of another type leaves owner_ null.
    owner_ = dynamic_cast<ScrollingTextList*>(static_cast<SkinContainer*>(parent_)->FindChildByName(ownerName_.c_str()));
    if (owner_) owner_->AttachButton(this);
  }
  // Shown only with the owner's scroll-bar parts.
  if (result == kCreated && owner_ && !owner_->AreBarsShown()) SkinButton::Hide(false);
  return result;
}

bool ListBoxButton::OwnerAllows(bool show) const { return !owner_ || owner_->AreBarsShown() == show; }

void ListBoxButton::Show(bool redraw) {
  if (OwnerAllows(true)) SkinButton::Show(redraw);
}

void ListBoxButton::Hide(bool redraw) {
  if (OwnerAllows(false)) SkinButton::Hide(redraw);
}

void ListBoxButton::Enable(bool redraw) {
  if (OwnerAllows(true)) SkinButton::Enable(redraw);
}

void ListBoxButton::Disable(bool redraw) {
  if (OwnerAllows(false)) SkinButton::Disable(redraw);
}

void ListBoxButton::OnFocusLost(SkinElement* next, int reason, bool wasActive) {
  SkinButton::OnFocusLost(next, reason, wasActive);
  if (owner_) owner_->OnButtonFocusLost(next, reason);
}

bool ListBoxButton::HandleMessage(SkinMessage* message) {
  if (message && message->type == SkinMessage::kKey && owner_) return owner_->HandleMessage(message);
  if (message && message->type == SkinMessage::kTapAction) {
    // A tap is taken even without an owner or with role 0, when nothing scrolls.
    if (owner_ && role_ == kUp) owner_->ScrollUp(false);
    if (owner_ && role_ == kDown) owner_->ScrollDown(false);
    return true;
  }
  return SkinButton::HandleMessage(message);
}
