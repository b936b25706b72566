// The base of the screens that list a destination store (the recent and the stored destinations,
// and the maintenance lists over the same stores): the store, opened while the screen is shown,
// feeds the list element 66 page by page, one address line per record. User-interface thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/screen/ScreenForm.h"
#include "skin/ListDataProvider.h"
#include "skin/SkinMessageHandler.h"

class DestinationRecord;
class DestinationRecordDatabase;
class SkinElement;
class VirtualDataTextListBox;

// Where a list's entries come from: the favourites mark an entry received from the online service
// (geocode type 2) in their line; the recent destinations and the contacts do not.
enum class StoreListKind { kRecent, kStored, kContacts };

// The line of a list entry: the record through the form's address template; empty when the
// template fails.
std::string StoreListItemText(SkinElement* root, const DestinationRecord& record, StoreListKind kind);

class StoreListScreen : public ScreenForm, public ListDataProvider, public SkinMessageHandler {
 public:
  static constexpr int kListId = 66;
  // The longest line of an entry, terminator included.
  static constexpr int kItemBytes = 256;

  ~StoreListScreen() override;

  int GetEntries(int first, int count, std::vector<std::string>& texts) override;
  // The number of records the store held when it was opened last (0 when it did not open).
  int GetEntryCount() override;
  bool GetEntryText(int index, std::string& text) override;

  // Reads the record at the index of the open store.
  bool ReadAt(int index, DestinationRecord& record);
  VirtualDataTextListBox* GetList() const { return list_; }
  DestinationRecordDatabase& GetStore() { return *store_; }

 protected:
  StoreListScreen(std::unique_ptr<DestinationRecordDatabase> store, StoreListKind kind);
  // Opens the store and finds the list.
  void OpenStore();
  void CloseStore();
  // The list's rows again, from the store's current count.
  void ReloadList(bool keepPosition);
  // Element by name or id anywhere in the form; null when the form has none.
  SkinElement* FindNamed(const char* name);
  SkinElement* FindId(int id);

  std::unique_ptr<DestinationRecordDatabase> store_;
  StoreListKind kind_;
  VirtualDataTextListBox* list_ = nullptr;
};
