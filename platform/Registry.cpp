/*
 * Keeps a tree of named keys with typed values in two SQLite tables, keys and vals, and answers
 * the registry calls from them. A call turns its handle into a row id with KeyId, takes the mutex
 * of the one RegistryDb, gets the connection and runs Statements on it. Calls that write do so
 * inside a WriteTransaction, which undoes everything on an early return. A RegistryTransaction
 * keeps the mutex and an outer transaction over several calls, so their own transactions become
 * savepoints in it. Names are stored as spelled and found by their folded form.
 */
#include "platform/Registry.h"
#include "platform/RegistryTransaction.h"

#include <sqlite3.h>

#include "platform/Paths.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace ce {

namespace {

// Database ids of the four roots; every other key gets an id from SQLite.
constexpr sqlite3_int64 kRootIds[] = {1, 2, 3, 4};
// Root handles are this base plus 0 to 3, and the offset indexes kRootIds: 0x80000002 gives offset
// 2 and so key id 3.
constexpr std::uintptr_t kRootHandleBase = 0x80000000u;

// How long a statement waits for a lock held by another connection, such as another program's,
// before it fails.
constexpr int kBusyTimeoutMs = 10000;

// An open key handle: the key's database id.
struct OpenKey {
  // KeyId and RegCloseKey accept a handle only while this holds kMagic.
  std::uint32_t magic = kMagic;
  // Only the row id is held, not the key's contents, so the row can disappear while the handle is
  // open. Callers look it up again with KeyExists and answer ERROR_KEY_DELETED.
  sqlite3_int64 id = 0;
  static constexpr std::uint32_t kMagic = 0x52454b59;  // "REKY"
};

// Case folding for key and value names: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic,
// the letters the system's languages use.
char16_t FoldChar(char16_t c) {
  // The folded form is stored in the fold columns and is part of their UNIQUE constraints. With a
  // changed mapping, names written under the old one might no longer be found.
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c < 0xC0) return c;
  // 0xD7 is the multiplication sign in the middle of the capital letters and has no lower case.
  if (c <= 0xDE) return c == 0xD7 ? c : static_cast<char16_t>(c + 32);
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs: even upper, odd lower, except 0x139-0x148 and 0x179-0x17E where odd is upper.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
      // Here the odd code is the capital: 0x139 becomes 0x13A, while 0x13A stays.
      return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    }
    // These codes have no partner next to them, so the even and odd rule below would turn them
    // into unrelated letters.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // Here the even code is the capital: 0x100 becomes 0x101, while 0x101 stays.
    return (c & 1) ? c : static_cast<char16_t>(c + 1);
  }
  // 0x3A2 is an unassigned code; adding 32 would make it 0x3C2, the final sigma.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  // This block of Cyrillic capitals lies 80 below its small letters, not 32: 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

std::u16string Fold(const std::u16string& s) {
  std::u16string r(s);
  for (auto& c : r) c = FoldChar(c);
  return r;
}

// Null becomes the empty text, which is why a null and an empty value name reach the same row.
std::u16string FromWide(const WCHAR* s) {
  if (!s) return {};
  return std::u16string(s);
}

