/*
 * Shows the list's selected entry as a real child element, while the list itself sits in a popup
 * form that Create loads by name. The list owns the entries and the selection; entry calls are
 * passed on to it, and nothing is shown until Create has found it. Pointer, key and focus input
 * ends in Toggle, Open or Close, which move the focus between the box and the list. Changes of
 * selection or focus then reach UpdateDisplay, which replaces the child element and the arrow icon
 * when what they show is out of date.
 */
#include "skin/DropDown.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <cstring>

#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/TextFunctions.h"
#include "skin/BitmapReference.h"
#include "skin/KeyNames.h"
#include "skin/ListBox.h"
#include "skin/NumberedElementGenerator.h"
#include "skin/PropertyValues.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinEvents.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrameImpl.h"
#include "skin/SkinIcon.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"

namespace {

bool Is(const char* value, const char* keyword) { return value && CompareTextsNoCase(value, keyword) == 0; }

int KeyOf(const char* name) { return name ? KeyNameToCode(name) : 0; }

// An absent property and an empty one both come back as null, so callers need a single test.
const char* NodeText(SkinNode* node, const char* name) {
  const char* value = node ? node->GetProperty(name) : nullptr;
  return value && *value ? value : nullptr;
}

}  // namespace

DropDown::DropDown(SkinNode* node) : SkinContainer(node) {
  kind_ = kKind;
  focusEnabled_ = true;
  generateForm_ = HasProperty("popupos");
  if (const char* name = NodeText(node, "listbox")) listName_ = name;
  if (const char* name = NodeText(node, "listboxform")) listFormName_ = name;
  if (const char* dropped = GetProperty("droppedcoordinates")) {
    int x = 0, y = 0, unused1 = 0, unused2 = 0;
    // When the value does not parse as a list, its leading number becomes x alone. hasDroppedY_
    // then stays false and Create picks the y position. Text without a leading number gives x = 0,
    // which still counts as given.
    if (ParseIntList(dropped, x, y, unused1, unused2)) {
      droppedY_ = y;
      hasDroppedY_ = true;
    } else {
      x = std::atoi(dropped);
    }
    droppedX_ = x;
    hasDroppedX_ = true;
  }
  // Code 0 stands for no key, and HandleMessage tests for it before comparing.
  pushHotKey_ = KeyOf(GetProperty("hkpush"));
  pushKey_ = KeyOf(GetProperty("kpush"));
  if (const char* elementClass = GetProperty("elementclass")) elementClass_ = elementClass;
  hideParent_ = HasProperty("hideparentonopenbox");
  if (const char* arrow = GetProperty("ddarrow"); arrow && node) {
    if (SkinDrawingFactory* drawing = SkinDrawingFactory::Get()) {
      bool hasColour = false;
      // Kept as the master reference: BuildArrowIcon copies it for each icon it makes.
      arrowBitmap_.reset(drawing->CreateBitmapReference(arrow, node->bitmaps, hasColour));
    }
  }
}

// executeCloser_ is a member of this object, so a list that kept it registered would call into
// freed memory on its next message.
DropDown::~DropDown() {
  // The list lives in the popup form, which may outlive this element.
  if (list_) list_->RemoveHandler(&executeCloser_);
}

// Compares the sender with the owner's list, so execute messages of other elements pass through
// unconsumed.
bool DropDown::ExecuteCloser::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!message || message->type != ListBoxBase::kExecuteMessage || element != owner_.list_) return false;
  owner_.Close();
  return true;
}

// ---- Life cycle.

