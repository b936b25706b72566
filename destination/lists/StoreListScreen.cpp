/*
 * Turns the records of a store into list lines on demand. The list asks through the provider
 * methods, which place the store's cursor, read records and format each one with the address
 * template. The store is open only between OpenStore and CloseStore; outside that span the
 * provider methods report no entries.
 */
#include "destination/lists/StoreListScreen.h"

#include "destination/screens/AddressArguments.h"
#include "destination/stores/DestinationRecordDatabase.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinContainer.h"
#include "skin/VirtualDataTextListBox.h"

namespace {

constexpr const char* kListTemplate =
    "%7;(%7&(1|2|3|4|5|6);,.)%1;(%2&1;/)%2;(%(1|2)&(3|4|5|6);-)%3;(%3&(4|5|6); )%4;(%4&5;/)%5;"
    "(%(4|5)&6;, )%6;";
constexpr int kStreetLineLimit = 50;
constexpr std::int32_t kReceivedFavourite = 2;

}  // namespace

std::string StoreListItemText(SkinElement* root, const DestinationRecord& record, StoreListKind kind) {
  AddressArguments::Options options;
  options.streetLineLimit = kStreetLineLimit;
  AddressArguments arguments(record, options);
  arguments.Set(1, nullptr);
  arguments.Set(8, nullptr);
  arguments.Set(9, nullptr);
  // A stored entry with geocode type 2 gets "0#" here; the same record in the recent list gets
  // null and so no mark.
  arguments.Set(11, kind == StoreListKind::kStored && record.geocodeType == kReceivedFavourite ? "0#" : nullptr);
  char text[StoreListScreen::kItemBytes] = {};
  if (!FormatAddress(root, record, arguments, kListTemplate, text, sizeof text)) return std::string();
  return text;
}

StoreListScreen::StoreListScreen(std::unique_ptr<DestinationRecordDatabase> store, StoreListKind kind)
    : store_(std::move(store)), kind_(kind) {}

// Defined here because the header only declares the database class, and deleting the owned store
// needs its full type.
StoreListScreen::~StoreListScreen() = default;

void StoreListScreen::OpenStore() {
  // The result can be ignored, since each reading method asks IsOpen itself and a store that
  // failed to open shows as an empty list.
  store_->Open();
  list_ = dynamic_cast<VirtualDataTextListBox*>(FindId(kListId));
}

void StoreListScreen::CloseStore() { store_->Close(); }

SkinElement* StoreListScreen::FindNamed(const char* name) {
  auto* root = dynamic_cast<SkinContainer*>(GetRootContainer());
  return root != nullptr ? root->FindChildByName(name) : nullptr;
}

SkinElement* StoreListScreen::FindId(int id) {
  auto* root = dynamic_cast<SkinContainer*>(GetRootContainer());
  return root != nullptr ? root->FindChildById(id) : nullptr;
}

void StoreListScreen::ReloadList(bool keepPosition) {
  if (list_ != nullptr) list_->Reload(keepPosition);
}

bool StoreListScreen::ReadAt(int index, DestinationRecord& record) {
  return store_->IsOpen() && store_->SetCursor(index) && store_->ReadNext(record);
}

// The result counts the records read, not the lines added: if one of 10 records yields no text, 10
// is returned with 9 texts. Fewer than count come back when the store ends first.
int StoreListScreen::GetEntries(int first, int count, std::vector<std::string>& texts) {
  if (!store_->IsOpen() || !store_->SetCursor(first)) return 0;
  SkinElement* root = GetRootContainer();
  int read = 0;
  DestinationRecord record;
  while (read < count && store_->ReadNext(record)) {
    ++read;
    std::string text = StoreListItemText(root, record, kind_);
    if (!text.empty()) texts.push_back(std::move(text));
  }
  return read;
}

int StoreListScreen::GetEntryCount() { return store_->IsOpen() ? store_->GetOpenRecordCount() : 0; }

// Moves the store's cursor, which does not disturb GetEntries because that places it anew on each
// call. The text is left untouched when the record cannot be read.
bool StoreListScreen::GetEntryText(int index, std::string& text) {
  DestinationRecord record;
  if (!ReadAt(index, record)) return false;
  text = StoreListItemText(GetRootContainer(), record, kind_);
  return !text.empty();
}