// Splits a key path at backslashes; empty components (doubled or leading backslashes) are skipped.
bool SplitPath(const WCHAR* subKey, std::vector<std::u16string>& parts) {
  // A null or empty path succeeds with no parts. RegCreateKeyEx and RegOpenKeyEx then answer a new
  // handle to the starting key itself, and RegDeleteKey refuses.
  parts.clear();
  std::u16string path = FromWide(subKey);
  // The limit counts the whole path with its backslashes, before the empty components are dropped.
  if (path.size() > kRegMaxKeyPath) return false;
  std::u16string part;
  for (char16_t c : path) {
    if (c == u'\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  // The last component has no backslash after it to push it. A path ending in one leaves part
  // empty here, so no empty name is added.
  if (!part.empty()) parts.push_back(part);
  for (const auto& p : parts) {
    if (p.size() > kRegMaxName) return false;
  }
  return true;
}

// A prepared statement, finalized with its scope. After a failed prepare the binds do nothing and
// Step answers SQLITE_ERROR, so callers need to check only Step. The column readers are meant for
// after a Step that answered SQLITE_ROW.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  Statement& Bind(int i, sqlite3_int64 v) {
    if (ok_) sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::u16string& s) {
    // SQLite takes the length in bytes, hence twice the character count. SQLITE_TRANSIENT makes it
    // copy the text, so a temporary such as the result of Fold may be gone before Step runs.
    if (ok_) sqlite3_bind_text16(stmt_, i, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const BYTE* data, DWORD size) {
    // A null pointer would bind SQL NULL, which the NOT NULL data column refuses. Empty data
    // therefore passes a non-null pointer with size 0 and is stored as an empty blob.
    if (ok_) sqlite3_bind_blob(stmt_, i, size ? static_cast<const void*>(data) : "", static_cast<int>(size), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  sqlite3_int64 Int(int col) { return sqlite3_column_int64(stmt_, col); }
  std::u16string Text(int col) {
    // The text is fetched before its size because this call may convert it to UTF-16; the byte
    // count then belongs to the converted text.
    const void* p = sqlite3_column_text16(stmt_, col);
    int bytes = sqlite3_column_bytes16(stmt_, col);
    if (!p) return {};
    return std::u16string(static_cast<const char16_t*>(p), static_cast<std::size_t>(bytes) / 2);
  }
  std::vector<BYTE> Blob(int col) {
    const void* p = sqlite3_column_blob(stmt_, col);
    int bytes = sqlite3_column_bytes(stmt_, col);
    // SQLite answers a null pointer for an empty blob as well, so a value without data reads as an
    // empty vector.
    if (!p || bytes <= 0) return {};
    const BYTE* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + bytes);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

// The process's connection to the registry database. Every call holds the mutex, so the
// transactions of different threads never interleave on the one connection.
class RegistryDb {
 public:
  // Recursive because a RegistryTransaction holds it while the same thread makes registry calls,
  // each of which locks it again.
  std::recursive_mutex mutex;

  void SetPath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Only remembers the path. The open connection is replaced by the next Get outside a
    // transaction.
    override_ = path;
  }

  std::string Path() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return Resolve();
  }

  // The open database of the current path, or null when it cannot be opened. Inside a
  // transaction the database stays the one it began on.
  sqlite3* Get() {
    // Changing the connection here would close it with the transaction still open and lose its
    // writes.
    if (db_ && depth_ > 0) return db_;
    // Resolved on every call, so a new override or a changed device root is noticed; the
    // connection is reopened only when the path differs.
    std::string path = Resolve();
    if (db_ && path == openPath_) return db_;
    Close();
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error code is not looked at: if the directory is missing afterwards, opening the file
    // fails and reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // SQLite's own connection locking is left off because the mutex of this class already lets in
    // one thread at a time.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // SQLite usually hands out a connection even when opening fails, and it has to be closed
      // too.
      Close();
      return nullptr;
    }
    // Set before the first statement, since switching the journal mode and BEGIN IMMEDIATE can
    // already meet another program's lock.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // The write lock is taken first, so programs starting together set up the tables one after
    // another. IF NOT EXISTS and OR IGNORE make this harmless on a database already set up. The
    // roots get parent 0, the number that FindChild and KeyId use for no key.
    bool ok = Exec("BEGIN IMMEDIATE") &&
              Exec("CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
                   " name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold))") &&
              Exec("CREATE TABLE IF NOT EXISTS vals(key INTEGER NOT NULL, name TEXT NOT NULL,"
                   " fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold))") &&
              // A key's values in creation order, for the enumeration to go on from the last one.
              Exec("CREATE INDEX IF NOT EXISTS vals_by_key ON vals(key)") &&
              Exec("INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES"
                   " (1, 0, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),"
                   " (2, 0, 'HKEY_CURRENT_USER', 'hkey_current_user'),"
                   " (3, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),"
                   " (4, 0, 'HKEY_USERS', 'hkey_users')") &&
              Exec("COMMIT");
    if (!ok) {
      Exec("ROLLBACK");
      Close();
      return nullptr;
    }
    // Set only after the setup has succeeded, so a failed attempt is tried anew by the next Get.
    openPath_ = path;
    return db_;
  }

  bool Exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  bool Exec(const std::string& sql) { return Exec(sql.c_str()); }

  // Transactions nest: the outermost is a database transaction, each inner one a savepoint in it.
  // An inner one cannot begin once the database has ended the outer one on its own (as it may on
  // a full disk): the writes after it would otherwise be kept one by one.
  bool Begin() {
    // depth_ counts the open levels and names the savepoints: the first Begin runs BEGIN
    // IMMEDIATE, the second makes w1, the third w2. Commit and Rollback may follow only a Begin
    // that answered true, since only then was the level counted.
    if (depth_ == 0) {
      // IMMEDIATE takes the write lock at once, so what a write call reads first, such as whether
      // its key exists, cannot be changed by another program before it writes.
      if (!Exec("BEGIN IMMEDIATE")) return false;
    } else if (sqlite3_get_autocommit(db_) || !Exec("SAVEPOINT w" + std::to_string(depth_))) {
      return false;
    }
    ++depth_;
    return true;
  }
  bool Commit() {
    // Counted down first so that the name matches the one Begin used: at depth 2 it becomes 1 and
    // w1 is released. The level is over even when the commit fails.
    --depth_;
    if (depth_ > 0) return Exec("RELEASE w" + std::to_string(depth_));
    if (Exec("COMMIT")) return true;
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    Exec("ROLLBACK");
    return false;
  }
  void Rollback() {
    --depth_;
    if (depth_ > 0) {
      const std::string name = "w" + std::to_string(depth_);
      Exec("ROLLBACK TO " + name);
      // ROLLBACK TO undoes the writes but leaves the savepoint standing; RELEASE takes it away.
      Exec("RELEASE " + name);
    } else {
      Exec("ROLLBACK");
    }
  }

 private:
  std::string Resolve() const {
    if (!override_.empty()) return override_;
    return GetDeviceRoot() + "/.registry.db";
  }

  void Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    openPath_.clear();
  }

  sqlite3* db_ = nullptr;
  std::string openPath_;
  std::string override_;
  int depth_ = 0;

 public:
  // Where the last value enumeration stood: the index it answered in a key, and that value's row.
  // Valid while the database is unchanged (no write of this connection, no commit of another).
  struct EnumPosition {
    sqlite3* db = nullptr;
    sqlite3_int64 key = 0;
    DWORD index = 0;
    sqlite3_int64 row = 0;
    // The connection's running total of changed rows, which reveals its own writes. The start
    // value -1 matches no real total, so the first enumeration cannot take this position for its
    // own.
    sqlite3_int64 changes = -1;
    // The DataVersion at that time, which reveals commits of other connections; the total above
    // does not count those.
    sqlite3_int64 version = -1;
  };
  // One position serves all keys and threads. Two enumerations taking turns replace each other's
  // position and still get correct answers, only by counting from the start.
  EnumPosition lastValue;
};