int DropDown::Create() {
  const int result = SkinContainer::Create();
  // Everything below runs once; later calls leave here with the base result.
  if (result != kCreated || createdOnce_) return result;
  createdOnce_ = true;
  if (!hasDroppedX_) droppedX_ = GetX();
  // The popup starts on the last row of the box: with y = 100 and height 20 that is row 119.
  if (!hasDroppedY_) droppedY_ = GetY() + GetHeight() - 1;
  if (pushKey_ == 0) pushKey_ = GetDefaultPushKey();
  if (generateForm_) formController_ = std::make_unique<SkinForm>();
  SkinManager* manager = SkinManager::Instance();
  if (!manager || listFormName_.empty()) return kNotYet;
  FormBuildRequest request;
  request.name = listFormName_.c_str();
  request.form = formController_.get();
  request.parent = parent_;
  request.focus = false;
  const int loaded = manager->LoadForm(request);
  if (!generator_) generator_ = std::make_unique<NumberedElementGenerator>();
  if (elementClass_ == "SkinButton") generator_->SetKind(NumberedElementGenerator::kButton);
  if (loaded != SkinManager::kOk) return kNotYet;
  SkinElement* form = manager->FindNodeElement(listFormName_.c_str());
  if (!form || !form->IsContainer()) return kNotYet;
  // The cast relies on the IsContainer check just before it.
  popup_ = static_cast<SkinContainer*>(form);
  fixedPosition_ = Is(popup_->GetProperty("popupcoordprop"), "fixed");
  // A closed popup must not attract the focus; Open lifts this and Close sets it again.
  popup_->SetCanTakeFocus(false);
  popup_->Hide(false);
  list_ = dynamic_cast<ListBox*>(popup_->FindChildByName(listName_.c_str()));
  if (list_) {
    // The popup takes the size of its list, so this has to come before PlacePopup.
    popupWidth_ = list_->GetWidth();
    popupHeight_ = list_->GetHeight();
    // Colours and font that the node leaves unset are taken from the list, so the closed box
    // matches its entries. A negative font index counts as unset.
    if (!node_ || !node_->textColour.set) textColour_ = list_->GetTextColour();
    if (!node_ || !node_->backgroundColour.set) backgroundColour_ = list_->GetBackgroundColour();
    if (!node_ || node_->font < 0) SetFontRef(list_->GetFontRef());
    // Handlers already attached to the drop-down also hear the list's messages. They are added
    // before the closer; this loop does not reach handlers attached later.
    for (SkinMessageHandler* handler : handlers_) list_->AddHandler(handler);
    list_->AddHandler(&executeCloser_);
    const char* first = NodeText(node_, "firsttextid");
    const char* last = NodeText(node_, "lasttextid");
    if (first && last) {
      AddTextRange(std::strtoll(first, nullptr, 10), std::strtoll(last, nullptr, 10));
      Refresh(true);
    }
  }
  PlacePopup();
  // Without the list the element reports kNotYet, even though the popup form was loaded.
  return list_ ? result : kNotYet;
}

// Both ends are included: 5 to 8 adds four entries. A reversed range adds nothing and prints
// nothing. The caller must have found list_ already, as it is used here without a test.
void DropDown::AddTextRange(long long first, long long last) {
  // A range of more ids than the skin has texts is a mistake of the skin: it would fill the list
  // with empty entries without end.
  SkinManager* manager = SkinManager::Instance();
  // Without a manager or a main frame the count stays 0, which refuses every range.
  const auto* frame = manager ? static_cast<const SkinFrameImpl*>(manager->GetMainFrame()) : nullptr;
  const long long texts = frame ? frame->GetTextCount() : 0;
  if (last < first) return;
  // With 100 texts, 1 to 100 passes (difference 99) and 0 to 100 is refused (difference 100). The
  // int limits are tested first, so the subtraction cannot overflow and the cast in the loop keeps
  // the id's value.
  if (first < std::numeric_limits<int>::min() || last > std::numeric_limits<int>::max() || last - first >= texts) {
    std::fprintf(stderr, "Velomar: drop-down %s: the texts %lld to %lld are more than the skin's %lld texts\n",
                 GetName() ? GetName() : "?", first, last, texts);
    return;
  }
  for (long long id = first; id <= last; ++id) {
    list_->AddEntry(GetTextById(static_cast<int>(id)), -1, nullptr, -1, false, 0);
  }
}

// Closing sends a message and moves the focus, so it is done before the base class tears the
// element down.
void DropDown::Destroy() {
  Close();
  SkinContainer::Destroy();
}

void DropDown::PlacePopup() {
  if (!popup_ || fixedPosition_) return;
  // The bounds include their last column and row, hence the -1: x = 40 with width 120 covers 40 to
  // 159.
  popup_->SetBounds(droppedX_, droppedX_ + popupWidth_ - 1, droppedY_, droppedY_ + popupHeight_ - 1);
}

// ---- Entries.

void DropDown::AddEntry(const char* text, int state, const char* selectedText, int selectedState, bool redraw,
                        std::intptr_t userData) {
  // Only the list stores entries, so one added before Create has found it is dropped.
  if (list_) list_->AddEntry(text, state, selectedText, selectedState, redraw, userData);
}

