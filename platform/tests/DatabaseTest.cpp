/*
 * Exercises the device database calls end to end: mounting a volume, creating and opening
 * databases, and seeking, reading, writing and deleting records. Most tests share a fixture that
 * remembers the mounted volume and the handles opened through it, so that handles are closed
 * before the volume goes away. Volumes are SQLite files under the mapped device path, which lets
 * some tests reach behind the calls: they cut the file, put another one in its place, or lock it
 * from a forked process. Records are written through one helper and read back through others that
 * move or use the handle's current record, so the order of seeks and reads matters.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Utf8.h"

namespace {

using namespace ce;

// The type half of an id says which member of val is in use: CEVT_LPWSTR goes with Text() and
// lpwstr, CEVT_R8 with Number() and dblVal. Neither helper checks that the id fits.
constexpr CEPROPID kName = MakePropID(0x4013, CEVT_LPWSTR);
constexpr CEPROPID kCity = MakePropID(0x4041, CEVT_LPWSTR);
constexpr CEPROPID kStamp = MakePropID(0x0001, CEVT_LPWSTR);
constexpr CEPROPID kValue = MakePropID(0x0004, CEVT_R8);

// Stores the pointer, not the characters, so the text must outlive the call that uses the value.
// The zeroed struct leaves wFlags clear, which makes this a plain write and not a delete.
CEPROPVAL Text(CEPROPID id, const char16_t* text) {
  CEPROPVAL v{};
  v.propid = id;
  v.val.lpwstr = text;
  return v;
}

CEPROPVAL Number(CEPROPID id, double value) {
  CEPROPVAL v{};
  v.propid = id;
  v.val.dblVal = value;
  return v;
}

class DatabaseTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed. Handles go first, as they belong to databases inside
  // the volume.
  void TearDown() override {
    for (HANDLE h : handles_) CloseHandle(h);
    if (mounted_) CeUnmountDBVol(&volume_);
  }

  std::string HostVolume() const { return MapDevicePath(u"\\VM.cdb"); }

  // A failed assertion returns from this method only, not from the test that called it. mounted_
  // then stays false, so TearDown does not unmount a volume that was never mounted.
  void Mount(DWORD flags = OPEN_ALWAYS) {
    ASSERT_TRUE(CeMountDBVol(&volume_, u"\\VM.cdb", flags));
    mounted_ = true;
  }
  // Lets a test give up the volume midway and mount it again. The handle list is emptied so that
  // TearDown does not close the same handles a second time.
  void Unmount() {
    for (HANDLE h : handles_) CloseHandle(h);
    handles_.clear();
    if (mounted_) {
      EXPECT_TRUE(CeUnmountDBVol(&volume_));
    }
    mounted_ = false;
  }

  // Opens the database, creating it with one sort order on sortProperty.
  HANDLE Open(const char16_t* name, CEPROPID sortProperty, DWORD sortFlags, CEOID* oid = nullptr) {
    // Tries to open first and creates only when that fails, so after a remount the existing
    // database and its records are found again. sortFlags counts only for a new database; an
    // existing one keeps the order it was made with.
    CEOID id = 0;
    HANDLE h = CeOpenDatabaseEx(&volume_, &id, name, sortProperty, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      CEDBASEINFO info{};
      info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDSORTSPEC;
      // copy() writes no terminator. The zeroed info supplies it, as at most CEDB_MAXDBASENAMELEN
      // - 1 characters are copied.
      std::u16string(name).copy(info.szDbaseName, CEDB_MAXDBASENAMELEN - 1);
      info.wNumSortOrder = 1;
      info.rgSortSpecs[0] = SORTORDERSPEC{sortProperty, sortFlags};
      EXPECT_NE(CeCreateDatabaseEx(&volume_, &info), 0u);
      h = CeOpenDatabaseEx(&volume_, &id, name, sortProperty, 0, nullptr);
    }
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    handles_.push_back(h);
    if (oid) *oid = id;
    return h;
  }

  // Record id 0 asks for a new record. The result is the new record's id, or 0 when the write was
  // refused.
  static CEOID Add(HANDLE db, std::vector<CEPROPVAL> props) {
    return CeWriteRecordProps(db, 0, static_cast<WORD>(props.size()), props.data());
  }

  // The text of one property of the current record; "<absent>" when it has none.
  static std::u16string ReadText(HANDLE db, CEPROPID id) {
    // The buffer receives the CEPROPVAL with its text behind it, hence the alignment. The text
    // pointer leads into this local buffer, so the value is copied into a string before returning.
    alignas(CEPROPVAL) BYTE buffer[512];
    BYTE* p = buffer;
    DWORD size = sizeof buffer;
    WORD count = 1;
    if (CeReadRecordProps(db, 0, &count, &id, &p, &size) == 0) return u"<failed>";
    const auto* v = reinterpret_cast<const CEPROPVAL*>(buffer);
    // An absent property does not fail the read: the call still returns the record, and the flag
    // on the value tells that nothing was found.
    return (v->wFlags & CEDB_PROPNOTFOUND) ? u"<absent>" : std::u16string(v->val.lpwstr);
  }

  // Every record's value of one text property, in sort order.
  static std::vector<std::u16string> List(HANDLE db, CEPROPID id) {
    // Ends when a seek past the last record returns 0. This moves the handle's current record, so
    // a test that reads afterwards must seek again.
    std::vector<std::u16string> out;
    for (DWORD i = 0; CeSeekDatabase(db, CEDB_SEEK_BEGINNING, i, nullptr) != 0; ++i) out.push_back(ReadText(db, id));
    return out;
  }

  // Gives -1 when the database cannot be queried, to tell that apart from an empty one, which
  // gives 0.
  static int Count(const CEOID oid, CEGUID& volume) {
    CEOIDINFO info{};
    if (!CeOidGetInfoEx(&volume, oid, &info)) return -1;
    return info.infDatabase.wNumRecords;
  }

  // Declared first and so destroyed last, after TearDown has unmounted the volume.
  TestDeviceRoot root_;
  CEGUID volume_{};
  bool mounted_ = false;
  std::vector<HANDLE> handles_;
};

using Names = std::vector<std::u16string>;

TEST_F(DatabaseTest, SortOrdersIgnoreCaseAndKeepCreationOrderForEqualValues) {
  Mount();
  HANDLE up = Open(u"Names", kName, CEDB_SORT_CASEINSENSITIVE);
  HANDLE down = Open(u"Stamps", kStamp, CEDB_SORT_CASEINSENSITIVE | CEDB_SORT_DESCENDING);
  for (const char16_t* name : {u"müller", u"Adler", u"MÜLLER", u"zeh", u"Bär"}) ASSERT_NE(Add(up, {Text(kName, name)}), 0u);
  ASSERT_NE(Add(up, {Text(kCity, u"no name")}), 0u);
  // "müller" and "MÜLLER" fold alike (ü is a Latin-1 capital's partner); the older one comes first.
  EXPECT_EQ(List(up, kName), (Names{u"Adler", u"Bär", u"müller", u"MÜLLER", u"zeh", u"<absent>"}));

  // Fixed-width digits make text order the same as time order. The second and fourth stamps are
  // equal, to show how a descending order treats ties.
  for (const char16_t* stamp : {u"20260101000000", u"20260301000000", u"20260201000000", u"20260301000000"})
    ASSERT_NE(Add(down, {Text(kStamp, stamp), Text(kCity, stamp)}), 0u);
  // A record without the sort property comes last in the descending order too, just as in the
  // ascending one above.
  ASSERT_NE(Add(down, {Text(kCity, u"unstamped")}), 0u);
  const Names stamps = List(down, kStamp);
  EXPECT_EQ(stamps, (Names{u"20260301000000", u"20260301000000", u"20260201000000", u"20260101000000", u"<absent>"}));
  // Descending: of two equal stamps the newer record comes first.
  ASSERT_NE(CeSeekDatabase(down, CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
  // The two texts are equal, so only the record ids can tell them apart. Ids grow with creation,
  // so the larger one is the newer record.
  const CEOID first = CeSeekDatabase(down, CEDB_SEEK_BEGINNING, 0, nullptr);
  const CEOID second = CeSeekDatabase(down, CEDB_SEEK_BEGINNING, 1, nullptr);
  EXPECT_GT(first, second);
}

TEST_F(DatabaseTest, SeeksReadsWritesAndDeletes) {
  Mount();
  CEOID oid = 0;
  HANDLE db = Open(u"Names", kName, CEDB_SORT_CASEINSENSITIVE, &oid);
  EXPECT_EQ(Count(oid, volume_), 0);
  EXPECT_EQ(CeSeekDatabase(db, CEDB_SEEK_BEGINNING, 0, nullptr), 0u);  // empty
  const CEOID anna = Add(db, {Text(kName, u"Anna"), Number(kValue, 1.5)});
  const CEOID berta = Add(db, {Text(kName, u"Berta"), Number(kValue, 2.5)});
  const CEOID mueller = Add(db, {Text(kName, u"MÜLLER"), Text(kCity, u"Köln")});
  ASSERT_NE(anna, 0u);
  ASSERT_NE(berta, 0u);
  ASSERT_NE(mueller, 0u);
  EXPECT_EQ(Count(oid, volume_), 3);

  // A value no seek here can return, so the check below proves that the index was really written.
  DWORD index = 99;
  EXPECT_EQ(CeSeekDatabase(db, CEDB_SEEK_BEGINNING, 1, &index), berta);
  EXPECT_EQ(index, 1u);
  // Offset 0 from the end is the last record itself, not a place behind it.
  EXPECT_EQ(CeSeekDatabase(db, CEDB_SEEK_END, 0, &index), mueller);
  EXPECT_EQ(index, 2u);
  // The offset is signed but travels in an unsigned parameter. The seek above left index 2
  // current, so -2 leads to index 0, Anna.
  EXPECT_EQ(CeSeekDatabase(db, CEDB_SEEK_CURRENT, static_cast<DWORD>(-2), nullptr), anna);
  EXPECT_EQ(CeSeekDatabase(db, CEDB_SEEK_CEOID, berta, nullptr), berta);
  EXPECT_EQ(CeSeekDatabase(db, CEDB_SEEK_BEGINNING, 3, nullptr), 0u);  // past the end: current stays
  EXPECT_EQ(ReadText(db, kName), u"Berta");
  // Reading does not move the current record.
  EXPECT_EQ(ReadText(db, kName), u"Berta");

  const CEPROPVAL wanted = Text(kName, u"müller");
  // The key is passed as an address inside an integer, so the CEPROPVAL must stay alive during the
  // call. The match ignores case, as the sort order does.
  EXPECT_EQ(CeSeekDatabase(db, CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<std::uintptr_t>(&wanted), &index), mueller);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(ReadText(db, kCity), u"Köln");
  // A mere prefix of "MÜLLER": an equal seek compares the whole text.
  const CEPROPVAL missing = Text(kName, u"Mülle");
  EXPECT_EQ(CeSeekDatabase(db, CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<std::uintptr_t>(&missing), nullptr), 0u);
  // At or after a value, without case; nothing after the last.
  const struct {
    const char16_t* name;
    CEOID expected;
  } atOrAfter[] = {{u"", anna}, {u"anna", anna}, {u"b", berta}, {u"Bertb", mueller}, {u"MÜLLER", mueller}, {u"x", 0}};
  for (const auto& c : atOrAfter) {
    SCOPED_TRACE(ToUtf8(c.name));
    const CEPROPVAL key = Text(kName, c.name);
    EXPECT_EQ(CeSeekDatabase(db, CEDB_SEEK_VALUEGREATER, reinterpret_cast<std::uintptr_t>(&key), nullptr), c.expected);
  }

  // Every property at once, a double among them.
  ASSERT_EQ(CeSeekDatabase(db, CEDB_SEEK_BEGINNING, 0, nullptr), anna);
  alignas(CEPROPVAL) BYTE buffer[512];
  BYTE* p = buffer;
  DWORD size = sizeof buffer;
  // With no id list the call returns all properties of the record and sets count to their number,
  // here name and value.
  WORD count = 0;
  ASSERT_EQ(CeReadRecordProps(db, 0, &count, nullptr, &p, &size), anna);
  ASSERT_EQ(count, 2);
  const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer);
  // Goes by propid, so the test does not depend on the order in which the properties are returned.
  for (int i = 0; i < count; ++i) {
    if (values[i].propid == kValue) {
      EXPECT_EQ(values[i].val.dblVal, 1.5);
    } else {
      EXPECT_EQ(values[i].propid, kName);
      EXPECT_EQ(std::u16string(values[i].val.lpwstr), u"Anna");
    }
  }

  // A too small buffer fails and tells the size; with the reallocation flag it grows.
  BYTE small[8];
  p = small;
  size = sizeof small;
  count = 1;
  const CEPROPID name = kName;
  EXPECT_EQ(CeReadRecordProps(db, 0, &count, &name, &p, &size), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // One CEPROPVAL plus "Anna" with its terminator, 4 + 1 = 5 characters.
  EXPECT_EQ(size, sizeof(CEPROPVAL) + 5 * sizeof(WCHAR));
  // Starting from null and size 0, the call allocates the block itself, and the caller must
  // release it with free(). The failed read before has not moved the current record, so this is
  // still Anna.
  BYTE* grown = nullptr;
  size = 0;
  ASSERT_EQ(CeReadRecordProps(db, CEDB_ALLOWREALLOC, &count, &name, &grown, &size), anna);
  EXPECT_EQ(std::u16string(reinterpret_cast<CEPROPVAL*>(grown)->val.lpwstr), u"Anna");
  std::free(grown);

  // Overwrite one property, delete another: the rest of the record stays.
  CEPROPVAL change[] = {Text(kCity, u"Bonn"), Number(kValue, 0)};
  // The flag turns this entry into a deletion, so the 0 given as its number is not stored.
  change[1].wFlags = CEDB_PROPDELETE;
  ASSERT_EQ(CeWriteRecordProps(db, anna, 2, change), anna);
  ASSERT_EQ(CeSeekDatabase(db, CEDB_SEEK_CEOID, anna, nullptr), anna);
  EXPECT_EQ(ReadText(db, kCity), u"Bonn");
  EXPECT_EQ(ReadText(db, kName), u"Anna");
  const CEPROPID value = kValue;
  // p still points at the small buffer. It must be set back, because the check below looks through
  // values, which points into buffer.
  p = buffer;
  size = sizeof buffer;
  count = 1;
  ASSERT_NE(CeReadRecordProps(db, 0, &count, &value, &p, &size), 0u);
  EXPECT_TRUE(values[0].wFlags & CEDB_PROPNOTFOUND);

  // Deleting the current record makes the next one current.
  ASSERT_EQ(CeSeekDatabase(db, CEDB_SEEK_BEGINNING, 1, nullptr), berta);
  ASSERT_TRUE(CeDeleteRecord(db, berta));
  EXPECT_EQ(ReadText(db, kName), u"MÜLLER");
  EXPECT_FALSE(CeDeleteRecord(db, berta));
  EXPECT_EQ(Count(oid, volume_), 2);
  EXPECT_EQ(List(db, kName), (Names{u"Anna", u"MÜLLER"}));
}

TEST_F(DatabaseTest, RefusesBadCalls) {
  Mount();
  HANDLE db = Open(u"Names", kName, CEDB_SORT_CASEINSENSITIVE);
  CEDBASEINFO info{};
  info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDSORTSPEC;
  // Differs from the existing "Names" only in case, which is enough to count as a duplicate.
  std::u16string(u"NAMES").copy(info.szDbaseName, 31);
  EXPECT_EQ(CeCreateDatabaseEx(&volume_, &info), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DUP_NAME);
  EXPECT_EQ(CeOpenDatabaseEx(&volume_, nullptr, u"Missing", 0, 0, nullptr), INVALID_HANDLE_VALUE);
  // The database exists but has no sort order on the city, so it cannot be opened with that one.
  EXPECT_EQ(CeOpenDatabaseEx(&volume_, nullptr, u"Names", kCity, 0, nullptr), INVALID_HANDLE_VALUE);

  CEPROPVAL wrongType{};
  wrongType.propid = MakePropID(7, 0x0003);  // a 32-bit number: not kept by these databases
  EXPECT_EQ(CeWriteRecordProps(db, 0, 1, &wrongType), 0u);
  // The valid entry comes first, so a call that wrote entries as it went would leave a record
  // behind for the List() check below to find.
  const CEPROPVAL good[] = {Text(kName, u"x"), wrongType};
  EXPECT_EQ(CeWriteRecordProps(db, 0, 2, good), 0u);  // nothing of a refused call is written
  // The one entry passed is valid; the call fails because no record has this id. Writing to an
  // unknown id does not create it.
  EXPECT_EQ(CeWriteRecordProps(db, 12345, 1, good), 0u);
  EXPECT_EQ(List(db, kName), Names{});
  EXPECT_EQ(CeSeekDatabase(db, 0x10, 0, nullptr), 0u);
  EXPECT_EQ(CeSeekDatabase(nullptr, CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(DatabaseTest, RecordsPersistAcrossRemountsAndProcesses) {
  Mount();
  HANDLE db = Open(u"Names", kName, CEDB_SORT_CASEINSENSITIVE);
  ASSERT_NE(Add(db, {Text(kName, u"Parent")}), 0u);
  // Must come before fork(): an open SQLite connection may not be carried into a child process.
  Unmount();

  // Another program of the device adds a record and sees this one.
  const pid_t child = fork();
  if (child == 0) {
    // The child uses no test assertions, since their failures would be recorded in its own copy of
    // the test program. It gathers the outcome in ok and reports it as the exit code.
    CEGUID v{};
    bool ok = CeMountDBVol(&v, u"\\VM.cdb", OPEN_ALWAYS);
    HANDLE h = ok ? CeOpenDatabaseEx(&v, nullptr, u"Names", kName, 0, nullptr) : INVALID_HANDLE_VALUE;
    ok = h != INVALID_HANDLE_VALUE && ReadText(h, kName) == u"Parent" && Add(h, {Text(kName, u"Child")}) != 0;
    // _exit() skips destructors and exit handlers, so the child does not tear down its copy of the
    // fixture and the test runner.
    _exit(ok ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Mount();
  db = Open(u"Names", kName, CEDB_SORT_CASEINSENSITIVE);
  // "Child" was added later but sorts first, so the order comes from the name and not from
  // creation.
  EXPECT_EQ(List(db, kName), (Names{u"Child", u"Parent"}));
  // Mounting a mounted volume gives the same id.
  CEGUID again{};
  ASSERT_TRUE(CeMountDBVol(&again, u"\\vm.CDB", OPEN_ALWAYS));
  EXPECT_EQ(std::memcmp(&again, &volume_, sizeof again), 0);
  EXPECT_TRUE(CeUnmountDBVol(&again));
}

TEST_F(DatabaseTest, ObjectStoreLivesInMemoryForTheRun) {
  CEGUID store{};
  CEDBASEINFO info{};
  // Without CEDB_VALIDSORTSPEC no sort order is made, so the database is later opened with sort
  // property 0.
  info.dwFlags = CEDB_VALIDNAME;
  std::u16string(u"InStore").copy(info.szDbaseName, 31);
  const CEOID oid = CeCreateDatabaseEx(&store, &info);
  ASSERT_NE(oid, 0u);
  HANDLE db = CeOpenDatabaseEx(&store, nullptr, u"InStore", 0, 0, nullptr);
  ASSERT_NE(db, INVALID_HANDLE_VALUE);
  ASSERT_NE(Add(db, {Text(kName, u"second")}), 0u);
  ASSERT_NE(Add(db, {Text(kName, u"first")}), 0u);
  EXPECT_EQ(List(db, kName), (Names{u"second", u"first"}));  // no sort order: creation order
  CEOIDINFO oidInfo{};
  ASSERT_TRUE(CeOidGetInfo(oid, &oidInfo));
  EXPECT_EQ(oidInfo.infDatabase.wNumRecords, 2);
  // This handle was not opened through the fixture, so the test closes it itself, and does so
  // before deleting the database.
  CloseHandle(db);
  EXPECT_TRUE(CeDeleteDatabaseEx(&store, oid));
  EXPECT_FALSE(std::filesystem::exists(HostVolume()));
}

TEST_F(DatabaseTest, AFileThatIsNoVolumeIsKeptAsideWhenReplaced) {
  // A volume with a record, to be cut short later.
  Mount();
  HANDLE db = Open(u"Names", kName, CEDB_SORT_CASEINSENSITIVE);
  // 200 records of over 400 characters each spread the data over many pages, so that cutting the
  // file in half really loses content.
  for (int i = 0; i < 200; ++i) {
    const std::u16string name = u"Name " + std::u16string(400, static_cast<char16_t>(u'a' + i % 26));
    ASSERT_NE(Add(db, {Text(kName, name.c_str())}), 0u);
  }
  Unmount();
  const std::string whole = HostVolume() + ".whole";
  std::filesystem::copy_file(HostVolume(), whole);
  const auto full = std::filesystem::file_size(whole);

  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"garbage", std::string(5000, 'x')},
      {"cut in the header", "SQLite format 3"},
      {"cut in the middle", ""},  // filled from the volume below
      {"another database", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = HostVolume();
    // Each round starts from the intact volume, since the round before left a new, empty one at
    // this path.
    std::filesystem::copy_file(whole, path, std::filesystem::copy_options::overwrite_existing);
    if (std::string(c.what) == "cut in the middle") {
      std::filesystem::resize_file(path, full / 2);
    } else if (std::string(c.what) == "another database") {
      // Without this, SQLite would open the volume just copied here and add the table to it,
      // instead of making an unrelated database.
      std::filesystem::remove(path);
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE t(x); INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(other);
    } else {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
    }
    const auto before = std::filesystem::file_size(path);
    CEGUID v{};
    EXPECT_FALSE(CeMountDBVol(&v, u"\\VM.cdb", OPEN_ALWAYS));
    EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
    EXPECT_EQ(std::filesystem::file_size(path), before) << "an unreadable file is left as it is";
    ASSERT_TRUE(CeMountDBVol(&v, u"\\VM.cdb", CREATE_ALWAYS));
    // The set-aside file has the size of the refused one. In later rounds this also shows that the
    // .bad file of the round before was replaced, for example 5000 bytes by 15.
    EXPECT_EQ(std::filesystem::file_size(path + ".bad"), before);
    HANDLE h = CeOpenDatabaseEx(&v, nullptr, u"Names", 0, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);  // the new volume is empty
    ASSERT_TRUE(CeUnmountDBVol(&v));
    // The new volume opens again.
    ASSERT_TRUE(CeMountDBVol(&v, u"\\VM.cdb", OPEN_EXISTING));
    ASSERT_TRUE(CeUnmountDBVol(&v));
  }
}

TEST_F(DatabaseTest, AVolumeThatCannotBeMadeIsNoBadFormat) {
  CEGUID v{};
  // The same missing folder gives two errors: OPEN_ALWAYS has to make the file and lacks the path,
  // while OPEN_EXISTING just reports that there is no such file.
  EXPECT_FALSE(CeMountDBVol(&v, u"\\Missing\\VM.cdb", OPEN_ALWAYS));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(CeMountDBVol(&v, u"\\Missing\\VM.cdb", OPEN_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(DatabaseTest, AVolumeBusyInAnotherProcessIsWaitedFor) {
  Mount();
  HANDLE db = Open(u"Names", kName, CEDB_SORT_CASEINSENSITIVE);
  ASSERT_NE(Add(db, {Text(kName, u"before")}), 0u);
  Unmount();

  // Another process holds the volume's write lock for a while.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    sqlite3* other = nullptr;
    // BEGIN IMMEDIATE takes the write lock at once. The DELETE matches no row, so the records stay
    // as they are.
    bool ok = sqlite3_open(MapDevicePath(u"\\VM.cdb").c_str(), &other) == SQLITE_OK &&
              sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM props WHERE 0", nullptr, nullptr, nullptr) == SQLITE_OK;
    const char byte = ok ? 1 : 0;
    ok = write(ready[1], &byte, 1) == 1 && ok;
    usleep(700 * 1000);
    ok = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(other);
    _exit(ok ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  // Timing starts after the child's byte, when up to 700 ms of the lock remain. The limit of 300
  // ms below leaves 400 ms for a parent that is scheduled late, and covers mount, open and write
  // together.
  const auto start = std::chrono::steady_clock::now();
  Mount();  // never refused because the file is busy
  db = Open(u"Names", kName, CEDB_SORT_CASEINSENSITIVE);
  EXPECT_NE(Add(db, {Text(kName, u"after")}), 0u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(List(db, kName), (Names{u"after", u"before"}));
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
