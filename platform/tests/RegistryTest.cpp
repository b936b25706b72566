/*
 * Runs the registry calls against a real database file: keys, values, enumeration, deletion,
 * length limits, nested transactions and use by several processes at once. The fixture points the
 * registry at a database in a new temporary folder before each test and removes the folder
 * afterwards, so tests may reuse key names. Helpers from the support header reach the database
 * past the registry calls, to change it as another program would, to count what is committed or to
 * make a write fail. The last test does without the fixture, since there the device root itself
 * chooses the database.
 */
#include "platform/Registry.h"
#include "platform/RegistryTransaction.h"

#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/RegistryDatabase.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ce;

// Every test runs on a registry database of its own.
class RegistryTest : public ::testing::Test {
 protected:
  // mkdtemp writes the folder's final name over the X's, so the template has to be a writable
  // array and not a pointer to a literal. If it fails, the ASSERT keeps the test body from
  // running.
  void SetUp() override {
    char tmpl[] = "/tmp/velomar-registry-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    SetRegistryDatabase(dir_ + "/.registry.db");
  }
  // The database setting is changed before the folder goes, so the registry is not left pointing
  // at a file in a removed folder.
  void TearDown() override {
    SetRegistryDatabase("");
    std::filesystem::remove_all(dir_);
  }

  // Creates every missing key along the path. A failure is recorded but does not stop the test,
  // and the caller closes the handle returned.
  static HKEY Create(HKEY root, const char16_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }
  // Hands the result code back unchecked, unlike Create, so that tests can also expect a failure.
  static LONG Open(HKEY root, const char16_t* path, HKEY* key) {
    return RegOpenKeyEx(root, path, 0, KEY_READ, key);
  }
  static void SetDword(HKEY key, const char16_t* name, DWORD v) {
    // Lowest byte first, whatever the host's order: 0xDEADBEEF is stored as EF BE AD DE.
    BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    EXPECT_EQ(RegSetValueEx(key, name, 0, REG_DWORD, b, 4), ERROR_SUCCESS);
  }
  static std::vector<std::u16string> ValueNames(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
      WCHAR name[256];
      // The length goes in as the room including the terminator and comes out as the length
      // without it, so it is set anew in each round. 256 fits the longest name allowed, 255
      // characters.
      DWORD len = 256;
      LONG rc = RegEnumValue(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(rc, ERROR_SUCCESS);
      names.emplace_back(name, len);
    }
    return names;
  }
  // Lists the direct children only: for "Software\KORVEX" that is "Velomar", without the keys
  // below it.
  static std::vector<std::u16string> SubKeyNames(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
      WCHAR name[256];
      DWORD len = 256;
      LONG rc = RegEnumKeyEx(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(rc, ERROR_SUCCESS);
      names.emplace_back(name, len);
    }
    return names;
  }

  std::string dir_;
};