void DropDown::AddText(const char* text, bool redraw) {
  if (list_) list_->AddEntry(text, redraw);
}

void DropDown::Clear() {
  if (list_) list_->Clear(true);
}

void DropDown::Refresh(bool) {
  if (!list_) return;
  list_->Refresh();
  UpdateDisplay();
}

std::optional<std::string> DropDown::GetSelectedText(bool whole) {
  return list_ ? list_->GetSelectedText(whole) : std::nullopt;
}

// ---- Popup.

bool DropDown::IsOpen() const { return popup_ && popup_->IsVisible(); }

// An empty list refuses to open and sends no message. An open popup gives true without sending
// kOpened again.
bool DropDown::Open() {
  if (!list_ || list_->GetEntryCount() == 0) return false;
  if (!popup_ || popup_->IsVisible()) return true;
  // Painting stays locked while visibility and focus change, so the popup is drawn once, in its
  // final state.
  popup_->LockPaint();
  SkinElement* parent = popup_->GetParent();
  if (hideParent_ && parent && parent->IsContainer()) {
    // HideAll comes before the popup's own Show, and the parent is made visible again because the
    // popup is shown inside it.
    static_cast<SkinContainer*>(parent)->HideAll(false);
    parent->SetVisible(true, true, false);
  }
  // Taken before the user can move the selection, so that Cancel can go back to it.
  savedSelection_ = list_->GetSelected();
  popup_->SetCanTakeFocus(true);
  popup_->Show(false);
  list_->SetFocus();
  popup_->UnlockPaint();
  popup_->Invalidate();
  // Sent last: receivers find the popup visible and the list already asked to take the focus.
  SkinMessage message(kOpened);
  SendMessage(&message);
  return true;
}

bool DropDown::Close() {
  // A closed popup makes this a no-op, so Destroy, Disable and Cancel call it without asking
  // first.
  if (!popup_ || !popup_->IsVisible()) return false;
  // Sent while the popup is still visible, so IsOpen is still true for receivers.
  SkinMessage message(kClosing);
  SendMessage(&message);
  SkinElement* parent = popup_->GetParent();
  if (hideParent_ && parent && parent->IsContainer()) static_cast<SkinContainer*>(parent)->ShowAll(true);
  popup_->Hide(true);
  SetFocus();
  popup_->SetCanTakeFocus(false);
  UpdateDisplay();
  return true;
}

bool DropDown::Toggle() {
  if (IsOpen()) return Close();
  if (!closingByFocus_) return Open();
  closingByFocus_ = false;
  return false;
}

// Close shows the entry being abandoned, so the display is updated again after the selection is
// restored. Opened on entry 2 and moved to 5, the box is built for 5 by Close, then for 2 here.
void DropDown::Cancel() {
  Close();
  if (list_) list_->Select(savedSelection_, true);
  UpdateDisplay();
}

// ---- Display.

void DropDown::UpdateDisplay() {
  if (!created_ || !list_) return;
  const bool focused = HasFocus();
  const int selection = list_->GetSelected();
  // The shown element depends on selection and focus; if both are unchanged, the existing one is
  // kept.
  if (display_ && focused == shownFocus_ && selection == shownSelection_) return;
  if (display_) {
    SkinElement* old = display_;
    // Cleared before the teardown, so that code reached from Destroy does not find the dying
    // element through display_.
    display_ = nullptr;
    old->Destroy();
    delete old;
  }
  display_ = list_->CreateEntryElement(selection, GetLocalRect(), this, focused, false, GetHeight(), generator_.get());
  if (display_) {
    // Stretches the element from its own top to the bottom of the box: height 30 and y = 4 give
    // 26.
    display_->Resize(display_->GetWidth(), GetHeight() - display_->GetY());
    display_->Show(false);
  }
  shownSelection_ = selection;
  shownFocus_ = focused;
  // Made anew after the entry element, so the icon is added later than the element it accompanies.
  if (arrowBitmap_) BuildArrowIcon();
  Invalidate();
}

