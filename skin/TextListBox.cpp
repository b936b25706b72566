/*
 * Holds all rows as strings in store_ and keeps the base list's selected_ and firstVisible_ in
 * step as rows come and go. The methods that change rows adjust the selection and then call
 * Relayout; the navigation methods move firstVisible_, mostly through ScrollTo. Select and
 * SetEntryText announce a selection through Confirm, which tells the owner first and then sends
 * the selection message.
 */
#include "skin/TextListBox.h"

#include <algorithm>

#include "skin/PopupListInterface.h"
#include "skin/SkinMessage.h"

TextListBox::TextListBox(SkinNode* node) : MultiColumnListBox(node) {
  kind_ = kKind;
  listKind_ = kListKind;
}

int TextListBox::UpdateEntryCount() {
  count_ = static_cast<int>(store_.size());
  // With singlePage_ the page is as long as the list, which is why ScrollTo refuses to move such a
  // list.
  if (singlePage_) rowsPerPage_ = count_;
  return count_;
}

bool TextListBox::ScrollTo(int first) {
  if (singlePage_ || first == firstVisible_ || first < 0 || first >= count_) return false;
  // Keeps the last page full: with 10 rows and 4 per page, a request for row 8 gives 6. A list
  // shorter than a page gives 0.
  firstVisible_ = std::min(first, std::max(count_ - rowsPerPage_, 0));
  if (rowsPerPage_ != 0) {
    if (!ScrollIntoView()) Invalidate();
    RunPageModel(count_, rowsPerPage_, true);
  }
  return true;
}

bool TextListBox::PageDown() {
  if (currentPage_ >= pageCount_) return false;
  ++currentPage_;
  // Moves by a page without ScrollTo, so currentPage_ is counted by hand. 10 rows at 4 per page
  // start at 0, 4, then 6.
  firstVisible_ = std::min(firstVisible_ + rowsPerPage_, std::max(count_ - rowsPerPage_, 0));
  return true;
}

bool TextListBox::PageUp() {
  if (currentPage_ <= 1) return false;
  --currentPage_;
  firstVisible_ -= rowsPerPage_;
  // Going back from a clamped last page can pass the top: 6, 2, then -2, which becomes 0 before
  // the page model runs again.
  if (firstVisible_ < 0) {
    firstVisible_ = 0;
    RunPageModel(count_, rowsPerPage_, true);
  }
  return true;
}

bool TextListBox::ShowSelectionPage() {
  // Without a row per page there is no page to go to.
  if (rowsPerPage_ <= 0 || selected_ < 0) return false;
  if (selected_ >= firstVisible_ && selected_ < firstVisible_ + rowsPerPage_) return false;
  // Integer division finds the page start: row 9 at 4 per page gives 8, which ScrollTo may still
  // clamp.
  return ScrollTo(selected_ / rowsPerPage_ * rowsPerPage_);
}

void TextListBox::Confirm() {
  const std::string text = GetSelectedText();
  ConfirmToOwner(text.c_str());
  SkinMessage message(kSelectionMessage);
  SendMessage(&message);
}

bool TextListBox::Select(int index, bool makeFirst) {
  if (!selectionEnabled_ || index < 0 || index >= static_cast<int>(store_.size())) return false;
  selected_ = index;
  // ScrollTo also returns false when index is already the first row; ScrollIntoView is then called
  // below instead.
  const bool scrolled = makeFirst ? ScrollTo(index) : ShowSelectionPage();
  if (!scrolled) ScrollIntoView();
  Confirm();
  Invalidate();
  return true;
}

std::string TextListBox::GetSelectedText() {
  return selected_ >= 0 && selected_ < static_cast<int>(store_.size()) ? store_[selected_] : std::string();
}

void TextListBox::Reload(bool keepPosition) {
  UpdateEntryCount();
  // The position survives only if both indexes still fit the new count. An empty list fails this
  // test, so its selection becomes -1.
  if (!keepPosition || firstVisible_ >= count_ || selected_ >= count_) {
    firstVisible_ = 0;
    selected_ = count_ > 0 ? 0 : -1;
  }
  if (!Relayout(true)) Invalidate();
  ShowSelectionPage();
  // Only the owner is told here; unlike Confirm, a reload sends no selection message.
  if (selected_ >= 0) ConfirmToOwner(GetSelectedText().c_str());
}

void TextListBox::SetEntries(const std::vector<std::string>& texts, bool redraw) {
  store_ = texts;
  firstVisible_ = 0;
  selected_ = store_.empty() ? -1 : 0;
  const bool changed = Relayout(redraw);
  if (redraw && !changed) Invalidate();
}

void TextListBox::AddEntry(const char* text, bool redraw) {
  const bool wasEmpty = store_.empty();
  store_.emplace_back(text ? text : "");
  if (wasEmpty) selected_ = 0;
  Relayout(redraw);
}

bool TextListBox::SetEntryText(int index, const char* text, bool redraw) {
  if (index < 0 || index >= static_cast<int>(store_.size())) return false;
  store_[index] = text ? text : "";
  // Confirms again so that the owner receives the selected row's new text.
  if (index == selected_) Confirm();
  Relayout(redraw);
  return true;
}

bool TextListBox::InsertEntry(int index, const char* text, bool redraw) {
  // An index equal to the size is valid and appends the row.
  if (index < 0 || index > static_cast<int>(store_.size())) return false;
  // The selection stays with its row: a row inserted at or above it moves it down.
  if (store_.empty()) {
    selected_ = 0;
  } else if (selected_ >= 0 && index <= selected_) {
    ++selected_;
  }
  store_.insert(store_.begin() + index, text ? text : "");
  Relayout(redraw);
  return true;
}

bool TextListBox::RemoveEntry(int index, bool redraw) {
  if (index < 0 || index >= static_cast<int>(store_.size())) return false;
  if (index == selected_) {
    if (store_.size() == 1) selected_ = -1;
    if (popupOwner_) popupOwner_->OnSelectionChanged(selected_, false, "");
    SkinMessage message(kSelectionMessage);
    SendMessage(&message);
  } else if (index < selected_) {
    // Keeps the same row selected: with row 5 selected, removing row 2 makes it row 4.
    --selected_;
  }
  store_.erase(store_.begin() + index);
  Relayout(redraw);
  return true;
}
