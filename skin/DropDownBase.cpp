/*
 * Runs a box whose choices sit in a list on a separate popup form, which Create loads by name and
 * links back to the box as the list's owner. The list reports selection, focus and size changes
 * through that link, and the box keeps the current and previous index from them. Key input is
 * turned into pointer messages posted through the parent, while a pointer release leads to Toggle
 * or Close. open_ decides whether Open and Close act, and the points where it changes guard them
 * against focus reports that arrive while they run.
 */
#include "skin/DropDownBase.h"

#include <cstdlib>

#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/TextFunctions.h"
#include "skin/HardKeyListBox.h"
#include "skin/KeyNames.h"
#include "skin/PropertyValues.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrame.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"

namespace {

bool Is(const char* value, const char* keyword) { return value && CompareTextsNoCase(value, keyword) == 0; }

int KeyOf(const char* name) { return name ? KeyNameToCode(name) : 0; }

}  // namespace

DropDownBase::DropDownBase(SkinNode* node) : SkinElement(node) {
  kind_ = kKind;
  if (node) {
    listName_ = node->GetProperty("listbox");
    listFormName_ = node->GetProperty("listboxform");
  }
  if (const char* dropped = GetProperty("droppedcoordinates")) {
    int x = 0, y = 0, unused1 = 0, unused2 = 0;
    // A value that does not parse as a list supplies x only, and y is then derived from the box in
    // Create.
    if (ParseIntList(dropped, x, y, unused1, unused2)) {
      droppedY_ = y;
      hasDroppedY_ = true;
    } else {
      x = std::atoi(dropped);
    }
    droppedX_ = x;
    hasDroppedX_ = true;
  }
  // Only the value "generate" asks for a form controller; otherwise the load request carries a
  // null form.
  generateForm_ = Is(GetProperty("popupos"), "generate");
  hideParent_ = HasProperty("hideparentonopenbox");
  pushKey_ = KeyOf(GetProperty("kpush"));
  pushHotKey_ = KeyOf(GetProperty("hkpush"));
  textFlags_ = HasProperty("valign") ? 18 : 16;
}

DropDownBase::~DropDownBase() {
  // The list is released only if it still names this box, so the link of another box that has
  // since become its owner is left alone.
  if (list_ && list_->GetPopupOwner() == this) list_->SetPopupOwner(nullptr);
}

void DropDownBase::PlacePopup() {
  if (!popup_ || fixedPosition_) return;
  // Right and bottom bounds are inclusive: y = 119 with height 60 ends at 178.
  popup_->SetBounds(droppedX_, droppedX_ + popupWidth_ - 1, droppedY_, droppedY_ + popupHeight_ - 1);
}

int DropDownBase::Create() {
  const int result = SkinElement::Create();
  // The popup is set up on the first successful creation only.
  if (result != kCreated || createdOnce_) return result;
  createdOnce_ = true;
  if (!hasDroppedX_) droppedX_ = GetX();
  // Places the popup on the box's last row: y = 50 and height 24 give 73.
  if (!hasDroppedY_) droppedY_ = GetY() + GetHeight() - 1;
  if (pushKey_ == 0) {
    // The frame's default push key applies only if the node named no usable key.
    if (DefaultKeys* keys = GetDefaultKeys()) pushKey_ = static_cast<int>(keys->push);
  }
  if (generateForm_) formController_ = std::make_unique<SkinForm>();
  SkinManager* manager = SkinManager::Instance();
  if (!manager || listFormName_.empty()) return kNotYet;
  FormBuildRequest request;
  request.name = listFormName_.c_str();
  request.form = formController_.get();
  request.parent = parent_;
  request.focus = false;
  if (manager->LoadForm(request) != SkinManager::kOk) return kNotYet;
  SkinElement* form = manager->FindNodeElement(listFormName_.c_str());
  if (!form || !form->IsContainer()) return kNotYet;
  popup_ = static_cast<SkinContainer*>(form);
  fixedPosition_ = Is(popup_->GetProperty("popupcoordprop"), "fixed");
  popup_->SetCanTakeFocus(false);
  popup_->Hide(false);
  list_ = dynamic_cast<HardKeyListBox*>(popup_->FindChildByName(listName_.c_str()));
  if (list_) {
    // Like the popup, the list stays out of the focus order until Open.
    list_->SetCanTakeFocus(false);
    for (SkinMessageHandler* handler : handlers_) list_->AddHandler(handler);
    popupWidth_ = list_->GetWidth();
    popupHeight_ = list_->GetHeight();
    // From here on the list can call back into this box.
    list_->SetPopupOwner(this);
    // What the node leaves unset is copied from the list, so box and entries look alike.
    if (!node_ || !node_->textColour.set) textColour_ = list_->GetTextColour();
    if (!node_ || !node_->backgroundColour.set) backgroundColour_ = list_->GetBackgroundColour();
    if (!node_ || node_->font < 0) SetFontRef(list_->GetFontRef());
  }
  PlacePopup();
  return list_ ? result : kNotYet;
}

void DropDownBase::Destroy() {
  // Close needs the list and the base element intact, so it comes before the link is cut and the
  // base is destroyed.
  Close();
  if (list_ && list_->GetPopupOwner() == this) list_->SetPopupOwner(nullptr);
  SkinElement::Destroy();
}

// A change from 2 to 5 leaves 2 as the previous value and 5 as the current one; reporting 5 again
// makes both 5. Both are stored before ShowSelection, so an override sees the new index.
void DropDownBase::OnSelectionChanged(int index, bool useEmptyText, const char* text) {
  previousValue_ = value_;
  value_ = index;
  ShowSelection(useEmptyText, text);
  Invalidate();
}

