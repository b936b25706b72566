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
  SavedDestinationsDatabase store(countries_);
  if (!store.Open()) return false;
  const std::string oldName = record_.GetName();
  const String replaced = Narrow(renameMode_ ? oldName : name_);
  record_.SetName(name_.substr(0, kMaxNameLength).c_str());
  // The new favourite takes the old one's place in one write: a full or read-only card leaves the
  // old one as it was, instead of deleting it first and then failing to add the new one.
  const bool written = store.Replace(replaced, record_);
  store.Close();
  if (written) {
    // The favourite now stands under its new name: saving it again under that name is no overwrite
    // of another one.
    loadedFrom_ = record_.GetName();
  } else {
    // Still the favourite of the old name: a second try replaces that one again.
    record_.SetName(oldName.c_str());
  }
  return written;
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