RegistryDb& Db() {
  static RegistryDb* db = new RegistryDb();  // never destroyed: keys may be used during exit
  return *db;
}

// The transaction of one write call (inside a RegistryTransaction, a part of it); rolled back
// unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(RegistryDb& db) : db_(db) { active_ = db_.Begin(); }
  ~WriteTransaction() {
    if (active_) db_.Rollback();
  }
  bool active() const { return active_; }
  bool Commit() {
    if (!active_) return false;
    // Cleared before the commit because RegistryDb::Commit ends the level even on failure; the
    // destructor would otherwise roll back a second time and upset depth_.
    active_ = false;
    return db_.Commit();
  }

 private:
  RegistryDb& db_;
  bool active_ = false;
};

// Maps a handle to its key id; 0 for an invalid handle.
sqlite3_int64 KeyId(HKEY key) {
  auto v = reinterpret_cast<std::uintptr_t>(key);
  if (v >= kRootHandleBase && v < kRootHandleBase + 4) return kRootIds[v - kRootHandleBase];
  if (!key) return 0;
  // Any other value is read as a pointer to an OpenKey, so callers must pass a handle from
  // NewHandle that has not been closed.
  auto* open = reinterpret_cast<OpenKey*>(key);
  return open->magic == OpenKey::kMagic ? open->id : 0;
}

