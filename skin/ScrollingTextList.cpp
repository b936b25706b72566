/*
 * Keeps a list's rows divided into pages and its column of scroll-bar parts in step with them.
 * Create finds the named buttons and binds them, OnLoaded places the automatic parts, and both do
 * this work once; after that Relayout is the centre, reached on loading, moving, height changes
 * and enabling. It asks the derived list for counts and sizes, sets the height, and lets
 * RunPageModel work out the pages and show or hide the parts. A filler's OwnerAllows reads
 * barsShown_, so that flag changes before the parts are shown or hidden.
 */
#include "skin/ScrollingTextList.h"

#include <algorithm>

#include "foundation/SkinApplication.h"
#include "foundation/TextFunctions.h"
#include "skin/KeyNames.h"
#include "skin/ListBoxButton.h"
#include "skin/ScrollBarFiller.h"
#include "skin/SkinContainer.h"
#include "skin/SkinFrame.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"

namespace {

bool Is(const char* value, const char* keyword) { return value && CompareTextsNoCase(value, keyword) == 0; }

int KeyOf(const char* name) { return name ? KeyNameToCode(name) : 0; }

}  // namespace

ScrollingTextList::ScrollingTextList(SkinNode* node, int baseInset) : SkinElement(node), baseInset_(baseInset) {
  heightOffset_ = HasProperty("heightoffset") ? GetIntProperty("heightoffset", 0) : borderWidth_;
  const char* height = GetProperty("heightcalculation");
  if (Is(height, "automatic") || Is(height, "singlepage")) automaticHeight_ = true;
  if (Is(height, "singlepage")) singlePage_ = true;
  widthIncludesBar_ = Is(GetProperty("widthcalculation"), "addscrollbarwidth");
  hasLeftInset_ = HasProperty("distfromleft");
  hasRightInset_ = HasProperty("distfromright");
  leftInset_ = GetIntProperty("distfromleft", 0);
  rightInset_ = GetIntProperty("distfromright", 0);
  if (const char* up = GetProperty("upbutton")) upButtonName_ = up;
  if (const char* down = GetProperty("downbutton")) downButtonName_ = down;
  upKey_ = KeyOf(GetProperty("kup"));
  downKey_ = KeyOf(GetProperty("kdown"));
  focusNextKey_ = KeyOf(GetProperty("kfocusnext"));
  upHotKey_ = KeyOf(GetProperty("hkup"));
  downHotKey_ = KeyOf(GetProperty("hkdown"));
  alwaysConsume_ = HasProperty("alwaysconsumekhk");
  // Kept because later layouts overwrite the real size: Relayout compares the height of the rows
  // with this one, and the width switches between its initial value and that value plus the bar
  // column.
  initialHeight_ = GetHeight();
  initialWidth_ = GetWidth();
}

ScrollingTextList::~ScrollingTextList() {
  // Runs over all bound parts, not just the two named buttons and the current filler, since each
  // holds a pointer to this list.
  for (ListBoxButton* button : boundButtons_) button->ForgetOwner();
  for (ScrollBarFiller* filler : boundFillers_) filler->ForgetOwner();
}

void ScrollingTextList::SetFiller(ScrollBarFiller* filler) {
  filler_ = filler;
  if (filler != nullptr && std::find(boundFillers_.begin(), boundFillers_.end(), filler) == boundFillers_.end()) {
    boundFillers_.push_back(filler);
  }
}

void ScrollingTextList::AttachButton(ListBoxButton* button) {
  if (button != nullptr && std::find(boundButtons_.begin(), boundButtons_.end(), button) == boundButtons_.end()) {
    boundButtons_.push_back(button);
  }
}

void ScrollingTextList::SendSelf(int type) {
  SkinMessage message(type);
  SendMessage(&message);
}

bool ScrollingTextList::IsAutomatic(SkinElement* part) const {
  if (auto* button = dynamic_cast<ListBoxButton*>(part)) return button->HasAutomaticCoordinates();
  return false;
}

