/*
 * Implements the device's property databases on SQLite: a mounted volume is one database file, and
 * the object store is an in-memory database made at first use. A call finds its Volume by id or
 * through a DatabaseHandle, locks that volume's mutex and runs cached statements; changes to
 * records and databases go through Volume::Transact, so they happen whole or not at all. Each
 * handle keeps a sorted list of its records, rebuilt when the volume's data version has changed,
 * and seeks and the current record work on that list. The table's mutex and a volume's mutex are
 * not held together. Failures set the last error and return zero, FALSE or INVALID_HANDLE_VALUE.
 */
#include "platform/Database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Errors.h"
#include "platform/Kernel.h"
#include "platform/Paths.h"

namespace ce {

namespace {

// A write waits this long for another process's transaction on the same volume.
constexpr int kBusyTimeoutMs = 10000;
// What the volume table holds, so that a file of another kind is never taken for a volume.
constexpr const char* kVolumeMagic = "Velomar property database volume";
// Compared for equality when a volume is opened: a file with another number is refused as bad
// format, not converted.
constexpr int kVolumeVersion = 1;
// Database ids lie above record ids: both are object ids of one volume.
constexpr CEOID kDatabaseOidBase = 0x40000000u;
// A text property holds at most this many characters (the property length is 16 bits of bytes).
constexpr std::size_t kMaxTextChars = 0x7FFE;
constexpr DWORD kVolumeGuidTag = 0x564D4456u;  // "VDMV": tells a mounted volume's id from garbage

// Case folding of sorts and names: A-Z and the Latin-1 capitals, as the system's text comparison.
char16_t FoldUnit(char16_t c) {
  // Adding 32 turns 65 (A) into 97 (a). The gap at 215 is the multiplication sign, which has no
  // lower case; folding it would give 247, the division sign.
  if ((c >= 65 && c <= 90) || (c >= 192 && c <= 214) || (c >= 216 && c <= 222)) return static_cast<char16_t>(c + 32);
  return c;
}

// Returns -1, 0 or 1 by comparing code units, without any language rules. When one text is the
// start of the other, the shorter comes first, so "ab" sorts before "abc".
int CompareUnits(const char16_t* a, std::size_t lengthA, const char16_t* b, std::size_t lengthB, bool fold) {
  const std::size_t n = std::min(lengthA, lengthB);
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t ca = fold ? FoldUnit(a[i]) : a[i];
    const char16_t cb = fold ? FoldUnit(b[i]) : b[i];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// The result is stored in the fold column of dbs, which is UNIQUE, and lookups by name use it too.
// Names that differ only in case therefore mean the same database. A change to the folding would
// make names in existing volumes unreachable.
std::u16string FoldName(const std::u16string& name) {
  std::u16string folded(name);
  for (char16_t& c : folded) c = FoldUnit(c);
  return folded;
}

// A property value as stored: text or double.
using Value = std::variant<std::u16string, double>;

int CompareValues(const Value& a, const Value& b, bool fold) {
  // Values of different kinds sort by their place in the variant, so text comes before numbers.
  if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
  if (const auto* ta = std::get_if<std::u16string>(&a)) {
    const auto& tb = std::get<std::u16string>(b);
    return CompareUnits(ta->data(), ta->size(), tb.data(), tb.size(), fold);
  }
  const double da = std::get<double>(a), db = std::get<double>(b);
  return da < db ? -1 : (db < da ? 1 : 0);
}

// A prepared statement of the volume's cache, reset when the use ends.
class Query {
 public:
  // The statement belongs to the volume's cache and is not finalized here. A null statement is
  // allowed: Bind then does nothing and Step reports an error, so callers can chain calls and
  // check only the result.
  explicit Query(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Query() {
    if (stmt_) {
      // A SELECT that was not stepped to its end keeps a read transaction open until it is reset.
      // Clearing the bindings turns parameters back to NULL, so the next user does not inherit old
      // values.
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Query& Bind(int i, sqlite3_int64 v) {
    if (stmt_) sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Query& Bind(int i, const std::u16string& s) {
    // SQLite wants the length in bytes, hence two per character. SQLITE_TRANSIENT makes it copy
    // the text, so a temporary such as the result of FoldName may be passed.
    if (stmt_) sqlite3_bind_text16(stmt_, i, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
    return *this;
  }
  Query& Bind(int i, const Value& v) {
    if (!stmt_) return *this;
    if (const auto* t = std::get_if<std::u16string>(&v)) return Bind(i, *t);
    sqlite3_bind_double(stmt_, i, std::get<double>(v));
    return *this;
  }
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  // For statements that return no rows; a row counts as failure here.
  bool Run() { return Step() == SQLITE_DONE; }
  sqlite3_int64 Int(int col) { return sqlite3_column_int64(stmt_, col); }
  bool IsNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::u16string Text(int col) {
    // The text must be fetched before its length, because this call may convert the value to
    // UTF-16 and the byte count refers to the converted form.
    const void* p = sqlite3_column_text16(stmt_, col);
    const int bytes = sqlite3_column_bytes16(stmt_, col);
    if (!p) return {};
    return std::u16string(static_cast<const char16_t*>(p), static_cast<std::size_t>(bytes) / 2);
  }
  // A property value: text or double; nullopt for NULL.
  std::optional<Value> ValueAt(int col) {
    switch (sqlite3_column_type(stmt_, col)) {
      case SQLITE_TEXT:
        return Value(Text(col));
      case SQLITE_FLOAT:
      case SQLITE_INTEGER:
        // Integers are read as double too, so a number has one type in the code above this class.
        return Value(sqlite3_column_double(stmt_, col));
      default:
        return std::nullopt;
    }
  }

 private:
  sqlite3_stmt* stmt_;
};

// SQLite passes lengths in bytes, so they are halved to get characters.
int FoldCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return CompareUnits(static_cast<const char16_t*>(a), static_cast<std::size_t>(lengthA) / 2,
                      static_cast<const char16_t*>(b), static_cast<std::size_t>(lengthB) / 2, true);
}

// One mounted volume (or the object store) with this process's connection to it. Every call
// holds the mutex, so that transactions of different threads never interleave on the connection.
class Volume {
 public:
  ~Volume() {
    // Statements go first: sqlite3_close_v2 keeps a connection alive until its last statement is
    // finalized. This runs when the last holder, the table or an open handle, lets the volume go.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    if (db) sqlite3_close_v2(db);
  }

  std::mutex mutex;
  sqlite3* db = nullptr;
  std::string hostPath;  // empty for the object store
  CEGUID guid{};
  // Successful CeMountDBVol calls not yet undone by CeUnmountDBVol; at zero the volume leaves the
  // table. It stays zero for the object store.
  int mounts = 0;
  std::uint64_t ownChanges = 0;  // commits of this connection, for the handles' order caches

  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  // Each SQL text is compiled once and kept until the volume goes. Two live Query objects with the
  // same text would share one statement and disturb each other, so a Query has to end before its
  // text is prepared again. A failed compilation is not kept, and the next call tries anew.
  Query Prepare(const std::string& sql) {
    for (auto& [text, stmt] : statements_) {
      if (text == sql) return Query(stmt);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return Query(nullptr);
    }
    statements_.emplace_back(sql, stmt);
    return Query(stmt);
  }

  // A version that changes whenever any connection commits a change to the volume.
  std::uint64_t DataVersion() {
    Query q = Prepare("PRAGMA data_version");
    // SQLite changes this number for commits of other connections but not for our own, so
    // ownChanges is mixed in. With 3 from SQLite and 5 own changes the version is (3 << 32) ^ 5.
    const std::uint64_t other = q.Step() == SQLITE_ROW ? static_cast<std::uint64_t>(q.Int(0)) : 0;
    return (other << 32) ^ ownChanges;
  }

  // Runs a changing call as one transaction: BEGIN IMMEDIATE waits for writers of other processes.
  template <class Body>
  bool Transact(Body&& body) {
    // Taking the write lock at the start means that what the body reads cannot be changed by
    // another process before it writes. When the lock does not come within the busy time-out, the
    // body is not run.
    if (!Exec("BEGIN IMMEDIATE")) return false;
    // The body returns false to give up, and everything it wrote is then rolled back.
    if (body() && Exec("COMMIT")) {
      ++ownChanges;
      return true;
    }
    // Some errors make SQLite roll back on its own. Autocommit is on again in that case, and a
    // second ROLLBACK would only fail.
    if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
    ++ownChanges;  // a failed commit may have been half seen by the caches
    return false;
  }

 private:
  std::vector<std::pair<std::string, sqlite3_stmt*>> statements_;
};

using VolumePtr = std::shared_ptr<Volume>;

bool SetUpConnection(sqlite3* db) {
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // SQLITE_UTF16_ALIGNED guarantees two-byte aligned text, which FoldCollation needs to read it as
  // char16_t.
  return sqlite3_create_collation_v2(db, "CEFOLD", SQLITE_UTF16_ALIGNED, nullptr, FoldCollation, nullptr) ==
         SQLITE_OK;
}

// AUTOINCREMENT keeps ids from being reused, so the id of a deleted record cannot come to mean a
// newer one, and ids follow creation order. The value column has no declared type, so text and
// doubles stay what they were. No foreign keys link props to records, so whoever deletes records
// must delete their properties as well.
constexpr const char* kSchema =
    "CREATE TABLE volume(magic TEXT NOT NULL, version INTEGER NOT NULL);"
    "CREATE TABLE dbs(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, fold TEXT NOT NULL UNIQUE,"
    " type INTEGER NOT NULL, sortprop INTEGER NOT NULL, sortflags INTEGER NOT NULL, sorts INTEGER NOT NULL);"
    "CREATE TABLE records(oid INTEGER PRIMARY KEY AUTOINCREMENT, db INTEGER NOT NULL);"
    "CREATE INDEX records_db ON records(db);"
    "CREATE TABLE props(record INTEGER NOT NULL, propid INTEGER NOT NULL, value NOT NULL,"
    " PRIMARY KEY(record, propid)) WITHOUT ROWID;";

// Inside a write transaction: makes the schema in an empty file, or checks that the file holds a
// volume of this kind. A SQLite result; SQLITE_NOTADB for a database of another kind.
int PrepareSchema(Volume& v) {
  sqlite3_int64 tables = -1;
  {
    // The query sits in its own block so that it is reset before the tables are created.
    Query q = v.Prepare("SELECT count(*) FROM sqlite_master");
    const int rc = q.Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_NOTADB : rc;
    tables = q.Int(0);
  }
  const std::u16string magic(kVolumeMagic, kVolumeMagic + std::strlen(kVolumeMagic));
  // No tables at all means a new or empty file, which becomes a volume. The caller's transaction
  // covers the tables and the magic row, so a failure leaves no half-made volume.
  if (tables == 0) {
    const int rc = sqlite3_exec(v.db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    Query q = v.Prepare("INSERT INTO volume(magic, version) VALUES(?1, ?2)");
    return q.Bind(1, magic).Bind(2, kVolumeVersion).Run() ? SQLITE_OK : SQLITE_ERROR;
  }
  Query q = v.Prepare("SELECT magic, version FROM volume");
  if (!q.ok()) return SQLITE_NOTADB;  // no such table: another kind of database
  const int rc = q.Step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_NOTADB : rc;
  // Both the magic text and the version must match; a table that merely happens to be called
  // volume is not enough.
  return q.Text(0) == magic && q.Int(1) == kVolumeVersion ? SQLITE_OK : SQLITE_NOTADB;
}

// Runs a statement, waiting as long as other processes keep the file busy: a busy volume is never
// taken for a broken one.
int ExecWaiting(Volume& v, const char* sql, std::u16string* firstText = nullptr) {
  auto keepFirst = [](void* out, int columns, char** values, char**) {
    auto* text = static_cast<std::u16string*>(out);
    // Keeps the first non-empty value of the first column, and later rows are ignored. Returning 0
    // below lets sqlite3_exec go on, while any other value would abort the statement.
    if (text && text->empty() && columns > 0 && values[0]) {
      for (const char* c = values[0]; *c; ++c) text->push_back(static_cast<unsigned char>(*c));
    }
    return 0;
  };
  int rc;
  do {
    // A retry runs the statement from the start, so text from the failed attempt is dropped.
    if (firstText) firstText->clear();
    // There is no limit on the number of attempts, and each may itself wait for the busy time-out.
    // The mask below reduces extended result codes to their primary code: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xFF is 5, SQLITE_BUSY.
    rc = sqlite3_exec(v.db, sql, keepFirst, firstText, nullptr);
  } while ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED);
  return rc;
}

// Works on the primary result code; whatever has no case of its own becomes ERROR_WRITE_FAULT.
DWORD ErrorOfResult(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
      return ERROR_SUCCESS;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return ERROR_BAD_FORMAT;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_CANTOPEN:
      return ERROR_PATH_NOT_FOUND;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_WRITE_FAULT;
  }
}

// Opens the volume file. ERROR_BAD_FORMAT for a file that holds no volume (garbage, cut short,
// another schema), another error when it cannot be opened or made for other reasons.
DWORD OpenVolumeFile(Volume& v) {
  // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so Volume::mutex has to
  // serialize its use. Even a failed open may leave a connection in v.db, which the Volume's
  // destructor closes.
  int rc = sqlite3_open_v2(v.hostPath.c_str(), &v.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return ErrorOfResult(rc);
  if (!SetUpConnection(v.db)) return ERROR_WRITE_FAULT;
  // Journal before data, every commit synced: a saved record survives a crash and a full disk.
  if ((rc = ExecWaiting(v, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return ErrorOfResult(rc);
  if ((rc = ExecWaiting(v, "PRAGMA synchronous=FULL")) != SQLITE_OK) return ErrorOfResult(rc);
  // The write lock is taken before the schema is looked at; otherwise two processes that open the
  // same new file could both find it empty and both create the tables.
  if ((rc = ExecWaiting(v, "BEGIN IMMEDIATE")) != SQLITE_OK) return ErrorOfResult(rc);
  rc = PrepareSchema(v);
  if (rc == SQLITE_OK) rc = ExecWaiting(v, "COMMIT");
  if (rc != SQLITE_OK) {
    if (!sqlite3_get_autocommit(v.db)) v.Exec("ROLLBACK");
    return ErrorOfResult(rc);
  }
  // A file cut short still has a valid header; only reading every page shows the loss.
  std::u16string check;
  // The check yields the single row "ok" for an intact file and descriptions of problems
  // otherwise, so the first text decides. It reads the whole file, which makes mounting slower as
  // the volume grows.
  rc = ExecWaiting(v, "PRAGMA quick_check", &check);
  if (rc != SQLITE_OK) return ErrorOfResult(rc);
  return check == u"ok" ? ERROR_SUCCESS : ERROR_BAD_FORMAT;
}

// The store lives in memory, private to this process and gone when it ends. It has the same schema
// as a file volume, so the calls below need no separate path for it.
bool OpenObjectStore(Volume& v) {
  if (sqlite3_open_v2(":memory:", &v.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    return false;
  return SetUpConnection(v.db) && v.Transact([&] { return PrepareSchema(v) == SQLITE_OK; });
}

// The process's mounted volumes and its object store.
class VolumeTable {
 public:
  // Guards the members of the table, including the object store pointer; callers of ObjectStore
  // must hold it.
  std::mutex mutex;
  std::vector<VolumePtr> mounted;
  DWORD nextMount = 1;

  VolumePtr ObjectStore() {
    if (!objectStore_) {
      auto v = std::make_shared<Volume>();
      // A failure is not remembered, so the next call tries to open the store again.
      if (!OpenObjectStore(*v)) return nullptr;
      objectStore_ = v;
    }
    return objectStore_;
  }

 private:
  VolumePtr objectStore_;
};

VolumeTable& Volumes() {
  static VolumeTable* table = new VolumeTable();  // never destroyed: handles may close during exit
  return *table;
}

// A null id means the object store. The shared pointer keeps the volume alive after the table's
// lock is released, even when another thread unmounts it meanwhile.
VolumePtr FindVolume(const CEGUID* guid) {
  VolumeTable& table = Volumes();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (guid == nullptr || IsObjectStoreGuid(*guid)) return table.ObjectStore();
  for (const VolumePtr& v : table.mounted) {
    if (std::memcmp(&v->guid, guid, sizeof(CEGUID)) == 0) return v;
  }
  return nullptr;
}

// Keeps a file that is no volume aside, one copy, with its journal, so that it can be looked at.
void KeepAside(const std::string& path) {
  std::error_code ec;
  const std::string bad = path + ".bad";
  // Leftovers of an earlier kept copy go first, because an old journal beside a different database
  // file would not belong to it.
  std::filesystem::remove(bad + "-wal", ec);
  std::filesystem::remove(bad + "-shm", ec);
  std::filesystem::rename(path, bad, ec);
  // The journal moves along because it can hold commits that are not in the main file yet. The
  // -shm file is only an index over the journal that SQLite can rebuild, so it is deleted.
  if (std::filesystem::exists(path + "-wal", ec)) std::filesystem::rename(path + "-wal", bad + "-wal", ec);
  std::filesystem::remove(path + "-shm", ec);
}

// An open database: its volume, its sort order and the current record.
class DatabaseHandle : public kernel::KernelObject {
 public:
  VolumePtr volume;
  sqlite3_int64 dbId = 0;
  CEPROPID sortProperty = 0;  // 0: no sort order, records in creation order
  bool descending = false;
  bool fold = false;

  // A new handle has id 0 and index 0 and so stands on the first record without having loaded
  // anything.
  sqlite3_int64 currentId = 0;  // 0: the record at currentIndex
  std::size_t currentIndex = 0;

  // The records in sort order with their sort values, valid while the volume's data version holds.
  struct Entry {
    sqlite3_int64 id;
    std::optional<Value> sortValue;
  };
  std::vector<Entry> order;
  std::optional<std::uint64_t> orderVersion;

  // Under the volume's mutex.
  bool RefreshOrder() {
    // The version is read before the records. A commit by another process in between then leaves
    // the list marked with the older version, and the next call rebuilds it instead of missing the
    // change.
    const std::uint64_t version = volume->DataVersion();
    if (orderVersion && *orderVersion == version) return true;
    // The LEFT JOIN keeps records that lack the sort property; their value comes back as NULL.
    Query q = volume->Prepare(
        "SELECT r.oid, p.value FROM records r LEFT JOIN props p ON p.record = r.oid AND p.propid = ?2"
        " WHERE r.db = ?1");
    if (!q.ok()) return false;
    q.Bind(1, dbId).Bind(2, static_cast<sqlite3_int64>(sortProperty));
    order.clear();
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) order.push_back({q.Int(0), sortProperty ? q.ValueAt(1) : std::nullopt});
    if (rc != SQLITE_DONE) return false;
    // Ids grow with creation, so the id breaks ties in creation order, in the sort's direction.
    std::sort(order.begin(), order.end(), [this](const Entry& a, const Entry& b) {
      // Decided before the direction is applied, so records without a sort value come last both
      // ways: values 1, 2 and none give 1, 2, none ascending and 2, 1, none descending.
      if (a.sortValue.has_value() != b.sortValue.has_value()) return a.sortValue.has_value();
      int c = a.sortValue ? CompareValues(*a.sortValue, *b.sortValue, fold) : 0;
      if (c == 0) c = a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
      return descending ? c > 0 : c < 0;
    });
    orderVersion = version;
    return true;
  }

  // A linear search, since the list is sorted by value and not by id. Empty when the record is
  // gone or belongs to another database.
  std::optional<std::size_t> IndexOf(sqlite3_int64 id) const {
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (order[i].id == id) return i;
    }
    return std::nullopt;
  }

  // The current record's place after a refresh: the current record's own, or, when it is gone,
  // the place it had (now the record after it).
  std::size_t CurrentIndex() {
    if (currentId != 0) {
      // When the record is gone, the old index is kept. If C is deleted from A, B, C, D at index
      // 2, the list becomes A, B, D and index 2 is now D. The index may equal the list's size,
      // which means the end.
      if (auto i = IndexOf(currentId)) currentIndex = *i;
    }
    return currentIndex;
  }

  void MoveTo(std::size_t index) {
    currentIndex = index;
    // Id 0 past the end means that only the position is remembered, so a record that later appears
    // at that index becomes the current one.
    currentId = index < order.size() ? order[index].id : 0;
  }
};

std::shared_ptr<DatabaseHandle> LookupDatabase(HANDLE handle) {
  // The shared pointer keeps the handle object alive for the whole call, even if the handle is
  // closed on another thread.
  auto h = kernel::Lookup<DatabaseHandle>(handle);
  if (!h) SetLastError(ERROR_INVALID_HANDLE);
  return h;
}

// Sets the last error and hands back the caller's failure value, so that a check and its return
// fit in one statement.
template <class T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// Names beyond the limit are cut silently. Creating and opening pass the same limit, so an
// overlong name still finds the database it created.
std::u16string CopyName(const WCHAR* text, std::size_t limit) {
  std::u16string s;
  for (std::size_t i = 0; text[i] != 0 && i < limit; ++i) s.push_back(text[i]);
  return s;
}

std::size_t WideLength(const WCHAR* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A property value to write, checked: a known type and text within the limit.
std::optional<Value> ValueToWrite(const CEPROPVAL& v) {
  // The type is part of the property id, so the id alone decides which member of the union is
  // read.
  switch (TypeFromPropID(v.propid)) {
    case CEVT_LPWSTR: {
      if (v.val.lpwstr == nullptr) return std::nullopt;
      const std::size_t n = WideLength(v.val.lpwstr);
      // With its terminator the longest text has 0x7FFF characters, or 65534 bytes, which still
      // fits the 16-bit length that CeReadRecordProps reports.
      if (n > kMaxTextChars) return std::nullopt;
      return Value(std::u16string(v.val.lpwstr, n));
    }
    case CEVT_R8:
      return Value(v.val.dblVal);
    default:
      return std::nullopt;
  }
}

}  // namespace

BOOL CeMountDBVol(PCEGUID guid, const WCHAR* path, DWORD flags) {
  // CREATE_NEW to OPEN_ALWAYS are the accepted values; TRUNCATE_EXISTING is refused.
  if (guid == nullptr || path == nullptr || path[0] == 0 || flags < CREATE_NEW || flags > OPEN_ALWAYS)
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const std::string hostPath = MapDevicePath(path);
  VolumeTable& table = Volumes();
  // Held until the volume is in the table, so two threads that mount the same path cannot open it
  // twice.
  std::lock_guard<std::mutex> lock(table.mutex);
  for (const VolumePtr& v : table.mounted) {
    // Mounts are matched by the mapped host path. A second mount shares the connection and gets
    // the same id, and it needs its own CeUnmountDBVol.
    if (v->hostPath != hostPath) continue;
    if (flags == CREATE_NEW) return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (flags == CREATE_ALWAYS) return Fail(ERROR_SHARING_VIOLATION, FALSE);  // in use: never replaced
    ++v->mounts;
    *guid = v->guid;
    return TRUE;
  }
  std::error_code ec;
  const bool exists = std::filesystem::exists(hostPath, ec);
  if (flags == OPEN_EXISTING && !exists) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
  if (flags == CREATE_NEW && exists) return Fail(ERROR_FILE_EXISTS, FALSE);
  // The old file is renamed instead of deleted, and OpenVolumeFile then finds nothing at the path
  // and creates a new volume.
  if (flags == CREATE_ALWAYS && exists) KeepAside(hostPath);

  auto v = std::make_shared<Volume>();
  v->hostPath = hostPath;
  if (const DWORD error = OpenVolumeFile(*v); error != ERROR_SUCCESS) return Fail(error, FALSE);
  v->mounts = 1;
  // The counter makes the id unique within the process and the process id tells processes apart. A
  // file that is fully unmounted and mounted again gets a new id, so the old one no longer finds
  // it.
  v->guid = CEGUID{table.nextMount++, static_cast<DWORD>(getpid()), 0, kVolumeGuidTag};
  table.mounted.push_back(v);
  *guid = v->guid;
  return TRUE;
}

BOOL CeUnmountDBVol(PCEGUID guid) {
  if (guid == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  VolumeTable& table = Volumes();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (auto it = table.mounted.begin(); it != table.mounted.end(); ++it) {
    // Only volumes in the table can be unmounted; the object store is not listed there, so its id
    // ends in the error below. The erase invalidates the iterator, which is why the loop is left
    // right after it.
    if (std::memcmp(&(*it)->guid, guid, sizeof(CEGUID)) != 0) continue;
    // Open handles keep the connection until they are closed.
    if (--(*it)->mounts == 0) table.mounted.erase(it);
    return TRUE;
  }
  return Fail(ERROR_INVALID_PARAMETER, FALSE);
}

BOOL CeFlushDBVol(PCEGUID guid) {
  // There is nothing to write out, because file volumes sync at every commit, so only the id is
  // checked. A null id is refused here, although FindVolume would take it for the object store.
  if (guid == nullptr || !FindVolume(guid)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  return TRUE;
}

CEOID CeCreateDatabaseEx(PCEGUID guid, CEDBASEINFO* info) {
  if (info == nullptr || !(info->dwFlags & CEDB_VALIDNAME) || info->szDbaseName[0] == 0)
    return Fail(ERROR_INVALID_PARAMETER, CEOID{0});
  WORD sorts = 0;
  CEPROPID sortProperty = 0;
  DWORD sortFlags = 0;
  // Without a sort specification, or with a count of zero, the database has no sort order and its
  // records are listed in creation order. More than one order is not supported.
  if (info->dwFlags & CEDB_VALIDSORTSPEC) {
    if (info->wNumSortOrder > 1) return Fail(ERROR_NOT_SUPPORTED, CEOID{0});
    if (info->wNumSortOrder == 1) {
      sorts = 1;
      sortProperty = info->rgSortSpecs[0].propid;
      sortFlags = info->rgSortSpecs[0].dwFlags;
      // The sort property must have one of the types that ValueToWrite can store.
      const WORD type = TypeFromPropID(sortProperty);
      if (type != CEVT_LPWSTR && type != CEVT_R8) return Fail(ERROR_INVALID_PARAMETER, CEOID{0});
    }
  }
  VolumePtr v = FindVolume(guid);
  if (!v) return Fail(ERROR_INVALID_PARAMETER, CEOID{0});
  const std::u16string name = CopyName(info->szDbaseName, CEDB_MAXDBASENAMELEN - 1);
  const DWORD type = (info->dwFlags & CEDB_VALIDTYPE) ? info->dwDbaseType : 0;
  std::lock_guard<std::mutex> lock(v->mutex);
  sqlite3_int64 id = 0;
  // The error reported unless the body finds a more exact one.
  DWORD error = ERROR_CANTWRITE;
  const bool ok = v->Transact([&] {
    {
      // Looked up inside the write transaction, so no other process can take the name between this
      // check and the insert. A row means a duplicate, SQLITE_DONE means the name is free, and
      // anything else is a read error that keeps ERROR_CANTWRITE.
      Query q = v->Prepare("SELECT id FROM dbs WHERE fold = ?1");
      q.Bind(1, FoldName(name));
      const int rc = q.Step();
      if (rc == SQLITE_ROW) error = ERROR_DUP_NAME;
      if (rc != SQLITE_DONE) return false;
    }
    Query q = v->Prepare(
        "INSERT INTO dbs(name, fold, type, sortprop, sortflags, sorts) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!q.Bind(1, name).Bind(2, FoldName(name)).Bind(3, type).Bind(4, sortProperty).Bind(5, sortFlags)
             .Bind(6, sorts)
             .Run())
      return false;
    // Must follow the insert directly, as it reports the connection's latest insert; the volume's
    // mutex keeps other threads from inserting in between.
    id = sqlite3_last_insert_rowid(v->db);
    return true;
  });
  if (!ok) return Fail(error, CEOID{0});
  // Row 1 becomes object id 0x40000001.
  return kDatabaseOidBase + static_cast<CEOID>(id);
}

HANDLE CeOpenDatabaseEx(PCEGUID guid, CEOID* oid, const WCHAR* name, CEPROPID sortProperty, DWORD flags,
                        void* notifyRequest) {
  // A database is opened by name or, when name is null, by object id; a name wins when both are
  // given. Flags and change notifications are not supported.
  if (flags != 0 || notifyRequest != nullptr || (name == nullptr && (oid == nullptr || *oid <= kDatabaseOidBase)))
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  VolumePtr v = FindVolume(guid);
  if (!v) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  auto h = std::make_shared<DatabaseHandle>();
  h->volume = v;
  {
    std::lock_guard<std::mutex> lock(v->mutex);
    Query q = name ? v->Prepare("SELECT id, sortprop, sortflags, sorts FROM dbs WHERE fold = ?1")
                   : v->Prepare("SELECT id, sortprop, sortflags, sorts FROM dbs WHERE id = ?1");
    if (name) {
      q.Bind(1, FoldName(CopyName(name, CEDB_MAXDBASENAMELEN - 1)));
    } else {
      // Undoes the offset added at creation: 0x40000003 looks up row 3.
      q.Bind(1, static_cast<sqlite3_int64>(*oid - kDatabaseOidBase));
    }
    if (q.Step() != SQLITE_ROW) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    h->dbId = q.Int(0);
    const CEPROPID own = static_cast<CEPROPID>(q.Int(1));
    const DWORD sortFlags = static_cast<DWORD>(q.Int(2));
    const bool hasSort = q.Int(3) > 0;
    // A caller may ask only for the order the database was created with. Zero accepts whatever it
    // has, and the handle then still uses that order.
    if (sortProperty != 0 && (!hasSort || sortProperty != own)) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    if (hasSort) {
      h->sortProperty = own;
      h->descending = (sortFlags & CEDB_SORT_DESCENDING) != 0;
      h->fold = (sortFlags & CEDB_SORT_CASEINSENSITIVE) != 0;
    }
  }
  // Also tells a caller that opened by name which object id the database has.
  if (oid) *oid = kDatabaseOidBase + static_cast<CEOID>(h->dbId);
  return kernel::InsertHandle(h);
}

BOOL CeDeleteDatabaseEx(PCEGUID guid, CEOID oid) {
  VolumePtr v = FindVolume(guid);
  if (!v || oid <= kDatabaseOidBase) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const sqlite3_int64 id = oid - kDatabaseOidBase;
  std::lock_guard<std::mutex> lock(v->mutex);
  bool found = false;
  const bool ok = v->Transact([&] {
    // Properties go first, because the subquery finds them through the records that the next
    // statement deletes.
    Query props = v->Prepare("DELETE FROM props WHERE record IN (SELECT oid FROM records WHERE db = ?1)");
    if (!props.Bind(1, id).Run()) return false;
    Query records = v->Prepare("DELETE FROM records WHERE db = ?1");
    if (!records.Bind(1, id).Run()) return false;
    Query db = v->Prepare("DELETE FROM dbs WHERE id = ?1");
    if (!db.Bind(1, id).Run()) return false;
    // Counts the rows of the dbs delete alone. With no row removed the id names no database, and
    // returning false rolls the transaction back.
    found = sqlite3_changes(v->db) == 1;
    return found;
  });
  if (!ok) return Fail(found ? ERROR_CANTWRITE : ERROR_FILE_NOT_FOUND, FALSE);
  return TRUE;
}

BOOL CeOidGetInfoEx(PCEGUID guid, CEOID oid, CEOIDINFO* info) {
  if (info == nullptr || oid <= kDatabaseOidBase) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  VolumePtr v = FindVolume(guid);
  if (!v) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::lock_guard<std::mutex> lock(v->mutex);
  // One statement reads the definition and the record count, so both describe the same moment.
  // Parameter 1 appears twice and is bound once.
  Query q = v->Prepare(
      "SELECT name, type, sortprop, sortflags, sorts, (SELECT count(*) FROM records WHERE db = ?1) FROM dbs"
      " WHERE id = ?1");
  q.Bind(1, static_cast<sqlite3_int64>(oid - kDatabaseOidBase));
  if (q.Step() != SQLITE_ROW) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
  *info = CEOIDINFO{};
  info->wObjType = OBJTYPE_DATABASE;
  CEDBASEINFO& d = info->infDatabase;
  d.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC;
  const std::u16string name = q.Text(0);
  // The structure was zeroed above, so copying at most one character less than the array holds
  // leaves the terminator in place.
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), CEDB_MAXDBASENAMELEN - 1), d.szDbaseName);
  d.dwDbaseType = static_cast<DWORD>(q.Int(1));
  d.wNumSortOrder = static_cast<WORD>(q.Int(4));
  if (d.wNumSortOrder > 0) d.rgSortSpecs[0] = SORTORDERSPEC{static_cast<CEPROPID>(q.Int(2)), static_cast<DWORD>(q.Int(3))};
  // The field has 16 bits, so larger counts are capped: 70000 records are reported as 65535.
  d.wNumRecords = static_cast<WORD>(std::min<sqlite3_int64>(q.Int(5), 0xFFFF));
  return TRUE;
}

BOOL CeOidGetInfo(CEOID oid, CEOIDINFO* info) {
  CEGUID objectStore{};
  return CeOidGetInfoEx(&objectStore, oid, info);
}

// The meaning of value depends on seekType: a record id, a distance from the start, the end or the
// current record, or a pointer to a CEPROPVAL. The handle moves only when a target is found, so a
// failed seek leaves the current record as it was.
CEOID CeSeekDatabase(HANDLE database, DWORD seekType, std::uintptr_t value, DWORD* index) {
  auto h = LookupDatabase(database);
  if (!h) return 0;
  std::lock_guard<std::mutex> lock(h->volume->mutex);
  if (!h->RefreshOrder()) return Fail(ERROR_READ_FAULT, CEOID{0});
  const std::size_t count = h->order.size();
  std::optional<std::size_t> target;
  switch (seekType) {
    case CEDB_SEEK_CEOID:
      target = h->IndexOf(static_cast<sqlite3_int64>(value));
      break;
    case CEDB_SEEK_BEGINNING:
      if (value < count) target = value;
      break;
    case CEDB_SEEK_END:
      // Counts back from the last record: among 5 records, 0 gives index 4 and 1 gives index 3.
      if (value < count) target = count - 1 - value;
      break;
    case CEDB_SEEK_CURRENT: {
      // The distance is signed: 0xFFFFFFFF is read as -1 and steps from index 4 to 3. The sum is
      // formed in a wider type so that it cannot wrap before the range check.
      const long long place = static_cast<long long>(h->CurrentIndex()) + static_cast<std::int32_t>(value);
      if (place >= 0 && place < static_cast<long long>(count)) target = static_cast<std::size_t>(place);
      break;
    }
    case CEDB_SEEK_VALUEFIRSTEQUAL:
    case CEDB_SEEK_VALUEGREATER: {
      const auto* wanted = reinterpret_cast<const CEPROPVAL*>(value);
      // A seek by value works only on the property the database is sorted by.
      if (wanted == nullptr || h->sortProperty == 0 || wanted->propid != h->sortProperty)
        return Fail(ERROR_INVALID_PARAMETER, CEOID{0});
      const std::optional<Value> key = ValueToWrite(*wanted);
      if (!key) return Fail(ERROR_INVALID_PARAMETER, CEOID{0});
      for (std::size_t i = 0; i < count && !target; ++i) {
        if (!h->order[i].sortValue) continue;
        int c = CompareValues(*h->order[i].sortValue, *key, h->fold);
        // Turning the sign makes c >= 0 mean "at or behind the key in list order" for both
        // directions. With 9, 5, 2 descending and key 6, the 9 gives -1 and the 5 gives 1, so
        // index 1 is chosen. An equal value also satisfies CEDB_SEEK_VALUEGREATER.
        if (h->descending) c = -c;
        if (seekType == CEDB_SEEK_VALUEFIRSTEQUAL ? c == 0 : c >= 0) target = i;
      }
      break;
    }
    default:
      return Fail(ERROR_NOT_SUPPORTED, CEOID{0});
  }
  if (!target) return Fail(ERROR_NO_MORE_ITEMS, CEOID{0});
  h->MoveTo(*target);
  if (index) *index = static_cast<DWORD>(*target);
  return static_cast<CEOID>(h->currentId);
}

// Reading does not move to the next record; the caller seeks for that. Without CEDB_ALLOWREALLOC
// the caller must supply a buffer.
CEOID CeReadRecordProps(HANDLE database, DWORD flags, WORD* propCount, const CEPROPID* props, BYTE** buffer,
                        DWORD* bufferSize) {
  if (propCount == nullptr || buffer == nullptr || bufferSize == nullptr || (props == nullptr && *propCount != 0) ||
      (*buffer == nullptr && !(flags & CEDB_ALLOWREALLOC)))
    return Fail(ERROR_INVALID_PARAMETER, CEOID{0});
  auto h = LookupDatabase(database);
  if (!h) return 0;
  std::lock_guard<std::mutex> lock(h->volume->mutex);
  Volume& v = *h->volume;

  // The current record's properties; a record that is gone makes the one after it current.
  std::vector<std::pair<CEPROPID, Value>> stored;
  sqlite3_int64 record = 0;
  // The first attempt trusts the remembered id and saves a refresh. If that record no longer
  // exists, the second refreshes the list and takes the record now at its place.
  for (int attempt = 0; attempt < 2 && record == 0; ++attempt) {
    if (h->currentId == 0 || attempt == 1) {
      if (!h->RefreshOrder()) return Fail(ERROR_READ_FAULT, CEOID{0});
      h->MoveTo(h->CurrentIndex());
      if (h->currentId == 0) return Fail(ERROR_NO_MORE_ITEMS, CEOID{0});
    }
    // One property asked for (the usual read) looks up that one alone.
    const bool one = props != nullptr && *propCount == 1;
    // The LEFT JOIN returns a row with a NULL propid for a record that lacks the property, so
    // found tells an existing record without it from one that is gone.
    Query q = one ? v.Prepare(
                        "SELECT p.propid, p.value FROM records r LEFT JOIN props p ON p.record = r.oid AND p.propid = ?3"
                        " WHERE r.oid = ?1 AND r.db = ?2")
                  : v.Prepare(
                        "SELECT p.propid, p.value FROM records r LEFT JOIN props p ON p.record = r.oid"
                        " WHERE r.oid = ?1 AND r.db = ?2");
    q.Bind(1, h->currentId).Bind(2, h->dbId);
    if (one) q.Bind(3, static_cast<sqlite3_int64>(props[0]));
    stored.clear();
    int rc;
    bool found = false;
    while ((rc = q.Step()) == SQLITE_ROW) {
      found = true;
      if (q.IsNull(0)) continue;
      if (std::optional<Value> value = q.ValueAt(1)) stored.emplace_back(static_cast<CEPROPID>(q.Int(0)), *value);
    }
    if (rc != SQLITE_DONE) return Fail(ERROR_READ_FAULT, CEOID{0});
    if (found) record = h->currentId;
  }
  if (record == 0) return Fail(ERROR_NO_MORE_ITEMS, CEOID{0});

  // The properties asked for, in the order asked, or every stored one.
  std::vector<CEPROPID> wanted;
  if (props) {
    wanted.assign(props, props + *propCount);
  } else {
    for (const auto& [id, value] : stored) wanted.push_back(id);
  }
  // The buffer holds the CEPROPVAL array first and then the texts, each with its terminator. The
  // full size is worked out before anything is written.
  std::size_t size = wanted.size() * sizeof(CEPROPVAL);
  std::vector<const Value*> values;
  for (CEPROPID id : wanted) {
    const Value* found = nullptr;
    for (const auto& [storedId, value] : stored) {
      if (storedId == id) found = &value;
    }
    // A property that is not stored keeps its slot with a null pointer, so results match the
    // request position by position.
    values.push_back(found);
    if (found) {
      if (const auto* text = std::get_if<std::u16string>(found)) size += (text->size() + 1) * sizeof(WCHAR);
    }
  }
  // A null buffer must be allocated even when the caller's size looks large enough. Without
  // permission to grow, the size needed is handed back so that the caller can try again.
  if (size > *bufferSize || *buffer == nullptr) {
    if (!(flags & CEDB_ALLOWREALLOC)) {
      *bufferSize = static_cast<DWORD>(size);
      return Fail(ERROR_INSUFFICIENT_BUFFER, CEOID{0});
    }
    // The caller's buffer must come from malloc or be null, and the caller frees it later. At
    // least one byte is requested, because realloc with size 0 may free the block and return null.
    // On failure the old buffer remains the caller's.
    void* grown = std::realloc(*buffer, std::max<std::size_t>(size, 1));
    if (!grown) return Fail(ERROR_NOT_ENOUGH_MEMORY, CEOID{0});
    *buffer = static_cast<BYTE*>(grown);
    *bufferSize = static_cast<DWORD>(size);
  }
  auto* out = reinterpret_cast<CEPROPVAL*>(*buffer);
  auto* texts = reinterpret_cast<WCHAR*>(*buffer + wanted.size() * sizeof(CEPROPVAL));
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    CEPROPVAL pv{};
    pv.propid = wanted[i];
    if (!values[i]) {
      pv.wFlags = CEDB_PROPNOTFOUND;
    } else if (const auto* text = std::get_if<std::u16string>(values[i])) {
      std::copy(text->begin(), text->end(), texts);
      texts[text->size()] = 0;
      // Points into the same buffer, so the text lasts only as long as that block does.
      pv.val.lpwstr = texts;
      // The length is in bytes and includes the terminator: "abc" gives 8.
      pv.wLenData = static_cast<WORD>((text->size() + 1) * sizeof(WCHAR));
      texts += text->size() + 1;
    } else {
      pv.val.dblVal = std::get<double>(*values[i]);
    }
    out[i] = pv;
  }
  *propCount = static_cast<WORD>(wanted.size());
  return static_cast<CEOID>(record);
}

// Record 0 creates a record, and any other id changes an existing one. Properties that are not
// listed keep their values, and when one is listed twice the later entry wins.
CEOID CeWriteRecordProps(HANDLE database, CEOID record, WORD propCount, const CEPROPVAL* values) {
  if (values == nullptr && propCount != 0) return Fail(ERROR_INVALID_PARAMETER, CEOID{0});
  // Everything is checked before anything is written.
  std::vector<std::pair<CEPROPID, std::optional<Value>>> writes;
  for (WORD i = 0; i < propCount; ++i) {
    // An entry marked for deletion is not checked for type or value; the empty optional stands for
    // the delete.
    if (values[i].wFlags & CEDB_PROPDELETE) {
      writes.emplace_back(values[i].propid, std::nullopt);
      continue;
    }
    std::optional<Value> value = ValueToWrite(values[i]);
    if (!value) return Fail(ERROR_INVALID_PARAMETER, CEOID{0});
    writes.emplace_back(values[i].propid, std::move(value));
  }
  auto h = LookupDatabase(database);
  if (!h) return 0;
  std::lock_guard<std::mutex> lock(h->volume->mutex);
  Volume& v = *h->volume;
  sqlite3_int64 id = record;
  DWORD error = ERROR_CANTWRITE;
  // The record and its properties form one transaction, so when any write fails a newly made
  // record disappears again too.
  const bool ok = v.Transact([&] {
    if (id == 0) {
      Query q = v.Prepare("INSERT INTO records(db) VALUES(?1)");
      if (!q.Bind(1, h->dbId).Run()) return false;
      id = sqlite3_last_insert_rowid(v.db);
    } else {
      // The record must belong to this handle's database; props has no check of its own and would
      // accept values for any id.
      Query q = v.Prepare("SELECT 1 FROM records WHERE oid = ?1 AND db = ?2");
      const int rc = q.Bind(1, id).Bind(2, h->dbId).Step();
      if (rc == SQLITE_DONE) error = ERROR_INVALID_PARAMETER;
      if (rc != SQLITE_ROW) return false;
    }
    for (const auto& [propid, value] : writes) {
      if (value) {
        // The primary key of record and property makes this replace an older value instead of
        // adding a second one.
        Query q = v.Prepare("INSERT OR REPLACE INTO props(record, propid, value) VALUES(?1, ?2, ?3)");
        if (!q.Bind(1, id).Bind(2, static_cast<sqlite3_int64>(propid)).Bind(3, *value).Run()) return false;
      } else {
        Query q = v.Prepare("DELETE FROM props WHERE record = ?1 AND propid = ?2");
        // Deleting a property that is not stored removes no row and still succeeds.
        if (!q.Bind(1, id).Bind(2, static_cast<sqlite3_int64>(propid)).Run()) return false;
      }
    }
    return true;
  });
  if (!ok) return Fail(error, CEOID{0});
  return static_cast<CEOID>(id);
}

BOOL CeDeleteRecord(HANDLE database, CEOID record) {
  auto h = LookupDatabase(database);
  if (!h) return FALSE;
  std::lock_guard<std::mutex> lock(h->volume->mutex);
  Volume& v = *h->volume;
  // The current record's place is kept, so that the record after a deleted current one follows.
  if (h->RefreshOrder()) h->CurrentIndex();
  bool found = false;
  const bool ok = v.Transact([&] {
    Query q = v.Prepare("DELETE FROM records WHERE oid = ?1 AND db = ?2");
    if (!q.Bind(1, static_cast<sqlite3_int64>(record)).Bind(2, h->dbId).Run()) return false;
    // No row removed means that the record does not exist in this database, which the error below
    // reports as an invalid parameter.
    found = sqlite3_changes(v.db) == 1;
    if (!found) return false;
    // Runs only after the record is known to belong to this database; otherwise another database's
    // properties could be deleted through this handle.
    Query props = v.Prepare("DELETE FROM props WHERE record = ?1");
    return props.Bind(1, static_cast<sqlite3_int64>(record)).Run();
  });
  if (!ok) return Fail(found ? ERROR_CANTWRITE : ERROR_INVALID_PARAMETER, FALSE);
  return TRUE;
}

}  // namespace ce