bool KeyExists(sqlite3* db, sqlite3_int64 id) {
  Statement s(db, "SELECT 1 FROM keys WHERE id=?");
  s.Bind(1, id);
  return s.Step() == SQLITE_ROW;
}

// Child key id by name, 0 when missing, -1 on a database error.
sqlite3_int64 FindChild(sqlite3* db, sqlite3_int64 parent, const std::u16string& name) {
  Statement s(db, "SELECT id FROM keys WHERE parent=? AND fold=?");
  s.Bind(1, parent).Bind(2, Fold(name));
  int rc = s.Step();
  if (rc == SQLITE_ROW) return s.Int(0);
  // The two failures stay apart so that a write call does not mistake a database error for a
  // missing key and try to create it.
  return rc == SQLITE_DONE ? 0 : -1;
}

// Changes whenever another connection commits; -1 when it cannot be read.
sqlite3_int64 DataVersion(sqlite3* db) {
  Statement s(db, "PRAGMA data_version");
  return s.Step() == SQLITE_ROW ? s.Int(0) : -1;
}

HKEY NewHandle(sqlite3_int64 id) {
  // Each call allocates a handle of its own, even for a key that is already open; the caller owns
  // it until RegCloseKey frees it.
  auto* open = new OpenKey();
  open->id = id;
  return reinterpret_cast<HKEY>(open);
}