void ScrollingTextList::ForgetPart(SkinElement* part) {
  if (part == upButton_) upButton_ = nullptr;
  if (part == downButton_) downButton_ = nullptr;
  if (filler_ && filler_->GetElement() == part) filler_ = nullptr;
  // Without the erasure the destructor would call ForgetOwner on a part that no longer exists.
  std::erase_if(boundButtons_, [part](ListBoxButton* button) { return static_cast<SkinElement*>(button) == part; });
  std::erase_if(boundFillers_, [part](ScrollBarFiller* filler) { return filler->GetElement() == part; });
}

int ScrollingTextList::Create() {
  const int result = SkinElement::Create();
  // A failed creation leaves createdOnce_ unset, so a later successful call still binds the parts.
  if (result != kCreated || createdOnce_) return result;
  createdOnce_ = true;
  // An automatic height shrinks the list down to one pixel when it has no rows.
  if (automaticHeight_) minHeight_ = 1;
  if (!hasLeftInset_) leftInset_ = baseInset_ + borderWidth_;
  if (!hasRightInset_) rightInset_ = baseInset_ + borderWidth_;
  if (parent_ && parent_->IsContainer()) {
    auto* container = static_cast<SkinContainer*>(parent_);
    int role = 1;
    for (SkinElement** slot : {&upButton_, &downButton_}) {
      // Role 1 is the up button and role 2 the down button; the number goes up even when a name
      // finds nothing, so the down button keeps role 2.
      const std::string& name = role == 1 ? upButtonName_ : downButtonName_;
      SkinElement* found = name.empty() ? nullptr : container->FindChildByName(name.c_str());
      if (auto* button = dynamic_cast<ListBoxButton*>(found)) {
        *slot = button;
        button->SetRole(role);
        button->BindOwner(this);
        AttachButton(button);
        button->Hide(false);
      }
      ++role;
    }
    if (upKey_ == 0 || downKey_ == 0) {
      // Key code 0 means none set, so each missing key is taken from the container on its own.
      if (upKey_ == 0) upKey_ = container->GetDefaultUpKey();
      if (downKey_ == 0) downKey_ = container->GetDefaultDownKey();
    }
  }
  return result;
}

bool ScrollingTextList::OnLoaded() {
  const bool result = SkinElement::OnLoaded();
  if (loadedOnce_) return result;
  loadedOnce_ = true;
  const SkinRect own = GetRect();
  if (upButton_ && IsAutomatic(upButton_)) {
    upButton_->Move(own.x2 + 1, own.y1);
    barColumnWidth_ = upButton_->GetWidth();
  }
  if (downButton_ && IsAutomatic(downButton_)) {
    downButton_->Move(own.x2 + 1, own.y2 - downButton_->GetHeight() + 1);
    barColumnWidth_ = std::max(barColumnWidth_, downButton_->GetWidth());
  }
  if (filler_ && filler_->HasAutomaticCoordinates()) {
    SkinElement* element = filler_->GetElement();
    const int width = element->GetWidth();
    // For a right edge of 99, an overlap of 2 and a width of 12 the filler spans 98 to 109, both
    // ends included.
    SkinRect rect{own.x2 + 1 - filler_->GetOverlap(), own.x2 - filler_->GetOverlap() + width, own.y1, own.y2};
    if (upButton_) rect.y1 = upButton_->GetBottom() + 1;
    if (downButton_) rect.y2 = downButton_->GetY() - 1;
    for (SkinElement* button : {upButton_, downButton_}) {
      if (button && !IsAutomatic(button)) {
        rect.x1 = button->GetX();
        rect.x2 = button->GetRight();
      }
    }
    filler_->SetRect(rect);
    barColumnWidth_ = std::max(barColumnWidth_, width);
  }
  // The parts were placed against the original right edge, so widening comes after them and lets
  // the list cover their column while they are hidden.
  if (widthIncludesBar_ && initialWidth_ + barColumnWidth_ > 1) SetWidth(initialWidth_ + barColumnWidth_);
  Relayout(true);
  return result;
}

void ScrollingTextList::PlaceBottomParts() {
  const SkinRect own = GetRect();
  if (downButton_ && IsAutomatic(downButton_)) downButton_->Move(downButton_->GetX(), own.y2 - downButton_->GetHeight() + 1);
  if (filler_ && filler_->HasAutomaticCoordinates()) {
    filler_->SetBottom(downButton_ ? downButton_->GetY() - 1 : own.y2);
  }
}

