/*
 * Supplies the entries that the base list box shows, from its own store or from a data provider,
 * which takes precedence while it is set. Changes to the store end in Refreshed, which updates the
 * status element and then the layout. Stored entries are kept while a provider is in use.
 */
#include "skin/ListBox.h"

#include <cstdlib>
#include <string>

#include "skin/ListDataProvider.h"
#include "skin/ListEntry.h"
#include "skin/SkinNode.h"

ListBox::ListBox(SkinNode* node) : ListBoxBase(node) {
  kind_ = kKind;
  const char* status = node ? node->GetProperty("statuselementid") : nullptr;
  if (status && *status) statusElementId_ = std::atoi(status);
}

ListBox::~ListBox() = default;

// With a provider, each call makes a new entry that the list doesn't keep, marked temporary.
// Otherwise the pointer belongs to the list and is invalid after Clear.
ListEntry* ListBox::GetEntry(int index) {
  if (provider_) {
    std::string text;
    if (!provider_->GetEntryText(index, text)) return nullptr;
    auto* entry = new ListEntry();
    entry->text = std::move(text);
    entry->temporary = true;
    return entry;
  }
  if (index < 0 || index >= static_cast<int>(stored_.size())) return nullptr;
  return stored_[index].get();
}

int ListBox::GetEntryCount() {
  if (provider_) {
    const int count = provider_->GetEntryCount();
    // A negative count from the provider is taken as an empty list.
    return count < 0 ? 0 : count;
  }
  return static_cast<int>(stored_.size());
}

void ListBox::OnFirstVisibleChanged(int, int first) {
  if (provider_) provider_->OnFirstVisibleChanged(first);
}

void ListBox::UpdateStatusElement() {
  if (statusElementId_ < 0 || !parent_ || !parent_->IsContainer()) return;
  SkinElement* status = static_cast<SkinContainer*>(parent_)->FindChildById(statusElementId_);
  // Without the check for this, a list naming its own id would show or hide itself.
  if (!status || status == this) return;
  // A hidden list hides its status element too, even when empty.
  if (GetEntryCount() == 0 && visible_) {
    status->Show(true);
  } else {
    status->Hide(true);
  }
}

void ListBox::Refresh() {
  UpdateStatusElement();
  RefreshLayout(true);
}

void ListBox::Refreshed(bool redraw) {
  if (redraw) {
    Refresh();
  } else {
    UpdateStatusElement();
    RefreshLayout(false);
  }
}

void ListBox::AddEntry(const char* text, bool redraw) { AddEntry(text, -1, nullptr, -1, redraw, 0); }

void ListBox::AddEntry(const char* text, int state, const char* selectedText, int selectedState, bool redraw,
                       std::intptr_t userData) {
  auto entry = std::make_unique<ListEntry>();
  if (text) entry->text = text;
  if (selectedText) entry->selectedText = selectedText;
  entry->state = state;
  entry->selectedState = selectedState;
  entry->userData = userData;
  stored_.push_back(std::move(entry));
  Refreshed(redraw);
}

void ListBox::Clear(bool redraw) {
  stored_.clear();
  Refreshed(redraw);
}

// Lays nothing out; call Refresh to show the new entries. Null returns to the stored ones, and the
// provider must stay alive while set.
void ListBox::SetDataProvider(ListDataProvider* provider) { provider_ = provider; }

int ListBox::Create() {
  UpdateStatusElement();
  return ListBoxBase::Create();
}