void DropDown::BuildArrowIcon() {
  if (arrowIcon_) {
    SkinElement* old = arrowIcon_;
    arrowIcon_ = nullptr;
    old->Destroy();
    delete old;
  }
  auto* icon = new SkinIcon(node_, false);
  icon->SetName("DDA");
  icon->SetParent(parent_);
  icon->Hide(false);
  icon->SetBounds(0, GetWidth() - 1, 0, GetHeight() - 1);
  icon->SetBackgroundMode(kBgTransparent);
  icon->Create();
  // The icon takes ownership of what it is given, so it gets a copy and arrowBitmap_ remains for
  // the next rebuild.
  icon->TakeBitmap(std::make_unique<BitmapReference>(*arrowBitmap_));
  icon->OnLoaded();
  AddChild(icon);
  icon->Show(false);
  arrowIcon_ = icon;
}

// ---- Input.

bool DropDown::HandleMessage(SkinMessage* message) {
  if (message && message->type == SkinMessage::kHotKey) {
    auto* hotKey = dynamic_cast<HotKeyMessage*>(message);
    if (hotKey && pushHotKey_ && hotKey->key == pushHotKey_) {
      // The hot key acts at once, whereas the push key below waits for its release.
      Toggle();
      return true;
    }
  } else if (message && message->type == SkinMessage::kKey) {
    auto* key = dynamic_cast<KeyMessage*>(message);
    if (key && pushKey_ && key->key == pushKey_) {
      // The press is consumed without effect, so one press and release toggles once and neither
      // half reaches the base class.
      if (!key->down) Toggle();
      return true;
    }
  }
  return SkinContainer::HandleMessage(message);
}

// Moves the list's selection directly, without opening the popup. Other scroll kinds and
// directions are reported as not handled.
bool DropDown::OnScroll(ScrollMessage* message) {
  if (!message || message->kind != ScrollMessage::kLine || !list_) return false;
  if (message->direction == ScrollMessage::kLeft) {
    list_->SelectPrevious();
  } else if (message->direction == ScrollMessage::kRight) {
    list_->SelectNext();
  } else {
    return false;
  }
  UpdateDisplay();
  return true;
}

void DropDown::RoutePointerEvent(SkinElement* element, SEV_MOUSE* event) {
  // The children first: opening or closing moves the focus, which builds the shown element anew
  // and so deletes the one the event is addressed to.
  const int action = event ? event->action : -1;
  const bool inside = event && event->x >= 0 && event->y >= 0 && event->x < GetWidth() && event->y < GetHeight();
  // Makes OnPointerUp skip its own toggle when the base routing reaches it. Otherwise one release
  // would toggle twice and the popup would close as soon as it opened.
  routing_ = true;
  SkinContainer::RoutePointerEvent(element, event);
  routing_ = false;
  if (!event || !enabled_) return;
  // A second quick press comes as a double click.
  if ((action == SEV_MOUSE::kDown || action == SEV_MOUSE::kDoubleClick) && inside) pressed_ = true;
  // A release counts only after a press that began inside the box.
  if (action == SEV_MOUSE::kUp && pressed_) {
    pressed_ = false;
    Toggle();
    Invalidate();
  }
}

// Serves releases that arrive outside RoutePointerEvent. Subtracting the box position gives local
// coordinates: x = 55 on a box at 40 tests as 15.
void DropDown::OnPointerUp(int x, int y) {
  SkinContainer::OnPointerUp(x, y);
  // A release that came through the drop-down's own routing has toggled already.
  if (routing_) return;
  // Routed by the parent: parent coordinates, or -1 when released elsewhere.
  if (x >= 0 && y >= 0 && GetLocalRect().Contains(x - GetX(), y - GetY())) {
    Toggle();
  } else {
    Close();
  }
  Invalidate();
}

// Closing hands the focus back to the box, so it happens while the box is still enabled.
void DropDown::Disable(bool redraw) {
  Close();
  SkinContainer::Disable(redraw);
}

// The entry element is built differently with and without focus, so it is checked again after the
// base class has handled the change.
void DropDown::OnFocusGained(SkinElement* previous, int reason, bool wasActive) {
  SkinContainer::OnFocusGained(previous, reason, wasActive);
  UpdateDisplay();
}

void DropDown::OnFocusLost(SkinElement* next, int reason, bool wasActive) {
  SkinContainer::OnFocusLost(next, reason, wasActive);
  UpdateDisplay();
}

void DropDown::OnUserEvent(SEV_USER* event) {
  SkinContainer::OnUserEvent(event);
  UpdateDisplay();
}
