/*
 * Shows a list of which only one page of texts is held, fetched from a provider that this class
 * does not own. selected_ and firstVisible_ count from the start of the whole list, while store_
 * starts at firstVisible_. Paging and selecting go through ScrollTo, which clamps the position,
 * fetches the page and then informs the provider. The selected text is kept apart in
 * selectedText_, since its row may lie outside the page.
 */
#include "skin/VirtualDataTextListBox.h"

#include <algorithm>
#include <vector>

#include "skin/ListDataProvider.h"
#include "skin/PopupListInterface.h"
#include "skin/SkinMessage.h"

VirtualDataTextListBox::VirtualDataTextListBox(SkinNode* node) : MultiColumnListBox(node) {
  kind_ = kKind;
  listKind_ = kListKind;
}

// A negative count from the provider is treated as 0, as is a missing provider.
void VirtualDataTextListBox::RefreshCount() { count_ = provider_ ? std::max(provider_->GetEntryCount(), 0) : 0; }

int VirtualDataTextListBox::UpdateEntryCount() {
  if (provider_) {
    RefreshCount();
  } else {
    count_ = 0;
  }
  if (singlePage_) rowsPerPage_ = count_;
  return count_;
}

bool VirtualDataTextListBox::FetchPage(int first) {
  // Without rows or a provider, the held page and the selection stay as they are.
  if (rowsPerPage_ <= 0 || !provider_) return false;
  store_.clear();
  std::vector<std::string> texts;
  // The last page may be short: at row 8 of 10 with 4 per page, 2 rows are requested.
  const int n = provider_->GetEntries(first, std::min(rowsPerPage_, count_ - first), texts);
  if (n > 0) {
    // The provider's count limits the texts: surplus strings are cut, but a shorter vector is not
    // padded.
    texts.resize(std::min<std::size_t>(texts.size(), static_cast<std::size_t>(n)));
    store_ = std::move(texts);
    if (selected_ == -1) selected_ = 0;
    Invalidate();
    return true;
  }
  // A fetch that brings no rows leaves store_ empty and also clears the selection.
  selected_ = -1;
  Invalidate();
  return false;
}

bool VirtualDataTextListBox::RefetchPage() { return FetchPage(firstVisible_); }

bool VirtualDataTextListBox::ScrollTo(int first) {
  if (singlePage_ || first < 0 || first >= count_) return false;
  // Already being there counts as success and costs no fetch.
  if (first == firstVisible_) return true;
  firstVisible_ = std::min(first, std::max(count_ - rowsPerPage_, 0));
  const bool fetched = FetchPage(firstVisible_);
  // The provider is told of the new position even when the fetch failed.
  if (provider_) provider_->OnFirstVisibleChanged(firstVisible_);
  ScrollIntoView();
  RunPageModel(count_, rowsPerPage_, true);
  return fetched;
}

bool VirtualDataTextListBox::PageDown() {
  if (currentPage_ >= pageCount_) return false;
  // ScrollTo does the clamping: with 10 rows at 4 per page, going down from 4 asks for 8 and lands
  // on 6.
  return ScrollTo(firstVisible_ + rowsPerPage_);
}

bool VirtualDataTextListBox::PageUp() {
  if (currentPage_ <= 1) return false;
  return ScrollTo(std::max(firstVisible_ - rowsPerPage_, 0));
}

int VirtualDataTextListBox::GetSelected() {
  // Gives a position within the page: row 13 on a page starting at 10 is 3. A row off the page
  // gives -1.
  const int onPage = selected_ - firstVisible_;
  return onPage >= 0 && onPage < rowsPerPage_ ? onPage : -1;
}

void VirtualDataTextListBox::UpdateSelectedText(bool makeFirst) {
  const int onPage = GetSelected();
  // Uses the held page if it contains the row; otherwise the provider is asked for that single
  // row.
  if (selected_ >= 0 && onPage >= 0 && onPage < static_cast<int>(store_.size())) {
    selectedText_ = store_[onPage];
  } else if (selected_ >= 0 && provider_) {
    std::vector<std::string> one;
    selectedText_ = provider_->GetEntries(selected_, 1, one) > 0 && !one.empty() ? one[0] : std::string();
  } else {
    selectedText_.clear();
  }
  if (selected_ < 0) return;
  if (makeFirst) {
    ScrollTo(selected_);
  } else if (rowsPerPage_ > 0 && (selected_ < firstVisible_ || selected_ >= firstVisible_ + rowsPerPage_)) {
    ScrollTo(selected_ / rowsPerPage_ * rowsPerPage_);
  }
}

bool VirtualDataTextListBox::Select(int index, bool makeFirst) {
  // Checked against count_ because store_ covers no more than a page.
  if (!selectionEnabled_ || index < 0 || index >= count_) return false;
  selected_ = index;
  UpdateSelectedText(makeFirst);
  ConfirmToOwner(selectedText_.c_str());
  SkinMessage message(kSelectionMessage);
  SendMessage(&message);
  Invalidate();
  return true;
}

void VirtualDataTextListBox::Reload(bool keepPosition) {
  RefreshCount();
  if (!keepPosition || firstVisible_ >= count_ || selected_ >= count_) {
    firstVisible_ = 0;
    selected_ = count_ > 0 ? 0 : -1;
  }
  Relayout(true);
  // The page first: the selected text then comes from it without asking the provider again.
  FetchPage(firstVisible_);
  UpdateSelectedText(false);
  ConfirmToOwner(selectedText_.c_str());
}

void VirtualDataTextListBox::SetDataProvider(ListDataProvider* provider) {
  provider_ = provider;
  if (loaded_) {
    Reload(false);
  } else {
    // Before loading only the count is taken; Create fetches the first page.
    RefreshCount();
  }
}

int VirtualDataTextListBox::Create() {
  const int result = MultiColumnListBox::Create();
  if (result == kCreated) FetchPage(firstVisible_);
  return result;
}