void ScrollingTextList::RunPageModel(int count, int rowsPerPage, bool redraw) {
  if (singlePage_) {
    pageCount_ = 1;
    misaligned_ = false;
    currentPage_ = 1;
  } else if (rowsPerPage > 0) {
    int after = 0;
    // A first row equal to the count lies past the last row: with 8 rows, 4 to a page and first
    // row 8 it goes back to 4, which makes page 2 of 2.
    if (firstVisible_ == count && firstVisible_ != 0) {
      firstVisible_ -= rowsPerPage;
      if (firstVisible_ < 0) firstVisible_ = 0;
    } else {
      after = (count - firstVisible_ - 1) / rowsPerPage;
      if (after < 0) after = 0;
    }
    // Pages before and after the current one are rounded up separately. With 10 rows, 4 to a page,
    // first row 0 gives 0 before and 2 after, so 3 pages; first row 1 gives 1 before and 2 after,
    // so 4.
    const int before = firstVisible_ == 0 ? 0 : (firstVisible_ - 1) / rowsPerPage + 1;
    pageCount_ = before + after + 1;
    // True when the offset costs a page: 10 rows need 3 pages, but first row 1 makes 4 of them.
    misaligned_ = (count - 1) / rowsPerPage + 1 < pageCount_;
    // A partial page above counts as a whole one, so with 4 rows to a page first row 1 is on page
    // 2, and so is first row 4.
    currentPage_ = firstVisible_ % rowsPerPage == 0 ? firstVisible_ / rowsPerPage + 1 : firstVisible_ / rowsPerPage + 2;
  } else {
    return;
  }
  if (pageCount_ < 2) {
    HideScrollBars(redraw);
  } else {
    ShowScrollBars(redraw);
  }
}

void ScrollingTextList::ShowScrollBars(bool redraw) {
  if (!barsShown_) {
    barsShown_ = true;
    // An initial width of 100 with a column of 12 gives 100 here and 112 in HideScrollBars.
    if (widthIncludesBar_ && initialWidth_ > 0) SetWidth(initialWidth_);
    if (upButton_) upButton_->Show(redraw);
    if (downButton_) downButton_->Show(redraw);
    if (filler_) filler_->GetElement()->Show(redraw);
    if (!hasRightInset_) rightInset_ = borderWidth_;
    SendSelf(kBarsShown);
  } else {
    SendSelf(kBarsStillShown);
  }
  UpdateScrollBar(redraw);
}

void ScrollingTextList::HideScrollBars(bool redraw) {
  const bool wasShown = barsShown_;
  barsShown_ = false;
  if (upButton_) upButton_->Hide(redraw);
  if (downButton_) downButton_->Hide(redraw);
  if (filler_) filler_->GetElement()->Hide(redraw);
  if (!hasRightInset_) rightInset_ = baseInset_ + borderWidth_;
  if (widthIncludesBar_ && initialWidth_ + barColumnWidth_ > 1) SetWidth(initialWidth_ + barColumnWidth_);
  SendSelf(wasShown ? kBarsHidden : kBarsStillHidden);
}

void ScrollingTextList::UpdateScrollBar(bool redraw) {
  if (filler_) {
    filler_->Update(currentPage_, pageCount_, misaligned_, GetEntryCount(), GetVisibleCount(), firstVisible_, redraw,
                    false);
  }
}