struct ValueRow {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Copies a name into a caller's buffer by the enumeration rules.
LONG CopyName(const std::u16string& name, WCHAR* buffer, DWORD* length) {
  if (!buffer || !length) return ERROR_INVALID_PARAMETER;
  // The capacity includes the terminator, the answered length does not: "Entry" needs a capacity
  // of 6, and with 5 the answer is ERROR_MORE_DATA and length 5. A caller must add one before
  // trying again.
  if (name.size() + 1 > *length) {
    *length = static_cast<DWORD>(name.size());
    return ERROR_MORE_DATA;
  }
  std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
  buffer[name.size()] = 0;
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Copies value data into a caller's buffer by the query rules.
LONG CopyData(const std::vector<BYTE>& data, BYTE* buffer, DWORD* size) {
  // Without a size the data is simply not wanted, which is fine as long as no buffer is given
  // either.
  if (!size) return buffer ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(data.size());
  if (!buffer) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  // Nothing is copied in part: the buffer stays as it was and only the needed size is answered.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed) std::memcpy(buffer, data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

void SetRegistryDatabase(const std::string& hostPath) { Db().SetPath(hostPath); }

std::string GetRegistryDatabase() { return Db().Path(); }

LONG RegCreateKeyEx(HKEY key, const WCHAR* subKey, DWORD, WCHAR*, DWORD, REGSAM, void*, HKEY* result,
                    DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  sqlite3_int64 id = KeyId(key);
  if (!id) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string> parts;
  if (!SplitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
  RegistryDb& reg = Db();
  std::lock_guard<std::recursive_mutex> lock(reg.mutex);
  sqlite3* db = reg.Get();
  if (!db) return ERROR_CANTWRITE;
  // All missing keys of the path are created in this one transaction. If the third of three fails,
  // the first two disappear again.
  WriteTransaction tx(reg);
  if (!tx.active()) return ERROR_CANTWRITE;
  if (!KeyExists(db, id)) return ERROR_KEY_DELETED;
  bool created = false;
  for (const auto& part : parts) {
    sqlite3_int64 child = FindChild(db, id, part);
    if (child < 0) return ERROR_CANTWRITE;
    if (child == 0) {
      Statement ins(db, "INSERT INTO keys(parent, name, fold) VALUES(?, ?, ?)");
      ins.Bind(1, id).Bind(2, part).Bind(3, Fold(part));
      if (ins.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
      child = sqlite3_last_insert_rowid(db);
      // Everything below a new key is new too, so once this is set the last key of the path was
      // also created, which is what the disposition reports.
      created = true;
    }
    id = child;
  }
  // The handle is made only after the commit, so a failed call leaves *result untouched and
  // nothing to close.
  if (!tx.Commit()) return ERROR_CANTWRITE;
  *result = NewHandle(id);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, const WCHAR* subKey, DWORD, REGSAM, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  sqlite3_int64 id = KeyId(key);
  if (!id) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string> parts;
  if (!SplitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
  RegistryDb& reg = Db();
  std::lock_guard<std::recursive_mutex> lock(reg.mutex);
  sqlite3* db = reg.Get();
  if (!db) return ERROR_FILE_NOT_FOUND;
  if (!KeyExists(db, id)) return ERROR_KEY_DELETED;
  for (const auto& part : parts) {
    sqlite3_int64 child = FindChild(db, id, part);
    // A database error (-1) is answered like a missing key here.
    if (child <= 0) return ERROR_FILE_NOT_FOUND;
    id = child;
  }
  *result = NewHandle(id);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  auto v = reinterpret_cast<std::uintptr_t>(key);
  if (v >= kRootHandleBase && v < kRootHandleBase + 4) return ERROR_SUCCESS;
  if (!key) return ERROR_INVALID_HANDLE;
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (open->magic != OpenKey::kMagic) return ERROR_INVALID_HANDLE;
  open->magic = 0;
  delete open;
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const WCHAR* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
  sqlite3_int64 id = KeyId(key);
  if (!id) return ERROR_INVALID_HANDLE;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  RegistryDb& reg = Db();
  std::lock_guard<std::recursive_mutex> lock(reg.mutex);
  sqlite3* db = reg.Get();
  if (!db) return ERROR_FILE_NOT_FOUND;
  Statement s(db, "SELECT type, data FROM vals WHERE key=? AND fold=?");
  s.Bind(1, id).Bind(2, Fold(FromWide(valueName)));
  // The key itself is checked only when no value was found, which spares a successful read the
  // second query.
  if (s.Step() != SQLITE_ROW) return KeyExists(db, id) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  // Set before the copy, so the type is known even when the buffer turns out too small.
  if (type) *type = static_cast<DWORD>(s.Int(0));
  return CopyData(s.Blob(1), data, dataSize);
}

LONG RegSetValueEx(HKEY key, const WCHAR* valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  sqlite3_int64 id = KeyId(key);
  if (!id) return ERROR_INVALID_HANDLE;
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  std::u16string name = FromWide(valueName);
  if (name.size() > kRegMaxName) return ERROR_INVALID_PARAMETER;
  RegistryDb& reg = Db();
  std::lock_guard<std::recursive_mutex> lock(reg.mutex);
  sqlite3* db = reg.Get();
  if (!db) return ERROR_CANTWRITE;
  WriteTransaction tx(reg);
  if (!tx.active()) return ERROR_CANTWRITE;
  if (!KeyExists(db, id)) return ERROR_KEY_DELETED;
  // An existing value keeps its place in the enumeration (its row) and its name's spelling.
  Statement s(db,
              "INSERT INTO vals(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?)"
              " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
  s.Bind(1, id).Bind(2, name).Bind(3, Fold(name)).Bind(4, static_cast<sqlite3_int64>(type)).BindBlob(5, data, dataSize);
  if (s.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
  return tx.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteValue(HKEY key, const WCHAR* valueName) {
  sqlite3_int64 id = KeyId(key);
  if (!id) return ERROR_INVALID_HANDLE;
  RegistryDb& reg = Db();
  std::lock_guard<std::recursive_mutex> lock(reg.mutex);
  sqlite3* db = reg.Get();
  if (!db) return ERROR_CANTWRITE;
  WriteTransaction tx(reg);
  if (!tx.active()) return ERROR_CANTWRITE;
  Statement s(db, "DELETE FROM vals WHERE key=? AND fold=?");
  s.Bind(1, id).Bind(2, Fold(FromWide(valueName)));
  if (s.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
  // No row matched, so the value did not exist; the return lets the destructor end the
  // transaction.
  if (sqlite3_changes(db) == 0) return ERROR_FILE_NOT_FOUND;
  return tx.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteKey(HKEY key, const WCHAR* subKey) {
  sqlite3_int64 id = KeyId(key);
  if (!id) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string> parts;
  if (!SplitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
  if (parts.empty()) return ERROR_ACCESS_DENIED;  // never the key itself (roots stay)
  RegistryDb& reg = Db();
  std::lock_guard<std::recursive_mutex> lock(reg.mutex);
  sqlite3* db = reg.Get();
  if (!db) return ERROR_CANTWRITE;
  WriteTransaction tx(reg);
  if (!tx.active()) return ERROR_CANTWRITE;
  for (const auto& part : parts) {
    sqlite3_int64 child = FindChild(db, id, part);
    if (child < 0) return ERROR_CANTWRITE;
    if (child == 0) return ERROR_FILE_NOT_FOUND;
    id = child;
  }
  // Collects the ids of a whole subtree: it starts with the bound id and keeps adding the keys
  // whose parent is already in the tree.
  static const char* const kTree =
      "WITH RECURSIVE tree(id) AS (SELECT ? UNION ALL SELECT k.id FROM keys k JOIN tree t ON k.parent=t.id) ";
  std::string delVals = std::string(kTree) + "DELETE FROM vals WHERE key IN (SELECT id FROM tree)";
  std::string delKeys = std::string(kTree) + "DELETE FROM keys WHERE id IN (SELECT id FROM tree)";
  // The values must go first. The tree is worked out from the keys table, so with the keys already
  // deleted it would hold only the starting id, and the values of all deeper keys would stay
  // behind.
  Statement dv(db, delVals.c_str());
  dv.Bind(1, id);
  if (dv.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
  Statement dk(db, delKeys.c_str());
  dk.Bind(1, id);
  if (dk.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
  return tx.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegEnumValue(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD*, DWORD* type, BYTE* data,
                  DWORD* dataSize) {
  sqlite3_int64 id = KeyId(key);
  if (!id) return ERROR_INVALID_HANDLE;
  if (!name || !nameLength) return ERROR_INVALID_PARAMETER;
  RegistryDb& reg = Db();
  std::lock_guard<std::recursive_mutex> lock(reg.mutex);
  sqlite3* db = reg.Get();
  if (!db) return ERROR_NO_MORE_ITEMS;
  // An enumeration asks for index after index: it goes on from the row of the last answer instead
  // of counting the key's values from the first again (the square of their number in all).
  const RegistryDb::EnumPosition now{db, id, index, 0, sqlite3_total_changes64(db), DataVersion(db)};
  RegistryDb::EnumPosition& last = reg.lastValue;
  // The same index is accepted as well as the next, because a caller repeats it with a larger
  // buffer after ERROR_MORE_DATA. Any write drops the position, since a deleted value moves the
  // later indexes down.
  const bool goOn = last.db == db && last.key == id && last.changes == now.changes && last.version == now.version &&
                    now.version >= 0 && (index == last.index || index == last.index + 1);
  // If index 4 was row 12, asking for 5 takes the first row after 12, asking for 4 again starts at
  // 12 itself, and asking for 7 skips seven rows from the start.
  Statement s(db, goOn ? (index == last.index ? "SELECT name, type, data, rowid FROM vals WHERE key=? AND rowid>=? ORDER BY rowid LIMIT 1"
                                              : "SELECT name, type, data, rowid FROM vals WHERE key=? AND rowid>? ORDER BY rowid LIMIT 1")
                       : "SELECT name, type, data, rowid FROM vals WHERE key=? ORDER BY rowid LIMIT 1 OFFSET ?");
  s.Bind(1, id).Bind(2, goOn ? last.row : static_cast<sqlite3_int64>(index));
  if (s.Step() != SQLITE_ROW) return KeyExists(db, id) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
  std::u16string valueName = s.Text(0);
  std::vector<BYTE> bytes = s.Blob(2);
  if (type) *type = static_cast<DWORD>(s.Int(1));
  // Remembered before the copies, so the position also holds when a buffer is too small.
  last = now;
  last.row = s.Int(3);
  LONG nameResult = CopyName(valueName, name, nameLength);
  // Both copies run even if the first fails, so one call answers both needed sizes; the name's
  // error is reported first.
  LONG dataResult = CopyData(bytes, data, dataSize);
  if (nameResult != ERROR_SUCCESS) return nameResult;
  return dataResult;
}

LONG RegEnumKeyEx(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD*, WCHAR* keyClass,
                  DWORD* classLength, FILETIME*) {
  sqlite3_int64 id = KeyId(key);
  if (!id) return ERROR_INVALID_HANDLE;
  if (!name || !nameLength) return ERROR_INVALID_PARAMETER;
  RegistryDb& reg = Db();
  std::lock_guard<std::recursive_mutex> lock(reg.mutex);
  sqlite3* db = reg.Get();
  if (!db) return ERROR_NO_MORE_ITEMS;
  // Ids grow as keys are added, which gives the creation order. Each call skips index rows from
  // the start.
  Statement s(db, "SELECT name FROM keys WHERE parent=? ORDER BY id LIMIT 1 OFFSET ?");
  s.Bind(1, id).Bind(2, static_cast<sqlite3_int64>(index));
  if (s.Step() != SQLITE_ROW) return KeyExists(db, id) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
  // Classes passed to RegCreateKeyEx are not stored, so an empty one is answered.
  if (keyClass && classLength && *classLength) keyClass[0] = 0;
  if (classLength) *classLength = 0;
  return CopyName(s.Text(0), name, nameLength);
}

LONG RegQueryInfoKey(HKEY key, WCHAR* keyClass, DWORD* classLength, DWORD*, DWORD* subKeys,
                     DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                     DWORD* maxValueLength, DWORD*, FILETIME*) {
  sqlite3_int64 id = KeyId(key);
  if (!id) return ERROR_INVALID_HANDLE;
  RegistryDb& reg = Db();
  std::lock_guard<std::recursive_mutex> lock(reg.mutex);
  sqlite3* db = reg.Get();
  if (!db) return ERROR_FILE_NOT_FOUND;
  if (!KeyExists(db, id)) return ERROR_KEY_DELETED;
  DWORD keyCount = 0, keyMax = 0, valueCount = 0, valueNameMax = 0, valueMax = 0;
  Statement k(db, "SELECT name FROM keys WHERE parent=?");
  k.Bind(1, id);
  while (k.Step() == SQLITE_ROW) {
    ++keyCount;
    // Measured on the UTF-16 text, so it agrees with the lengths CopyName answers; a buffer needs
    // one more for the terminator.
    keyMax = std::max(keyMax, static_cast<DWORD>(k.Text(0).size()));
  }
  Statement v(db, "SELECT name, length(data) FROM vals WHERE key=?");
  v.Bind(1, id);
  while (v.Step() == SQLITE_ROW) {
    ++valueCount;
    valueNameMax = std::max(valueNameMax, static_cast<DWORD>(v.Text(0).size()));
    valueMax = std::max(valueMax, static_cast<DWORD>(v.Int(1)));
  }
  if (keyClass && classLength && *classLength) keyClass[0] = 0;
  if (classLength) *classLength = 0;
  if (maxClassLength) *maxClassLength = 0;
  if (subKeys) *subKeys = keyCount;
  if (maxSubKeyLength) *maxSubKeyLength = keyMax;
  if (values) *values = valueCount;
  if (maxValueNameLength) *maxValueNameLength = valueNameMax;
  if (maxValueLength) *maxValueLength = valueMax;
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) { return KeyId(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

RegistryTransaction::RegistryTransaction() {
  RegistryDb& reg = Db();
  // Held until the transaction ends: the other threads' calls must not land inside it.
  reg.mutex.lock();
  open_ = true;
  // When no transaction could be started the mutex stays locked all the same until Finish, and
  // Commit answers ERROR_CANTWRITE.
  active_ = reg.Get() != nullptr && reg.Begin();
}

RegistryTransaction::~RegistryTransaction() { Finish(false); }

LONG RegistryTransaction::Commit() { return Finish(true) ? ERROR_SUCCESS : ERROR_CANTWRITE; }

void RegistryTransaction::Rollback() { Finish(false); }

bool RegistryTransaction::Finish(bool commit) {
  // Only the first call does anything. This lets the destructor follow a Commit or Rollback
  // without unlocking the mutex twice.
  if (!open_) return false;
  RegistryDb& reg = Db();
  bool kept = false;
  if (active_) {
    if (commit) {
      // Inside another RegistryTransaction this only releases a savepoint, and the outer one can
      // still undo the writes.
      kept = reg.Commit();
    } else {
      reg.Rollback();
    }
  }
  active_ = false;
  open_ = false;
  // Must run on the thread that constructed the object, because the mutex belongs to that thread.
  reg.mutex.unlock();
  return kept;
}

}  // namespace ce
