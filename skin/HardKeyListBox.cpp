/*
 * Turns keys, hot keys and pointer events into moves of the selected row or of the visible page.
 * HandleMessage sends up and down to ScrollUp or ScrollDown, where the configured mode picks a
 * selection step, a row or a page; a successful change goes through Moved, which repaints and
 * updates the scroll bar. Execute is where a choice made by key or by tap ends: it confirms the
 * row through Select, then sends the list's action. Paging and row lookup come from the derived
 * list, and a popup owner, when set, hears of focus and width changes.
 */
#include "skin/HardKeyListBox.h"

#include <algorithm>
#include <string>

#include "foundation/TextFunctions.h"
#include "skin/KeyNames.h"
#include "skin/PopupListInterface.h"
#include "skin/ScrollBarFiller.h"
#include "skin/SkinButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinFrame.h"
#include "skin/SkinMessage.h"

namespace {

bool Is(const char* value, const char* keyword) { return value && CompareTextsNoCase(value, keyword) == 0; }

// "updown" is no key but a mode, so it yields 0 here; the constructor tests for it separately and
// sets selectOnUpDown_.
int KeyOf(const char* name) { return name && !Is(name, "updown") ? KeyNameToCode(name) : 0; }

}  // namespace

HardKeyListBox::HardKeyListBox(SkinNode* node, int baseInset) : ScrollingTextList(node, baseInset) {
  kind_ = kKind;
  const char* selection = GetProperty("selection");
  // Switches off both ways of selecting as well as the bar; with selectionOnKey_ false, key modes
  // 4 and 5 do nothing, while modes 2 and 3 still scroll.
  if (Is(selection, "disable")) {
    selectionEnabled_ = false;
    showSelectionBar_ = false;
    selectionOnTap_ = false;
    selectionOnKey_ = false;
  }
  selectKey_ = KeyOf(GetProperty("kselect"));
  hardKeyPushKey_ = KeyOf(GetProperty("khardkeypush"));
  selectHotKey_ = KeyOf(GetProperty("hkselect"));
  hardKeyPushHotKey_ = KeyOf(GetProperty("hkhardkeypush"));
  selectOnUpDown_ = HasProperty("selectonupdown") || Is(GetProperty("kselect"), "updown") ||
                    Is(GetProperty("hkselect"), "updown");
  action_ = SkinButton::ParseAction(GetProperty("action"));
  hardKeyAction_ = SkinButton::ParseAction(GetProperty("hardkeyaction"));
  placedByOwner_ = Is(GetProperty("coordinatecalculation"), "listboxowner");
  // The mere presence of this property turns the feature off, whatever its value; the same holds
  // for "selectiononkey".
  if (HasProperty("selectionontap")) selectionOnTap_ = false;
  if (HasProperty("selectiononkey")) selectionOnKey_ = false;
  circular_ = HasProperty("circularscroll");
  tapScrollMode_ = Is(GetProperty("tapscrollmode"), "row") ? 3 : 2;
  const char* keyMode = GetProperty("khkscrollmode");
  // A missing or unknown text gives 5, which ScrollDown and ScrollUp handle in their default
  // branch: the selection moves by one.
  keyScrollMode_ = Is(keyMode, "row") ? 3 : Is(keyMode, "page") ? 2 : Is(keyMode, "scrollpage") ? 4 : 5;
}

int HardKeyListBox::Create() {
  const int result = ScrollingTextList::Create();
  // The container's key fills in only where "kselect" gave no code, so a key named by the list
  // itself wins. "updown" also leaves 0 and therefore takes the container's key too.
  if (result == kCreated && selectKey_ == 0 && parent_ && parent_->IsContainer()) {
    selectKey_ = static_cast<SkinContainer*>(parent_)->GetDefaultSelectKey();
  }
  return result;
}

void HardKeyListBox::ConfirmToOwner(const char* text) {
  if (popupOwner_) popupOwner_->OnSelectionChanged(selected_, false, text ? text : "");
}

// Up and down pass false, so the popup owner gets no focus call while the user steps through rows;
// the select key and a tap pass true.
void HardKeyListBox::Execute(bool notifyOwner) {
  Select(selected_, false);
  if (notifyOwner && popupOwner_) popupOwner_->OnFocusMoved(nullptr, 0);
  SkinMessage message(SkinMessage::kTapAction, action_.TargetOrNull(), action_.ActionOrNull());
  SendMessage(&message);
}

void HardKeyListBox::HardKeyAction() {
  if (count_ == 0) return;
  SkinMessage message(kHardKeyActionMessage, hardKeyAction_.TargetOrNull(), hardKeyAction_.ActionOrNull());
  SendMessage(&message);
}

void HardKeyListBox::Moved() {
  Invalidate();
  UpdateScrollBar(true);
}