bool ScrollingTextList::Relayout(bool redraw) {
  if (!loaded_) return false;
  const int count = UpdateEntryCount();
  const int rows = GetVisibleCount();
  const int rowHeight = GetEntryHeight();
  const int gap = GetEntryGap();
  if (count != 0 && rows != 0) {
    // A row's height takes in the gap after it, and the last gap is dropped: 5 rows of 20 with
    // offset 2 and gap 1 need 103.
    int full = count * rowHeight + 2 * heightOffset_ - gap;
    if (initialHeight_ < full) {
      if (automaticHeight_) {
        if (singlePage_) {
          initialHeight_ = full;
        } else {
          // Cut to whole rows: 4 visible rows of the same sizes give 83.
          full = rows * rowHeight + 2 * heightOffset_ - gap;
        }
      }
      if (full != GetHeight() || pageCount_ == 1) {
        SetHeight(full);
        PlaceBottomParts();
      }
      RunPageModel(count, rows, redraw);
    } else {
      if (automaticHeight_ && full != GetHeight()) SetHeight(full);
      currentPage_ = 1;
      firstVisible_ = 0;
      pageCount_ = 1;
      HideScrollBars(redraw);
    }
    Show(redraw);
  } else if (automaticHeight_ && GetHeight() > 1) {
    // An empty list with automatic height vanishes; the Show above brings it back once it has
    // rows.
    Hide(redraw);
    SetHeight(1);
    return true;
  } else {
    HideScrollBars(redraw);
  }
  if (redraw) Invalidate();
  return redraw;
}

bool ScrollingTextList::HandleMessage(SkinMessage* message) {
  if (!message) return false;
  if (message->type == SkinMessage::kKey) {
    auto* key = dynamic_cast<KeyMessage*>(message);
    // Tested before keysActive_, so this key moves the focus on its release even while the
    // scrolling keys are off.
    if (key && focusNextKey_ && key->key == focusNextKey_ && !key->down) {
      if (frame_) frame_->FocusNext(this);
      return true;
    }
  }
  if (!keysActive_) return SkinElement::HandleMessage(message);
  if (message->type == SkinMessage::kHotKey) {
    auto* hotKey = dynamic_cast<HotKeyMessage*>(message);
    if (hotKey && upHotKey_ && hotKey->key == upHotKey_) return ScrollUp(true) || alwaysConsume_;
    if (hotKey && downHotKey_ && hotKey->key == downHotKey_) return ScrollDown(true) || alwaysConsume_;
  } else if (message->type == SkinMessage::kKey) {
    auto* key = dynamic_cast<KeyMessage*>(message);
    const bool up = key && upKey_ && key->key == upKey_;
    const bool down = key && downKey_ && key->key == downKey_;
    if (up || down) {
      if (key->down) {
        lastKeyResult_ = up ? ScrollUp(true) : ScrollDown(true);
        return lastKeyResult_ || alwaysConsume_;
      }
      // The release scrolls nothing and repeats the answer of the last press.
      return lastKeyResult_ || alwaysConsume_;
    }
  }
  return SkinElement::HandleMessage(message);
}

void ScrollingTextList::OnMoved(const SkinRect& oldRect) {
  SkinElement::OnMoved(oldRect);
  Relayout(true);
}

void ScrollingTextList::OnResized(const SkinRect& oldRect) {
  SkinElement::OnResized(oldRect);
  // Width changes are left out: ShowScrollBars and HideScrollBars set the width during a layout
  // and could otherwise start another one from here.
  if (oldRect.Height() != GetHeight()) Relayout(true);
}

void ScrollingTextList::Disable(bool redraw) {
  if (enabled_) HideScrollBars(redraw);
  SkinElement::Disable(redraw);
}

void ScrollingTextList::Enable(bool redraw) {
  if (!enabled_) {
    enabled_ = true;  // the relayout may show the parts, which follow an enabled list
    Relayout(redraw);
    enabled_ = false;
  }
  SkinElement::Enable(redraw);
}

void ScrollingTextList::Hide(bool redraw) {
  if (visible_) {
    const bool shown = barsShown_;
    barsShown_ = false;  // the parts may hide now
    if (upButton_) upButton_->Hide(false);
    if (downButton_) downButton_->Hide(false);
    if (filler_) filler_->GetElement()->Hide(false);
    // Show reads this flag to know whether the parts come back with the list.
    barsShown_ = shown;
  }
  SkinElement::Hide(redraw);
}

void ScrollingTextList::Show(bool redraw) {
  if (!visible_ && barsShown_) {
    if (upButton_) upButton_->Show(false);
    if (downButton_) downButton_->Show(false);
    if (filler_) filler_->GetElement()->Show(false);
  }
  SkinElement::Show(redraw);
}
