// The lists of the list maintenance unit: the favourites, for removing and renaming them, and the
// recent destinations, for removing them. Each opens its store while shown and tells the unit
// which entry is selected. User-interface thread.
#pragma once

#include "destination/lists/StoreListScreen.h"

class FavouriteEntry;
class ListMaintenance;

class MaintenanceListScreen : public StoreListScreen {
 public:
  // A selection of the list becomes the unit's selected entry.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // Removes the entry at the index, the selection first moved to the entry before when the
  // index is the last of several; the list then shows what the store holds.
  void RemoveSelected(int index);

 protected:
  MaintenanceListScreen(std::unique_ptr<DestinationRecordDatabase> store, StoreListKind kind, ListMaintenance& unit);
  // Opens the store and shows the list from its first entry with that selection.
  void ShowList(int selection);
  virtual void DeleteAt(int index) = 0;

  ListMaintenance& unit_;
};

// Areas "RemoveFavorite" and "RenameFavorite".
class FavouriteEditListScreen : public MaintenanceListScreen {
 public:
  FavouriteEditListScreen(ListMaintenance& unit, FavouriteEntry& entry);
  void OnLoad() override;
  // Loads the selected favourite into the entry and remembers the selection.
  void OnUnload() override;
  bool ReadEntryAt(int index, DestinationRecord& record) { return ReadAt(index, record); }
  void LoadSelected();

 protected:
  void DeleteAt(int index) override;

 private:
  FavouriteEntry& entry_;
};

// Area "RemoveRecent".
class RemoveRecentListScreen : public MaintenanceListScreen {
 public:
  explicit RemoveRecentListScreen(ListMaintenance& unit);
  void OnLoad() override;
  void OnUnload() override;

 protected:
  void DeleteAt(int index) override;
};