bool HardKeyListBox::ScrollDown(bool byKey) {
  bool moved = false;
  // Modes 2 to 4 need the scroll bars, since without them there is nothing to page. The default
  // mode works without bars, because the selection can move within a list that fits. The result
  // tells HandleMessage whether the key had an effect.
  if (byKey) {
    switch (keyScrollMode_) {
      case 2:
        moved = barsShown_ && PageDown();
        break;
      case 3:
        moved = barsShown_ && ScrollDownRow();
        break;
      case 4:
        moved = barsShown_ && selectionOnKey_ && SelectPageDown();
        break;
      default:
        moved = selectionOnKey_ && SelectNext();
        break;
    }
  } else if (barsShown_) {
    moved = tapScrollMode_ == 3 ? ScrollDownRow() : PageDown();
  }
  if (moved) Moved();
  return moved;
}

bool HardKeyListBox::ScrollUp(bool byKey) {
  bool moved = false;
  if (byKey) {
    switch (keyScrollMode_) {
      case 2:
        moved = barsShown_ && PageUp();
        break;
      case 3:
        moved = barsShown_ && ScrollUpRow();
        break;
      case 4:
        moved = barsShown_ && selectionOnKey_ && SelectPageUp();
        break;
      default:
        moved = selectionOnKey_ && SelectPrevious();
        break;
    }
  } else if (barsShown_) {
    moved = tapScrollMode_ == 3 ? ScrollUpRow() : PageUp();
  }
  if (moved) Moved();
  return moved;
}

bool HardKeyListBox::ScrollByPage(int direction) {
  const bool moved = direction == 0 ? PageUp() : PageDown();
  if (moved) Moved();
  return moved;
}

bool HardKeyListBox::ScrollByRow(int direction) {
  const bool moved = direction == 0 ? ScrollUpRow() : ScrollDownRow();
  if (moved) Moved();
  return moved;
}

// Steps the selection, then lets the page follow. With 10 entries, 4 per page and first row 0,
// going from 3 to 4 hits f + v and turns one page. A circular wrap from 9 to 0 with first row 6
// lands above the page and uses ScrollTo(0).
bool HardKeyListBox::SelectNext() {
  const int before = selected_;
  if (selected_ < count_ - 1) {
    ++selected_;
  } else if (circular_ && count_ > 0) {
    selected_ = 0;
  }
  // Catches the end of a list that is not circular, an empty list, and a circular list of one
  // entry that wraps onto itself.
  if (selected_ == before) return false;
  const int f = firstVisible_;
  const int v = rowsPerPage_;
  if (selected_ == f + v) {
    PageDown();
  } else if (selected_ > f + v || selected_ < f) {
    ScrollTo(selected_);
  }
  ScrollIntoView();
  return true;
}

// Mirror of SelectNext: one row above the page turns a page, while a wrap from 0 to the last entry
// falls beyond f + v and needs ScrollTo.
bool HardKeyListBox::SelectPrevious() {
  const int before = selected_;
  if (selected_ > 0) {
    --selected_;
  } else if (circular_ && count_ > 0) {
    selected_ = count_ - 1;
  }
  if (selected_ == before) return false;
  const int f = firstVisible_;
  const int v = rowsPerPage_;
  if (selected_ < f) {
    if (selected_ == f - 1) {
      PageUp();
    } else {
      ScrollTo(selected_);
    }
  } else if (selected_ >= f + v) {
    ScrollTo(selected_);
  }
  ScrollIntoView();
  return true;
}

// The page must turn first; if it can't, the selection stays put. The sum is capped at the last
// entry: with 10 entries, 4 per page and row 7 selected, 11 becomes 9.
bool HardKeyListBox::SelectPageDown() {
  if (!PageDown()) return false;
  selected_ = std::min(selected_ + rowsPerPage_, count_ - 1);
  return true;
}

bool HardKeyListBox::SelectPageUp() {
  if (!PageUp()) return false;
  selected_ = std::max(selected_ - rowsPerPage_, 0);
  return true;
}

// The first visible row may be asked to go as far as the last entry, not just to the start of the
// last full page.
bool HardKeyListBox::ScrollDownRow() { return firstVisible_ < count_ - 1 && ScrollTo(firstVisible_ + 1); }

bool HardKeyListBox::ScrollUpRow() { return firstVisible_ >= 1 && ScrollTo(firstVisible_ - 1); }

