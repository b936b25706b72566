/*
 * Mounts the existing contacts volume, opens the database on it in name order and reads text
 * properties from the record last sought. Open fixes the record count until the next opening, and
 * Close undoes both steps in reverse order. After a failed Open nothing stays mounted.
 */
#include "destination/stores/ContactsSource.h"

#include <cstdlib>

#include "platform/Sync.h"

// Virtual calls no longer reach a derived class here, so the class's own Close is named outright.
ContactsSource::~ContactsSource() { ContactsSource::Close(); }

bool ContactsSource::Open() {
  Close();
  // Only an existing store: reading the contacts never makes one.
  if (!ce::CeMountDBVol(&volume_, ce::contacts::kVolumePath, ce::OPEN_EXISTING)) return false;
  mounted_ = true;
  ce::CEOID id = 0;
  handle_ = ce::CeOpenDatabaseEx(&volume_, &id, databaseName_, ce::contacts::kName, 0, nullptr);
  if (!IsOpen()) {
    Close();
    return false;
  }
  ce::CEOIDINFO info{};
  // More records than the count field holds are counted by seeking to the last one.
  ce::DWORD last = 0;
  if (ce::CeOidGetInfoEx(&volume_, id, &info) && info.infDatabase.wNumRecords < 0xFFFF) {
    recordCount_ = info.infDatabase.wNumRecords;
  } else {
    // The last record's position is zero-based: position 69999 means 70000 records. A failed seek
    // counts as an empty database.
    recordCount_ = ce::CeSeekDatabase(handle_, ce::CEDB_SEEK_END, 0, &last) != 0 ? static_cast<int>(last) + 1 : 0;
  }
  recordPosition_ = 0;
  return true;
}

bool ContactsSource::ReadProperty(ce::CEPROPID id, String& text) {
  text = String();
  if (!IsOpen()) return false;
  ce::BYTE* buffer = nullptr;
  ce::DWORD size = 0;
  ce::WORD count = 1;
  bool read = false;
  // Starting from a null buffer of size 0, the call allocates what the value needs; the buffer is
  // freed below whether or not the read succeeded.
  if (ce::CeReadRecordProps(handle_, ce::CEDB_ALLOWREALLOC, &count, &id, &buffer, &size) != 0) {
    const auto* value = reinterpret_cast<const ce::CEPROPVAL*>(buffer);
    // The value is a union, so the text pointer is used only if the id's type says text.
    if (!(value->wFlags & ce::CEDB_PROPNOTFOUND) && ce::TypeFromPropID(id) == ce::CEVT_LPWSTR) {
      text.AssignWide(value->val.lpwstr);
      read = true;
    }
  }
  std::free(buffer);
  return read;
}

int ContactsSource::GetRecordCount() { return IsOpen() ? recordCount_ : 0; }

bool ContactsSource::Seek(ce::DWORD kind, std::uintptr_t value, int* position) {
  if (!IsOpen()) return false;
  ce::DWORD index = 0;
  if (ce::CeSeekDatabase(handle_, kind, value, &index) == 0) return false;
  recordPosition_ = static_cast<int>(index);
  if (position != nullptr) *position = recordPosition_;
  return true;
}

// Can be called at any time, also halfway through a failed Open: handle and mount are checked
// separately.
void ContactsSource::Close() {
  if (IsOpen()) ce::CloseHandle(handle_);
  handle_ = ce::INVALID_HANDLE_VALUE;
  if (mounted_) ce::CeUnmountDBVol(&volume_);
  mounted_ = false;
  recordCount_ = 0;
  recordPosition_ = 0;
}
