#include "destination/favourites/FavouriteEntry.h"

#include "destination/stores/SavedDestinationsDatabase.h"
#include "foundation/String.h"
#include "foundation/TextFunctions.h"

namespace {

String Narrow(const std::string& text) {
  String value;
  value.AssignNarrow(text.c_str());
  return value;
}

}  // namespace

void FavouriteEntry::SetDestination(const DestinationRecord& record) {
  record_.CopyAssign(record);
  name_ = record.GetName();
  loadedFrom_.clear();
}

void FavouriteEntry::LoadFavourite(const DestinationRecord& record) {
  SetDestination(record);
  loadedFrom_ = record.GetName();
}

bool FavouriteEntry::Save() {
  if (saveInhibited_) return false;
  DeleteExisting();
  SavedDestinationsDatabase store(countries_);
  if (!store.Open()) return false;
  record_.SetName(name_.substr(0, kMaxNameLength).c_str());
  const bool written = store.Add(record_);
  store.Close();
  // The favourite now stands under its new name: saving it again under that name is no overwrite
  // of another one.
  if (written) loadedFrom_ = record_.GetName();
  return true;
}

void FavouriteEntry::DeleteExisting() {
  SavedDestinationsDatabase store(countries_);
  if (!store.Open()) return;
  store.DeleteByName(Narrow(renameMode_ ? std::string(record_.GetName()) : name_));
  store.Close();
}

bool FavouriteEntry::NameExists() const {
  SavedDestinationsDatabase store(countries_);
  if (!store.Open()) return false;
  store.SetCursor(0);
  DestinationRecord stored;
  bool found = false;
  while (!found && store.ReadNext(stored)) found = CompareTextsNoCase(stored.GetName(), name_.c_str()) == 0;
  store.Close();
  return found;
}

void FavouriteEntry::DeleteByGeocodeType(int type) {
  SavedDestinationsDatabase store(countries_);
  if (!store.Open()) return;
  store.SetCursor(0);
  DestinationRecord stored;
  int index = 0;
  while (store.ReadNext(stored)) {
    if (stored.geocodeType == type) {
      store.DeleteByName(Narrow(stored.GetName()));
      // The store reopens after a deletion: the record that followed now has the deleted one's place.
      store.SetCursor(index);
    } else {
      ++index;
    }
  }
  store.Close();
}