bool HardKeyListBox::HandleMessage(SkinMessage* message) {
  if (!message) return false;
  const bool c = alwaysConsume_;
  if (message->type == SkinMessage::kKey) {
    auto* key = dynamic_cast<KeyMessage*>(message);
    // Tested before keysActive_, so focus can move on even while the list ignores its other keys.
    // It acts on release only.
    if (key && focusNextKey_ && key->key == focusNextKey_ && !key->down) {
      if (frame_) frame_->FocusNext(this);
      return true;
    }
  }
  if (!keysActive_) return SkinElement::HandleMessage(message);
  if (message->type == SkinMessage::kHotKey) {
    auto* hotKey = dynamic_cast<HotKeyMessage*>(message);
    const int id = hotKey ? hotKey->key : 0;
    // Unconfigured hot keys are stored as 0, so an id of 0 has to leave here or it would match one
    // of them.
    if (id == 0) return SkinElement::HandleMessage(message);
    if (id == upHotKey_ || id == downHotKey_) {
      const bool moved = id == upHotKey_ ? ScrollUp(true) : ScrollDown(true);
      // A hot key is handled in one go, so the move and the confirmation happen together, and only
      // if something moved.
      if (moved && selectOnUpDown_) {
        Execute(false);
        return true;
      }
      return moved || c;
    }
    if (id == selectHotKey_) {
      Execute(true);
      return true;
    }
    if (id == hardKeyPushHotKey_) {
      HardKeyAction();
      return true;
    }
  } else if (message->type == SkinMessage::kKey) {
    auto* key = dynamic_cast<KeyMessage*>(message);
    const int code = key ? key->key : 0;
    if (code == 0) return SkinElement::HandleMessage(message);
    if (code == upKey_ || code == downKey_) {
      // The press moves and the release confirms. lastKeyResult_ carries the outcome of the press
      // over, so that both halves of one keystroke are reported as consumed or not in the same
      // way.
      if (key->down) {
        lastKeyResult_ = code == upKey_ ? ScrollUp(true) : ScrollDown(true);
        return lastKeyResult_ || c;
      }
      if (selectOnUpDown_) {
        Execute(false);
        return true;
      }
      return lastKeyResult_ || c;
    }
    if (code == selectKey_) {
      // The press is swallowed without effect, so that it doesn't reach the base class; the choice
      // is made on release.
      if (!key->down) Execute(true);
      return true;
    }
    if (code == hardKeyPushKey_) {
      HardKeyAction();
      return true;
    }
  }
  return SkinElement::HandleMessage(message);
}

void HardKeyListBox::OnPointerDown(int x, int y) {
  SkinElement::OnPointerDown(x, y);
  if (!selectionOnTap_) return;
  showSelectionBar_ = true;
  // A release elsewhere gives back the selection this press found, also when the press landed
  // between rows: what an earlier tap left here is stale.
  previousSelected_ = selected_;
  const int row = RowAt(x, y);
  if (row >= 0 && row < count_) {
    selected_ = row;
    Invalidate();
    Update();
  }
}

void HardKeyListBox::OnDoubleClick(int x, int y) { OnPointerDown(x, y); }

void HardKeyListBox::OnPointerUp(int x, int y) {
  SkinElement::OnPointerUp(x, y);
  if (!selectionOnTap_) return;
  // A release inside the list confirms the current selection, even between rows; one outside
  // restores the row from before the press.
  if (x >= 0 && y >= 0 && GetLocalRect().Contains(x, y) && !(x == -1 && y == -1)) {
    Execute(true);
    return;
  }
  if (previousSelected_ >= 0) selected_ = previousSelected_;
  previousSelected_ = -1;
  showSelectionBar_ = true;
  Invalidate();
  Update();
}

void HardKeyListBox::OnDragOver(int x, int y, SkinElement* under) {
  if (!selectionOnTap_) return;
  if (under == this) {
    const int row = RowAt(x, y);
    // Worked out before selected_ is assigned, because afterwards the row would no longer differ
    // and the repaint would be lost.
    const bool changed = (row >= 0 && row < count_ && row != selected_) || !showSelectionBar_;
    if (row >= 0 && row < count_ && row != selected_) selected_ = row;
    showSelectionBar_ = true;
    if (changed) Invalidate();
  } else if (showSelectionBar_) {
    // Dragging off the list hides only the bar; selected_ keeps its row until the pointer returns
    // or is released.
    showSelectionBar_ = false;
    Invalidate();
  }
}

void HardKeyListBox::OnFocusLost(SkinElement* next, int reason, bool wasActive) {
  ScrollingTextList::OnFocusLost(next, reason, wasActive);
  if (popupOwner_) popupOwner_->OnFocusMoved(next, reason);
}

void HardKeyListBox::OnButtonFocusLost(SkinElement* next, int reason) {
  if (popupOwner_) popupOwner_->OnFocusMoved(next, reason);
}

void HardKeyListBox::OnFillerFocusLost(SkinElement* next, int reason) {
  if (popupOwner_) popupOwner_->OnFocusMoved(next, reason);
}

SkinRect HardKeyListBox::ExtentWithParts() {
  SkinRect extent = GetRect();
  for (SkinElement* part : {upButton_, downButton_, filler_ ? filler_->GetElement() : nullptr}) {
    if (part) extent = extent.Union(part->GetRect());
  }
  return extent;
}

void HardKeyListBox::ShowScrollBars(bool redraw) {
  // The popup is widened before the bars appear, and only on the change from hidden to shown.
  if (!barsShown_ && popupOwner_) popupOwner_->SetPopupWidth(ExtentWithParts().Width());
  ScrollingTextList::ShowScrollBars(redraw);
}

void HardKeyListBox::HideScrollBars(bool redraw) {
  ScrollingTextList::HideScrollBars(redraw);
  if (!popupOwner_) return;
  const SkinRect extent = ExtentWithParts();
  // With a bar 16 wide at the right edge of a list 100 wide, the popup goes from 116 back to 100.
  // If a part reaches further left than the list, or the list's width includes the bar, the full
  // extent stays.
  popupOwner_->SetPopupWidth(extent.x1 == GetX() && !widthIncludesBar_ ? GetWidth() : extent.Width());
}