// Fails on an empty list. On an already open popup it succeeds without a second message.
bool DropDownBase::Open() {
  if (!list_ || list_->GetEntryCount() == 0) return false;
  if (open_) return true;
  popup_->LockPaint();
  SkinElement* parent = popup_->GetParent();
  if (parent && parent->IsContainer() && hideParent_) {
    static_cast<SkinContainer*>(parent)->HideAll(false);
    parent->SetVisible(true, true, false);
  }
  popup_->SetCanTakeFocus(true);
  popup_->Show(false);
  list_->SetKeysActive(true);
  // The list must be allowed to take the focus before SetFocus asks for it.
  list_->SetCanTakeFocus(true);
  list_->SetFocus();
  // Starts the list on the entry that the box currently holds.
  list_->Select(value_, false);
  popup_->UnlockPaint();
  popup_->Invalidate();
  // Set only after the focus has moved: a Close triggered by that move finds open_ false and
  // returns without undoing the opening.
  open_ = true;
  SkinMessage message(kOpened);
  SendMessage(&message);
  return true;
}

bool DropDownBase::Close() {
  if (!open_ || !list_) return false;
  // Receivers run while open_ is still true and the popup has not been hidden.
  SkinMessage message(kClosed);
  SendMessage(&message);
  SkinElement* parent = popup_->GetParent();
  if (parent && parent->IsContainer() && hideParent_) static_cast<SkinContainer*>(parent)->ShowAll(true);
  open_ = false;  // the focus move below must not close again
  SetFocus();
  // The box asks for the focus first; only then do the list and popup lose the right to hold it.
  list_->SetCanTakeFocus(false);
  popup_->SetCanTakeFocus(false);
  popup_->Hide(true);
  list_->SetKeysActive(false);
  return true;
}

// A press on the box while the popup is open can move the focus there and close the popup through
// OnFocusMoved. The release that follows would open it again, so closingByFocus_ swallows that one
// toggle and is cleared.
bool DropDownBase::Toggle() {
  if (open_) return Close();
  if (!closingByFocus_) return Open();
  closingByFocus_ = false;
  return false;
}

void DropDownBase::OnFocusMoved(SkinElement* element, int reason) {
  if (reason == 1 && element == this) closingByFocus_ = true;
  // Focus that stays within the popup keeps it open. Apart from the popup itself, elements are
  // matched by name, so a nameless one counts as outside.
  if (element && popup_ && (element == popup_ || (element->GetName() && popup_->FindChildByName(element->GetName())))) {
    return;
  }
  Close();
  // If the focus went to no element with reason 0, the box takes it.
  if (!element && reason == 0) SetFocus();
}

void DropDownBase::SetPopupWidth(int width) {
  // A fixed popup keeps its own bounds, and an unchanged width saves a new placement.
  if (fixedPosition_ || width == popupWidth_) return;
  popupWidth_ = width;
  PlacePopup();
}

void DropDownBase::SetPopupHeight(int height) {
  if (fixedPosition_ || height == popupHeight_) return;
  popupHeight_ = height;
  PlacePopup();
}

void DropDownBase::OnPointerUp(int x, int y) {
  SkinElement::OnPointerUp(x, y);
  if (x >= 0 && y >= 0 && GetLocalRect().Contains(x, y)) {
    Toggle();
  } else {
    // A release outside the box also dismisses an open popup.
    Close();
  }
  Invalidate();
}

// The box is addressed by its number_ rather than by position, hence the zero coordinates. Without
// a container as parent nothing is posted.
void DropDownBase::PostPointer(int action) {
  if (!parent_ || !parent_->IsContainer()) return;
  auto* container = static_cast<SkinContainer*>(parent_);
  switch (action) {
    case SEV_MOUSE::kDown:
      container->PostPointerDown(0, 0, number_);
      break;
    case SEV_MOUSE::kUp:
      container->PostPointerUp(0, 0, number_);
      break;
    default:
      container->PostPointerMove(0, 0, number_);
      break;
  }
}

bool DropDownBase::HandleMessage(SkinMessage* message) {
  if (message && message->type == SkinMessage::kHotKey) {
    auto* hotKey = dynamic_cast<HotKeyMessage*>(message);
    if (hotKey && pushHotKey_ && hotKey->key == pushHotKey_) {
      // A hot key message stands for a complete tap, so move, press and release are posted
      // together.
      PostPointer(SEV_MOUSE::kMove);
      PostPointer(SEV_MOUSE::kDown);
      PostPointer(SEV_MOUSE::kUp);
      return true;
    }
  } else if (message && message->type == SkinMessage::kKey) {
    auto* key = dynamic_cast<KeyMessage*>(message);
    if (key && pushKey_ && key->key == pushKey_) {
      PostPointer(SEV_MOUSE::kMove);
      // The push key follows the finger instead: its press posts a down and its release an up,
      // each preceded by a move.
      PostPointer(key->down ? SEV_MOUSE::kDown : SEV_MOUSE::kUp);
      return true;
    }
  }
  return SkinElement::HandleMessage(message);
}

// Close puts the focus on the box, which has to happen before the box is disabled.
void DropDownBase::Disable(bool redraw) {
  Close();
  SkinElement::Disable(redraw);
}

void DropDownBase::OnFocusGained(SkinElement* previous, int reason, bool wasActive) {
  focused_ = true;
  SkinElement::OnFocusGained(previous, reason, wasActive);
}

void DropDownBase::OnFocusLost(SkinElement* next, int reason, bool wasActive) {
  focused_ = false;
  SkinElement::OnFocusLost(next, reason, wasActive);
}