TEST_F(RegistryTest, CreateOpensExistingKeysWithoutRegardToCase) {
  DWORD disposition = 0;
  HKEY a = Create(HKEY_CURRENT_USER, u"Software\\KORVEX\\Velomar\\CommonSettings", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // From here on a and b are two handles of one key; the value written through a is read through
  // b, under another spelling of its name too.
  HKEY b = Create(HKEY_CURRENT_USER, u"SOFTWARE\\korvex\\VELOMAR\\commonsettings", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  SetDword(a, u"LangID", 7);
  DWORD v = 0, size = 4, type = 0;
  EXPECT_EQ(RegQueryValueEx(b, u"LANGID", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(v, 7u);
  // The roots are separate trees.
  HKEY other = nullptr;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\KORVEX", &other), ERROR_FILE_NOT_FOUND);
  // Enumeration shows the spelling of the first creation.
  HKEY korvex = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\KORVEX", &korvex), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyNames(korvex), std::vector<std::u16string>{u"Velomar"});
  // Non-ASCII letters fold too.
  HKEY umlaut = Create(HKEY_CURRENT_USER, u"Software\\\u00C4rger");
  HKEY lower = nullptr;
  // The path differs from the created one in the case of the umlaut (U+00C4 against U+00E4) and of
  // the ASCII letters around it.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, u"software\\\u00E4RGER", &lower), ERROR_SUCCESS);
  for (HKEY k : {a, b, korvex, umlaut, lower}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ValuesOfEveryTypeRoundTripAndAnswerTheirSize) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Test");
  const char16_t text[] = u"Storage Card\\Maps";
  // Sizes are in bytes and include the terminator here: 17 characters and the terminator make 36.
  EXPECT_EQ(RegSetValueEx(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text)), ERROR_SUCCESS);
  const BYTE bin[] = {0x0a, 0xff, 0x00};
  EXPECT_EQ(RegSetValueEx(key, u"Blob", 0, REG_BINARY, bin, 3), ERROR_SUCCESS);
  // Null data is accepted with a size of 0. The value then exists with no bytes, which the queries
  // below tell apart from a missing one.
  EXPECT_EQ(RegSetValueEx(key, u"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  SetDword(key, u"Number", 0xDEADBEEF);

  DWORD type = 0, size = 0;
  // Without a buffer the call succeeds and only answers type and size.
  EXPECT_EQ(RegQueryValueEx(key, u"Path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof(text));
  char16_t small[4];
  // Room for 8 bytes where 36 are needed: the call fails, but still answers the full size so that
  // the caller can try again.
  size = sizeof(small);
  EXPECT_EQ(RegQueryValueEx(key, u"Path", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof(text));
  char16_t big[64];
  size = sizeof(big);
  EXPECT_EQ(RegQueryValueEx(key, u"Path", nullptr, &type, reinterpret_cast<BYTE*>(big), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(big), text);

  BYTE out[8] = {};
  size = sizeof(out);
  EXPECT_EQ(RegQueryValueEx(key, u"Blob", nullptr, &type, out, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(out[1], 0xff);
  // Each query overwrites the size with the length found, so the room has to be stated again;
  // otherwise the 3 from the last call would be taken as the buffer size.
  size = sizeof(out);
  EXPECT_EQ(RegQueryValueEx(key, u"Empty", nullptr, &type, out, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(RegQueryValueEx(key, u"Missing", nullptr, &type, out, &size), ERROR_FILE_NOT_FOUND);

  // A multi-string keeps its inner terminators and empty texts.
  const char16_t texts[] = u"Mobil\0G\0\0\0" u"0\0";
  // The literal is in two parts because "\0" followed directly by the digit 0 would be read as a
  // single octal escape. It holds 13 units with the closing terminator, so 26 bytes are written.
  EXPECT_EQ(RegSetValueEx(key, u"Location", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(texts), sizeof(texts)),
            ERROR_SUCCESS);
  char16_t back[32] = {};
  size = sizeof(back);
  EXPECT_EQ(RegQueryValueEx(key, u"Location", nullptr, &type, reinterpret_cast<BYTE*>(back), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_MULTI_SZ);
  // Both strings are built with explicit lengths; built from the bare pointers they would end at
  // the first terminator and compare only "Mobil".
  EXPECT_EQ(std::u16string(back, size / 2), std::u16string(texts, sizeof(texts) / 2));

  // Deleting ignores case as well, so the second call, in the original spelling, finds nothing.
  EXPECT_EQ(RegDeleteValue(key, u"blob"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, u"Blob"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueEx(key, u"Blob", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationFollowsCreationOrderAndReportsSmallBuffers) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Order");
  for (const char16_t* name : {u"Zeta", u"Alpha", u"Mu"}) SetDword(key, name, 1);
  for (const char16_t* name : {u"Zulu", u"Bravo", u"Kilo"}) RegCloseKey(Create(key, name));
  // Rewriting a value keeps its place.
  SetDword(key, u"ZETA", 2);
  // The rewrite as "ZETA" changed neither the position nor the spelling of the name.
  EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"Zeta", u"Alpha", u"Mu"}));
  EXPECT_EQ(SubKeyNames(key), (std::vector<std::u16string>{u"Zulu", u"Bravo", u"Kilo"}));

  WCHAR name[8];
  DWORD len = 4;  // "Zeta" needs 5 with its terminator
  EXPECT_EQ(RegEnumValue(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // Now the name fits, so the data buffer alone is at fault: it has 2 bytes, and the size answered
  // is the 4 of a DWORD.
  len = 5;
  BYTE data[2];
  DWORD size = sizeof(data);
  EXPECT_EQ(RegEnumValue(key, 0, name, &len, nullptr, nullptr, data, &size), ERROR_MORE_DATA) << "data too small";
  EXPECT_EQ(size, 4u);
  len = 4;
  EXPECT_EQ(RegEnumKeyEx(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  len = 5;
  // The three subkeys have the indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(RegEnumKeyEx(key, 3, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  EXPECT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName, &maxData,
                            nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  // The longest names are counted without their terminator: "Bravo" among the subkeys, and "Alpha"
  // among the values below. A caller has to add one for its buffer. The longest data is counted in
  // bytes.
  EXPECT_EQ(maxSub, 5u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 4u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationAfterAChangeCountsFromTheChangedKey) {
  // An enumeration goes on from the value it answered last; a write of this program or of another
  // in between must not make it go on from a value that has moved.
  HKEY key = Create(HKEY_CURRENT_USER, u"Enum");
  for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) SetDword(key, name, 1);
  // Answers "-" for any failure, so an index past the end can be compared like a name.
  auto nameAt = [&](DWORD index) {
    WCHAR name[16];
    DWORD length = 16;
    LONG rc = RegEnumValue(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    return rc == ERROR_SUCCESS ? std::u16string(name, length) : std::u16string(u"-");
  };
  EXPECT_EQ(nameAt(0), u"A");
  EXPECT_EQ(nameAt(1), u"B");
  EXPECT_EQ(nameAt(1), u"B");  // asked again (a buffer was too small)
  EXPECT_EQ(RegDeleteValue(key, u"A"), ERROR_SUCCESS);
  // With A gone the order is B, C, D, E, so index 2 is D. Going on from B, answered last as index
  // 1, would give C.
  EXPECT_EQ(nameAt(2), u"D");
  // This goes past the registry calls, as a write of another program does. It leaves C, D, E:
  // index 3 is past the end, 2 is E and 0 is C.
  ASSERT_TRUE(ExecInRegistryDatabase("DELETE FROM vals WHERE name = 'B'"));
  EXPECT_EQ(nameAt(3), u"-");
  EXPECT_EQ(nameAt(2), u"E");
  EXPECT_EQ(nameAt(0), u"C");
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeTree) {
  HKEY app = Create(HKEY_CURRENT_USER, u"Software\\KORVEX\\Velomar");
  // The path is relative to app, and the two keys in between are created along the way.
  HKEY deep = Create(app, u"A\\B\\C");
  SetDword(deep, u"X", 1);
  SetDword(app, u"Y", 2);
  HKEY korvex = Create(HKEY_CURRENT_USER, u"Software\\KORVEX");
  EXPECT_EQ(RegDeleteKey(korvex, u"velomar"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\KORVEX\\Velomar\\A", &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(SubKeyNames(korvex).empty());
  // Handles of deleted keys report it instead of writing into nowhere.
  BYTE b[4] = {};
  // The deletion went in through the parent, yet the open handle of a key three levels further
  // down notices it. Such handles still have to be closed, as the loop at the end does.
  EXPECT_EQ(RegSetValueEx(deep, u"X", 0, REG_DWORD, b, 4), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKey(korvex, u"Velomar"), ERROR_FILE_NOT_FOUND);
  // An empty path would mean the root itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
  // A re-created key starts empty.
  HKEY again = Create(HKEY_CURRENT_USER, u"Software\\KORVEX\\Velomar");
  // Neither "Y" nor the subkey tree comes back with the name; the old handle app does not stand
  // for the new key.
  EXPECT_TRUE(ValueNames(again).empty());
  for (HKEY k : {app, deep, korvex, again}) RegCloseKey(k);
}

TEST_F(RegistryTest, PathAndNameLimits) {
  struct Case {
    // Lengths are in characters. The path limit counts the separators too, and the component limit
    // holds for each key name by itself.
    std::size_t pathLength;
    std::size_t componentLength;
    LONG expected;
  } cases[] = {
      {1023, 255, ERROR_SUCCESS},
      {1024, 255, ERROR_INVALID_PARAMETER},
      {256, 256, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path " << c.pathLength << " component " << c.componentLength);
    std::u16string path;
    char16_t letter = u'a';
    // Builds components of one repeated letter each. For 1023, four of 255 and three separators
    // fit exactly. For 1024 the loop runs once more and adds a separator with no room left for a
    // letter, so that path differs from the accepted one by a final backslash.
    while (path.size() < c.pathLength) {
      if (!path.empty()) path.push_back(u'\\');
      std::size_t n = std::min(c.componentLength, c.pathLength - path.size());
      path.append(n, letter++);
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), c.expected);
    // A refused call leaves the handle null, so there is something to close only after a success.
    if (key) RegCloseKey(key);
  }
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Names");
  // Value names have the same limit as key names: 255 characters pass and 256 do not.
  std::u16string name(255, u'n');
  EXPECT_EQ(RegSetValueEx(key, name.c_str(), 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  name.push_back(u'n');
  EXPECT_EQ(RegSetValueEx(key, name.c_str(), 0, REG_BINARY, nullptr, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(nullptr, u"x", 0, REG_BINARY, nullptr, 0), ERROR_INVALID_HANDLE);
  RegCloseKey(key);
}

TEST_F(RegistryTest, TransactionKeepsItsWritesTogetherOrNotAtAll) {
  HKEY app = Create(HKEY_CURRENT_USER, u"Software\\App");
  SetDword(app, u"Old", 1);
  SetDword(app, u"Gone", 2);
  // Opens the key anew for every read and answers -1 when the key or the value is missing; the
  // values stored in this test are all positive, so the two cannot be confused.
  auto value = [](const char16_t* path, const char16_t* name) -> long {
    HKEY key = nullptr;
    DWORD v = 0, size = 4;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, 0, &key) != ERROR_SUCCESS) return -1;
    LONG rc = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? static_cast<long>(v) : -1;
  };
  // Covers each kind of write: overwriting, deleting, a new subkey with a value, and a deletion
  // that fails, which must not spoil the writes before it. It expects "Gone" to exist, so it can
  // run again only after its last run was rolled back.
  auto writeAll = [&] {
    SetDword(app, u"Old", 10);
    EXPECT_EQ(RegDeleteValue(app, u"Gone"), ERROR_SUCCESS);
    HKEY sub = Create(app, u"Sub");
    SetDword(sub, u"New", 3);
    RegCloseKey(sub);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Other"), ERROR_FILE_NOT_FOUND);
  };
  {
    RegistryTransaction transaction;
    ASSERT_TRUE(transaction.IsActive());
    writeAll();
    // The writes are seen inside, and by no other program until the commit.
    EXPECT_EQ(value(u"Software\\App\\Sub", u"New"), 3);
    // "New" is not committed yet, and "Gone" still is, although this process already sees it
    // deleted.
    EXPECT_EQ(CommittedRegistryValues("New"), 0);
    EXPECT_EQ(CommittedRegistryValues("Gone"), 1);
    transaction.Rollback();
  }
  // The rollback restores the overwritten value and the deleted one, and takes the new subkey away
  // again.
  EXPECT_EQ(value(u"Software\\App", u"Old"), 1);
  EXPECT_EQ(value(u"Software\\App", u"Gone"), 2);
  EXPECT_EQ(value(u"Software\\App\\Sub", u"New"), -1);
  {
    RegistryTransaction forgotten;  // gone without a commit: rolled back
    writeAll();
  }
  EXPECT_EQ(value(u"Software\\App", u"Old"), 1);
  {
    // Transactions nest: an inner one ends before the outer, and the outer stays active whether
    // the inner was committed or rolled back.
    RegistryTransaction outer;
    SetDword(app, u"Outer", 4);
    {
      RegistryTransaction inner;
      SetDword(app, u"Inner", 5);
    }  // the inner one alone is rolled back
    {
      RegistryTransaction inner;
      writeAll();
      EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(outer.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(outer.Commit(), ERROR_CANTWRITE);  // once only
  }
  // The outer write and those of the committed inner transaction stay; "Inner" is missing, since
  // its transaction ended without a commit.
  EXPECT_EQ(value(u"Software\\App", u"Outer"), 4);
  EXPECT_EQ(value(u"Software\\App", u"Inner"), -1);
  EXPECT_EQ(value(u"Software\\App", u"Old"), 10);
  EXPECT_EQ(value(u"Software\\App", u"Gone"), -1);
  EXPECT_EQ(value(u"Software\\App\\Sub", u"New"), 3);
  RegCloseKey(app);
}

TEST_F(RegistryTest, RefusedWriteInsideATransactionLeavesItsOtherWrites) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Faults");
  SetDword(key, u"Before", 1);
  // From here on, writes of a value with this name fail in the database itself, while other names
  // go through.
  ASSERT_TRUE(RefuseRegistryValueWrites("Refused"));
  BYTE b[4] = {7, 0, 0, 0};
  EXPECT_EQ(RegSetValueEx(key, u"Refused", 0, REG_DWORD, b, 4), ERROR_CANTWRITE);
  {
    RegistryTransaction transaction;
    SetDword(key, u"First", 1);
    // The failure undoes this one write only: "First" stays, "Second" is still accepted, and the
    // commit succeeds.
    EXPECT_EQ(RegSetValueEx(key, u"Refused", 0, REG_DWORD, b, 4), ERROR_CANTWRITE);
    SetDword(key, u"Second", 2);
    EXPECT_EQ(transaction.Commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"Before", u"First", u"Second"}));
  RegCloseKey(key);
}

// Runs body in a child process and answers its exit status (0 when the body returned true).
template <typename Body>
int RegistryInChild(Body body) {
  // The child leaves through _exit, so it neither returns into the test nor runs TearDown, which
  // would delete the folder the parent still uses.
  pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = -1;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and answers -1, which is not taken for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RegistryTest, ProcessesOfOneDeviceShareTheRegistry) {
  // The children open the database themselves: this process has not touched it yet.
  auto writer = [](const char16_t* keyName) {
    // The name is captured by value because the inner lambda is called after the outer one has
    // returned.
    return [keyName] {
      HKEY key = nullptr;
      if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Shared", 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
      for (DWORD i = 0; i < 50; ++i) {
        // The two letters make 50 different names: i = 0 gives "PAa", 25 gives "PZa", 26 gives
        // "PAb" and 49 gives "PXb". The prefix keeps the two writers apart, so no write replaces
        // another.
        std::u16string name = std::u16string(keyName) + char16_t(u'A' + i % 26) + char16_t(u'a' + i / 26);
        BYTE b[4] = {BYTE(i), 0, 0, 0};
        if (RegSetValueEx(key, name.c_str(), 0, REG_DWORD, b, 4) != ERROR_SUCCESS) return false;
      }
      RegCloseKey(key);
      return true;
    };
  };
  // This child is not waited for until the second one has ended, so both may create the key and
  // write at the same time.
  pid_t first = fork();
  if (first == 0) _exit(writer(u"P")() ? 0 : 1);
  int other = RegistryInChild(writer(u"Q"));
  int status = -1;
  waitpid(first, &status, 0);
  ASSERT_EQ(other, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  HKEY key = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Shared", &key), ERROR_SUCCESS);
  // Two writers with 50 names each: a smaller number would mean that one process had lost writes
  // of the other.
  EXPECT_EQ(ValueNames(key).size(), 100u);

  // And a write of this process is seen by the next program.
  SetDword(key, u"FromParent", 42);
  // Unlike before, the parent has already used the registry when it forks, so the child starts
  // with a copy of that state and must still read the committed value.
  EXPECT_EQ(RegistryInChild([] {
              HKEY k = nullptr;
              DWORD v = 0, size = 4;
              return RegOpenKeyEx(HKEY_CURRENT_USER, u"Shared", 0, 0, &k) == ERROR_SUCCESS &&
                     RegQueryValueEx(k, u"FromParent", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) ==
                         ERROR_SUCCESS &&
                     v == 42;
            }),
            0);
  RegCloseKey(key);
}

}  // namespace

namespace {

TEST(RegistryDeviceRootTest, EachDeviceRootHasItsOwnRegistry) {
  using namespace ce;
  // ASSERT_EQ needs a function returning void, as this lambda does, and a failure leaves only the
  // lambda, not the test.
  auto write = [](DWORD v) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Device", 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
    RegCloseKey(key);
  };
  // Answers 0 when the key or its value is missing, so the test writes only other numbers.
  auto read = [] {
    HKEY key = nullptr;
    DWORD v = 0, size = 4;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Device", 0, 0, &key) != ERROR_SUCCESS) return DWORD(0);
    RegQueryValueEx(key, u"V", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(key);
    return v;
  };
  TestDeviceRoot first;
  EXPECT_EQ(GetRegistryDatabase(), first.HostFolder() + "/.registry.db");
  write(1);
  {
    // A second device root takes over while the first still exists, and the registry follows it:
    // the key written before is not found.
    TestDeviceRoot second;
    EXPECT_EQ(read(), 0u);
    write(2);
    EXPECT_EQ(read(), 2u);
  }
  // With the second root gone the first is in force again, and its value was not touched by the 2
  // written in between.
  EXPECT_EQ(read(), 1u);
  EXPECT_TRUE(std::filesystem::exists(first.HostFolder() + "/.registry.db"));
}

}  // namespace
