/*
 * Opens a named property database, creating it first if it belongs on the volume, and then reads,
 * seeks, writes and deletes through one handle. Reads act on the record the handle stands on, so a
 * Seek normally comes before them. lastRecord_ carries the id of that record to derived classes,
 * and info_ the details fetched at opening.
 */
#include "destination/stores/CeDatabase.h"

#include <algorithm>

#include "destination/stores/CeDatabaseVolume.h"
#include "platform/Sync.h"

CeDatabase::CeDatabase(const char16_t* name, ce::CEPROPID sortProperty, bool descending, bool onVolume)
    : name_(name), sortProperty_(sortProperty), descending_(descending), onVolume_(onVolume) {}

CeDatabase::~CeDatabase() {
  // Close asks for the current volume, which may mount it on first use; a store that is not open
  // skips that.
  if (IsOpen()) Close();
}

bool CeDatabase::Open() {
  // Taken afresh at each opening, since the current volume can have been released and mounted
  // again in between.
  volumeId_ = onVolume_ ? CeDatabaseVolume::Current().GetId() : ce::CEGUID{};
  if (!IsOpen()) {
    handle_ = ce::CeOpenDatabaseEx(&volumeId_, &databaseId_, name_, sortProperty_, 0, nullptr);
    if (!IsOpen() && onVolume_) {
      ce::CEDBASEINFO info{};
      info.dwFlags = ce::CEDB_VALIDNAME | ce::CEDB_VALIDSORTSPEC;
      const std::u16string_view name(name_);
      // At most CEDB_MAXDBASENAMELEN - 1 characters are copied into the zeroed structure, so the
      // name stays terminated.
      std::copy_n(name.begin(), std::min<std::size_t>(name.size(), ce::CEDB_MAXDBASENAMELEN - 1), info.szDbaseName);
      info.wNumSortOrder = 1;
      info.rgSortSpecs[0].propid = sortProperty_;
      info.rgSortSpecs[0].dwFlags =
          ce::CEDB_SORT_CASEINSENSITIVE | (descending_ ? ce::CEDB_SORT_DESCENDING : 0);
      ce::CeCreateDatabaseEx(&volumeId_, &info);
      // The result of the creation is not looked at; this second opening decides.
      handle_ = ce::CeOpenDatabaseEx(&volumeId_, &databaseId_, name_, sortProperty_, 0, nullptr);
    }
  }
  if (!IsOpen()) return false;
  ce::CeOidGetInfoEx(&volumeId_, databaseId_, &info_);
  return true;
}

void CeDatabase::Close() {
  if (IsOpen()) ce::CloseHandle(handle_);
  handle_ = ce::INVALID_HANDLE_VALUE;
  if (onVolume_) CeDatabaseVolume::Current().Flush();
}

int CeDatabase::GetRecordCount() {
  if (!IsOpen()) return -1;
  if (!ce::CeOidGetInfoEx(&volumeId_, databaseId_, &info_)) return 0;
  return info_.infDatabase.wNumRecords;
}

const ce::CEPROPVAL* CeDatabase::ReadProperty(ReadBuffer& buffer, ce::CEPROPID id) {
  ce::BYTE* data = buffer.bytes;
  ce::DWORD size = sizeof buffer.bytes;
  ce::WORD count = 1;
  // With no reallocation flag the value must fit the caller's buffer. A text value points into
  // that buffer, so it lasts only until the buffer is reused or goes.
  const ce::CEOID record = ce::CeReadRecordProps(handle_, 0, &count, &id, &data, &size);
  if (record == 0) return nullptr;
  const auto* value = reinterpret_cast<const ce::CEPROPVAL*>(buffer.bytes);
  if (value->wFlags & ce::CEDB_PROPNOTFOUND) return nullptr;
  lastRecord_ = record;
  return value;
}

const char16_t* CeDatabase::ReadString(ReadBuffer& buffer, ce::CEPROPID id) {
  const ce::CEPROPVAL* value = ReadProperty(buffer, id);
  return value ? value->val.lpwstr : nullptr;
}

bool CeDatabase::ReadDouble(double* value, ce::CEPROPID id) {
  ReadBuffer buffer;
  const ce::CEPROPVAL* read = ReadProperty(buffer, id);
  if (read) *value = read->val.dblVal;
  return read != nullptr;
}

ce::CEOID CeDatabase::WriteProperties(ce::CEOID record, const ce::CEPROPVAL* values, int count) {
  if (!IsOpen()) return 0;
  const ce::CEOID written = ce::CeWriteRecordProps(handle_, record, static_cast<ce::WORD>(count), values);
  lastRecord_ = written;
  return written;
}

ce::CEOID CeDatabase::Seek(ce::DWORD seekType, std::uintptr_t value) {
  if (!IsOpen()) return 0;
  const ce::CEOID record = ce::CeSeekDatabase(handle_, seekType, value, nullptr);
  if (record != 0) lastRecord_ = record;
  return record;
}

bool CeDatabase::DeleteRecord(ce::CEOID record) { return IsOpen() && ce::CeDeleteRecord(handle_, record); }
