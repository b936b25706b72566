/*
 * Shows the stored favourites or recent destinations for renaming and removal. Loading a form
 * opens its store and attaches the list to it; selections are passed to the unit, whose actions
 * call RemoveSelected, and that leaves the actual deletion to DeleteAt of the subclass. Unloading
 * closes the store and drops the list pointer, so list_ is null outside that span.
 */
#include "destination/favourites/MaintenanceListScreens.h"

#include "destination/favourites/FavouriteEntry.h"
#include "destination/favourites/ListMaintenance.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "destination/stores/SavedDestinationsDatabase.h"
#include "foundation/String.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"
#include "skin/VirtualDataTextListBox.h"

MaintenanceListScreen::MaintenanceListScreen(std::unique_ptr<DestinationRecordDatabase> store, StoreListKind kind,
                                             ListMaintenance& unit)
    : StoreListScreen(std::move(store), kind), unit_(unit) {}

void MaintenanceListScreen::ShowList(int selection) {
  // The store has to be open before the list asks this provider for entries.
  OpenStore();
  unit_.SetSelectedEntry(0);
  if (list_ == nullptr) return;
  // The form's messages go to the unit; the list's selections come here as well.
  list_->AddHandler(this);
  list_->SetDataProvider(this);
  list_->ScrollTo(0);
  list_->Select(selection, false);
  list_->Reload(true);
}

bool MaintenanceListScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element != nullptr && message != nullptr && message->type == SkinMessage::kSelection &&
      element->GetId() == kListId && list_ != nullptr) {
    // The result stays false, so the message is not claimed and the unit's own handling still sees
    // it.
    unit_.SetSelectedEntry(list_->GetSelectedIndex());
  }
  return false;
}

void MaintenanceListScreen::RemoveSelected(int index) {
  // Removing the last entry would leave the selection past the end, so it moves up first: with 5
  // entries and index 4, entry 3 is selected. A sole entry at index 0 has nothing above it.
  if (list_ != nullptr && index == GetEntryCount() - 1 && index != 0) list_->Select(index - 1, false);
  DeleteAt(index);
  ReloadList(true);
  if (list_ != nullptr) unit_.SetSelectedEntry(list_->GetSelectedIndex());
}

// ---- Favourites.

FavouriteEditListScreen::FavouriteEditListScreen(ListMaintenance& unit, FavouriteEntry& entry)
    : MaintenanceListScreen(std::make_unique<SavedDestinationsDatabase>(unit.GetCountryAliasTable()),
                            StoreListKind::kStored, unit),
      entry_(entry) {}

void FavouriteEditListScreen::OnLoad() {
  StoreListScreen::OnLoad();
  ShowList(entry_.GetListSelection());
}

void FavouriteEditListScreen::OnUnload() {
  if (list_ != nullptr) {
    // The entry keeps the selected favourite for the screen that follows. It is read before
    // CloseStore, since the record comes from the store.
    LoadSelected();
    entry_.SetListSelection(list_->GetSelectedIndex());
  }
  CloseStore();
  list_ = nullptr;
  StoreListScreen::OnUnload();
}

void FavouriteEditListScreen::LoadSelected() {
  DestinationRecord record;
  if (list_ == nullptr || !ReadAt(list_->GetSelectedIndex(), record)) return;
  entry_.LoadFavourite(record);
}

void FavouriteEditListScreen::DeleteAt(int index) {
  DestinationRecord record;
  if (!ReadAt(index, record)) return;
  // Favourites are deleted by name, so the index is first turned into the record's name. An
  // unreadable index deletes nothing.
  String name;
  name.AssignNarrow(record.GetName());
  static_cast<SavedDestinationsDatabase&>(GetStore()).DeleteByName(name);
}

// ---- Recent destinations.

RemoveRecentListScreen::RemoveRecentListScreen(ListMaintenance& unit)
    : MaintenanceListScreen(std::make_unique<RecentDestinationsDatabase>(unit.GetCountryAliasTable()),
                            StoreListKind::kRecent, unit) {}

void RemoveRecentListScreen::OnLoad() {
  StoreListScreen::OnLoad();
  ShowList(0);
}

void RemoveRecentListScreen::OnUnload() {
  CloseStore();
  list_ = nullptr;
  StoreListScreen::OnUnload();
}

void RemoveRecentListScreen::DeleteAt(int index) {
  // Recent destinations are deleted by position, without reading the record first.
  if (GetStore().IsOpen()) static_cast<RecentDestinationsDatabase&>(GetStore()).DeleteAt(index);
}
