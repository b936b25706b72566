// The device's property databases: volumes (files holding databases), databases with one sort
// order, and records made of typed properties. Each volume is one SQLite database; every call that
// changes it is one transaction written through to the disk, so a crash or a failed write leaves a
// call done or not done, never half done. Programs of one device may share a volume; a call waits
// while another process writes.
//
// What callers may rely on:
// - Records come in sort order: text compared without case for A-Z and the Latin-1 capitals (when
//   the sort is case-insensitive), doubles by value. Records with equal sort values keep their
//   creation order in the sort's direction (newer first when descending); records without the
//   sort property come last in either direction.
// - Reading a record's properties does not move the current record; seeking does. Deleting the
//   current record makes the record after it (in sort order) the current one.
// - A volume id of all zeros is the device's object store: one in-memory store per process, which
//   lives for the run.
// - Property types: UTF-16 text (CEVT_LPWSTR) and double (CEVT_R8). Other types are refused.
#pragma once

#include <cstdint>

#include "platform/CreationDisposition.h"
#include "platform/SystemTime.h"
#include "platform/Types.h"

namespace ce {

using CEOID = DWORD;
using CEPROPID = DWORD;

// A volume's id, given by CeMountDBVol. All zeros: the object store.
struct CEGUID {
  DWORD Data1;
  DWORD Data2;
  DWORD Data3;
  DWORD Data4;
};
using PCEGUID = CEGUID*;
inline bool IsObjectStoreGuid(const CEGUID& guid) {
  return guid.Data1 == 0 && guid.Data2 == 0 && guid.Data3 == 0 && guid.Data4 == 0;
}

// A property id is its number in the high word and its type in the low word.
constexpr WORD CEVT_R8 = 0x0005;
constexpr WORD CEVT_LPWSTR = 0x001F;
constexpr WORD TypeFromPropID(CEPROPID id) { return static_cast<WORD>(id & 0xFFFF); }
constexpr CEPROPID MakePropID(WORD number, WORD type) { return (static_cast<CEPROPID>(number) << 16) | type; }

// CEPROPVAL::wFlags
constexpr WORD CEDB_PROPNOTFOUND = 0x0100;  // read: the record has no such property
constexpr WORD CEDB_PROPDELETE = 0x0200;    // write: remove the property from the record

union CEVALUNION {
  const WCHAR* lpwstr;
  double dblVal;
};

struct CEPROPVAL {
  CEPROPID propid;
  WORD wLenData;  // unused
  WORD wFlags;
  CEVALUNION val;
};

// Database description (CeCreateDatabaseEx, CeOidGetInfoEx)
constexpr int CEDB_MAXDBASENAMELEN = 32;  // with the terminator
constexpr int CEDB_MAXSORTORDER = 4;
constexpr DWORD CEDB_VALIDNAME = 0x0001;
constexpr DWORD CEDB_VALIDTYPE = 0x0002;
constexpr DWORD CEDB_VALIDSORTSPEC = 0x0004;
constexpr DWORD CEDB_SORT_DESCENDING = 0x0001;
constexpr DWORD CEDB_SORT_CASEINSENSITIVE = 0x0002;

struct SORTORDERSPEC {
  CEPROPID propid;
  DWORD dwFlags;
};

struct CEDBASEINFO {
  DWORD dwFlags;
  WCHAR szDbaseName[CEDB_MAXDBASENAMELEN];
  DWORD dwDbaseType;
  WORD wNumRecords;  // records in the database, 0xFFFF for more
  WORD wNumSortOrder;
  DWORD dwSize;  // bytes of property data
  FILETIME ftLastModified;
  SORTORDERSPEC rgSortSpecs[CEDB_MAXSORTORDER];
};

constexpr WORD OBJTYPE_INVALID = 0;
constexpr WORD OBJTYPE_DATABASE = 2;

struct CEOIDINFO {
  WORD wObjType;
  WORD wPad;
  CEDBASEINFO infDatabase;  // when wObjType is OBJTYPE_DATABASE
};

// Seek kinds (CeSeekDatabase)
constexpr DWORD CEDB_SEEK_CEOID = 0x0001;            // the record whose id is the value
constexpr DWORD CEDB_SEEK_BEGINNING = 0x0002;        // value records after the first
constexpr DWORD CEDB_SEEK_END = 0x0004;              // value records before the last
constexpr DWORD CEDB_SEEK_CURRENT = 0x0008;          // value (signed) records from the current one
constexpr DWORD CEDB_SEEK_VALUEFIRSTEQUAL = 0x0020;  // first record whose sort value equals *value
constexpr DWORD CEDB_SEEK_VALUEGREATER = 0x0040;     // first record whose sort value is at or after *value

// CeReadRecordProps
constexpr DWORD CEDB_ALLOWREALLOC = 0x0001;  // a too small buffer is grown with std::realloc

// Mounts the volume file at a device path and gives its id. OPEN_ALWAYS opens the volume or makes
// a new one where no file is; it waits while other processes keep the file busy. It fails with
// ERROR_BAD_FORMAT for a file that holds no volume (garbage, cut short, another kind of database),
// with other errors when the file cannot be opened or made (folder missing, disk full). CREATE_ALWAYS
// makes a new, empty volume, first keeping an existing file aside as "<name>.bad" (one copy).
// CREATE_NEW and OPEN_EXISTING as their names say. Mounting a mounted volume again gives the same
// id and counts the mount.
BOOL CeMountDBVol(PCEGUID guid, const WCHAR* path, DWORD flags);
BOOL CeUnmountDBVol(PCEGUID guid);
// Every call is already on the disk when it returns: confirms the volume only.
BOOL CeFlushDBVol(PCEGUID guid);

// Creates a database (name and sort orders; one sort order at most). Answers its id, 0 on failure
// (ERROR_DUP_NAME when the name exists, compared without case).
CEOID CeCreateDatabaseEx(PCEGUID guid, CEDBASEINFO* info);
// Opens a database by name (or, with a null name, by *oid) with the sort order on sortProperty (0
// for the database's own). Answers the handle, closed by CloseHandle; INVALID_HANDLE_VALUE on
// failure. The current record is the first. Flags and notifications are not supported: 0 and null.
HANDLE CeOpenDatabaseEx(PCEGUID guid, CEOID* oid, const WCHAR* name, CEPROPID sortProperty, DWORD flags,
                        void* notifyRequest);
BOOL CeDeleteDatabaseEx(PCEGUID guid, CEOID oid);
BOOL CeOidGetInfoEx(PCEGUID guid, CEOID oid, CEOIDINFO* info);
// The object store's CeOidGetInfoEx.
BOOL CeOidGetInfo(CEOID oid, CEOIDINFO* info);

// Moves the current record and answers its id (0 when there is no such record; the current record
// stays). index, when given, receives the new current record's place in sort order. For
// CEDB_SEEK_VALUEFIRSTEQUAL and CEDB_SEEK_VALUEGREATER value is a const CEPROPVAL*; "after" follows
// the sort's direction, and records without the sort property are never found by value.
CEOID CeSeekDatabase(HANDLE database, DWORD seekType, std::uintptr_t value, DWORD* index);

// Reads properties of the current record: those listed (count in *propCount), or every one with a
// null list (*propCount receives their number). The buffer receives the CEPROPVAL array followed by
// the texts; a missing property has CEDB_PROPNOTFOUND. A buffer too small fails with
// ERROR_INSUFFICIENT_BUFFER and the size needed in *bufferSize, unless CEDB_ALLOWREALLOC is given.
// Answers the record's id, 0 on failure.
CEOID CeReadRecordProps(HANDLE database, DWORD flags, WORD* propCount, const CEPROPID* props, BYTE** buffer,
                        DWORD* bufferSize);
// Writes properties into the record with that id, or into a new record for id 0, all in one
// transaction; CEDB_PROPDELETE removes one. Answers the record's id, 0 on failure (nothing written).
CEOID CeWriteRecordProps(HANDLE database, CEOID record, WORD propCount, const CEPROPVAL* values);
BOOL CeDeleteRecord(HANDLE database, CEOID record);

}  // namespace ce
