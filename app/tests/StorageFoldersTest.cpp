/*
 * Checks how FileSystemAdapter binds a folder and a settings section, and how NavEnginePaths
 * builds on it to set up numbered storage folders and the list of map files. The fixtures first
 * lay out folders and files under a test device root, because the code under test works on what it
 * finds there. Settings live in a MemorySettings object that the tests can fill or inspect
 * directly. NavEnginePaths takes the settings in its constructor, while the folders and map files
 * are checked after Configure has run. Configure sleeps when it finds no storage card, so a second
 * thread has to move the test clock forward while it runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/FileSystemAdapter.h"
#include "app/NavEnginePaths.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "support/MemorySettings.h"

namespace {

// Device-root helpers for the fixtures.
void MakeFolder(const std::u16string& path) { ce::CreateDirectory(path.c_str(), nullptr); }

// CREATE_ALWAYS replaces a file that is already there, which lets a test overwrite what its
// fixture wrote. A failed ASSERT_NE returns from this helper only: the test is marked as failed,
// but its body goes on.
void PutFile(const std::u16string& path, const std::string& content) {
  ce::HANDLE file = ce::CreateFile(path.c_str(), ce::GENERIC_WRITE, 0, nullptr, ce::CREATE_ALWAYS,
                                   ce::FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
  ce::DWORD written = 0;
  ce::WriteFile(file, content.data(), static_cast<ce::DWORD>(content.size()), &written, nullptr);
  ce::CloseHandle(file);
}

class StorageFolderTest : public ::testing::Test {
 protected:
  // The folder has to exist before SetFolder, which refuses a missing one. The section is set
  // separately and matters only to the settings calls.
  void SetUp() override {
    MakeFolder(u"\\Data");
    ASSERT_TRUE(entry.SetFolder(u"\\Data"));
    entry.SetSection(u"Wendra_Routing");
  }
  // Members are built in this order and destroyed in reverse, so the root and the settings exist
  // before the adapter that holds a pointer to the settings, and outlive it.
  ce::TestDeviceRoot root;
  MemorySettings settings;
  FileSystemAdapter entry{&settings};
};

TEST_F(StorageFolderTest, ReadsAndWritesWholeFiles) {
  EXPECT_FALSE(entry.SetFolder(u"\\Data"));  // bound once
  ASSERT_TRUE(entry.WriteFile("PoTrace.trc", "abcdef", 6));
  EXPECT_EQ(entry.GetFileSize("PoTrace.trc"), 6u);
  char buffer[16] = {};
  // Starts at a value that no read here can give, so the 6 below must have been written by the
  // call.
  std::uint32_t read = 99;
  ASSERT_TRUE(entry.ReadFile("PoTrace.trc", buffer, sizeof buffer, read));
  EXPECT_EQ(read, 6u);
  EXPECT_EQ(std::string(buffer, read), "abcdef");
  // A file larger than the buffer reads exactly the buffer size.
  ASSERT_TRUE(entry.ReadFile("PoTrace.trc", buffer, 4, read));
  EXPECT_EQ(read, 4u);
  // Replace, then append; appending to a missing file creates it.
  ASSERT_TRUE(entry.WriteFile("PoTrace.trc", "xy", 2));
  // The trailing true selects append: "xy" followed by "z" reads back as "xyz", where a replacing
  // write would leave just "z".
  ASSERT_TRUE(entry.WriteFile("PoTrace.trc", "z", 1, 0, true));
  ASSERT_TRUE(entry.ReadFile("PoTrace.trc", buffer, sizeof buffer, read));
  EXPECT_EQ(std::string(buffer, read), "xyz");
  ASSERT_TRUE(entry.WriteFile("new.log", "1", 1, 0, true));
  EXPECT_EQ(entry.GetFileSize("new.log"), 1u);
  // Missing files.
  EXPECT_FALSE(entry.ReadFile("missing", buffer, sizeof buffer, read));
  // The count was 3 from the last successful read, so 0 shows that a failed read resets it.
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(entry.GetFileSize("missing"), 0u);
  // Move, copy, delete.
  ASSERT_TRUE(entry.CopyFile("new.log", "copy.log"));
  ASSERT_TRUE(entry.MoveFile("copy.log", "PoTrace.trc"));  // replaces the target
  // One byte is the content that came from new.log; the three bytes of "xyz" are gone with the
  // replaced target.
  EXPECT_EQ(entry.GetFileSize("PoTrace.trc"), 1u);
  EXPECT_TRUE(entry.DeleteFile("PoTrace.trc"));
  EXPECT_EQ(entry.GetFileSize("PoTrace.trc"), 0u);
}

TEST_F(StorageFolderTest, ListsFilesByKind) {
  // A folder whose name ends like a file of kind 1: it must show up neither there nor in the full
  // list of kind 0.
  MakeFolder(u"\\Data\\sub.zam");
  for (const char* name : {"a.zam", "b.dmp", "c.txt", "d.ZAM"}) ASSERT_TRUE(entry.WriteFile(name, "x", 1));
  // Kind 0 takes all four files, kind 1 the .zam files whatever the case of the extension, and
  // kind 3 the .dmp file. Kinds 2 and 4 match none of these names.
  struct Case {
    int kind;
    std::vector<std::string> names;
  } cases[] = {
      {0, {"a.zam", "b.dmp", "c.txt", "d.ZAM"}}, {1, {"a.zam", "d.ZAM"}}, {2, {}}, {3, {"b.dmp"}}, {4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<std::string> names;
    entry.ListFiles(names, c.kind);
    // The expected names are in byte order, so sorting keeps the check independent of the order in
    // which the folder is listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(StorageFolderTest, SettingsOfTheSection) {
  std::uint32_t value = 0;
  // A value that is not stored gives false and still fills the output with the default, so a
  // caller may ignore the result and use the value.
  EXPECT_FALSE(entry.ReadValue("ROUseTunnels", value, 7));
  EXPECT_EQ(value, 7u);
  ASSERT_TRUE(entry.WriteValue("ROUseTunnels", 1));
  EXPECT_TRUE(entry.ReadValue("ROUseTunnels", value, 7));
  EXPECT_EQ(value, 1u);
  // Looks into the store directly to show that the adapter files the value under its own section.
  // The extra parentheses keep the commas of the braced key from splitting the macro's arguments.
  EXPECT_EQ((settings.numbers[{u"Wendra_Routing", u"ROUseTunnels"}]), 1u);

  ASSERT_TRUE(entry.WriteText("DestHouseNo", "12345678901234"));
  // The array is larger than the capacity passed below. With 8 given, seven characters and the
  // terminator fill bytes 0 to 7, and the '#' marks in bytes 8 to 11 reveal any write past the
  // limit.
  char field[12];
  std::memset(field, '#', sizeof field);
  EXPECT_TRUE(entry.ReadText("DestHouseNo", field, 8, ""));
  EXPECT_STREQ(field, "1234567");  // cut to the capacity of 8, never beyond it
  EXPECT_EQ(std::string(field + 8, 4), "####");
  char text[64];
  EXPECT_FALSE(entry.ReadText("DestCity", text, sizeof text, "none"));
  EXPECT_STREQ(text, "none");
  // The stored text is far longer than the 51-byte field it is read into, which leaves room for 50
  // characters and the terminator.
  std::string longText(1023, 'x');
  ASSERT_TRUE(entry.WriteText("DestName", longText.c_str()));
  char name[51];
  EXPECT_TRUE(entry.ReadText("DestName", name, sizeof name, ""));
  EXPECT_EQ(std::strlen(name), 50u);
}

TEST(StorageFolderUnboundTest, RefusesFilesButKeepsSettings) {
  ce::TestDeviceRoot root;
  MemorySettings settings;
  FileSystemAdapter entry(&settings);
  EXPECT_FALSE(entry.SetFolder(u"\\Missing"));  // never created here
  EXPECT_FALSE(entry.IsBound());
  // The file really exists in the device root. An adapter that treated "no folder" as the root
  // would find it, and the checks below would fail.
  PutFile(u"\\top.txt", "root file");
  char buffer[8];
  std::uint32_t read = 5;
  EXPECT_FALSE(entry.ReadFile("top.txt", buffer, sizeof buffer, read));
  EXPECT_EQ(read, 0u);
  EXPECT_FALSE(entry.WriteFile("x", "1", 1));
  EXPECT_EQ(entry.GetFileSize("top.txt"), 0u);  // not a file of the root
  std::vector<std::string> names;
  entry.ListFiles(names, 0);
  EXPECT_TRUE(names.empty());
  // Settings need a section but no bound folder, so this adapter can store and read values
  // although it refuses file access.
  entry.SetSection(u"Wendra_Guidance");
  EXPECT_TRUE(entry.WriteValue("PreferredWorldRegion", 3));
  std::uint32_t value = 0;
  EXPECT_TRUE(entry.ReadValue("PreferredWorldRegion", value, 0));
  EXPECT_EQ(value, 3u);
  // Without a section the store refuses and the default comes back.
  FileSystemAdapter noSection(&settings);
  EXPECT_FALSE(noSection.WriteValue("x", 1));
  // MemorySettings returns before it touches the output when the section is empty, and the
  // variable still holds 3, so the 9 has to be set by the adapter.
  EXPECT_FALSE(noSection.ReadValue("x", value, 9));
  EXPECT_EQ(value, 9u);
}

TEST(StorageFolderTimeTest, TimestampAndSeconds) {
  ce::TestDeviceRoot root;
  FileSystemAdapter entry;
  // Eight characters, an underscore and six more make 15, which together with the terminator fill
  // the 16 bytes exactly.
  char stamp[16];
  entry.FormatTimestamp(stamp);
  EXPECT_EQ(std::strlen(stamp), 15u);
  EXPECT_EQ(stamp[8], '_');
  EXPECT_GT(entry.GetTime(), 1136073600u);  // after 2006
}

class NavEnginePathsTest : public ::testing::Test {
 protected:
  // Parents are made before their children, since CreateDirectory makes one level at a time. The
  // folder of id 0 is left out on purpose, and notes.txt is there to be passed over when map files
  // are collected.
  void SetUp() override {
    MakeFolder(u"\\Storage");
    MakeFolder(u"\\Storage\\Velomar");
    MakeFolder(u"\\Storage\\Velomar\\MapRegions");
    MakeFolder(u"\\Storage\\Velomar\\Poi");
    MakeFolder(u"\\Storage\\Velomar\\Routing");
    MakeFolder(u"\\Storage\\Velomar\\TTI");
    MakeFolder(u"\\Storage\\Velomar\\Dumps");
    PutFile(u"\\Storage\\Velomar\\MapRegions\\europe.psf", "EU");
    PutFile(u"\\Storage\\Velomar\\MapRegions\\notes.txt", "no map");
  }
  // Runs Configure; without a storage card a thread moves the test clock past the card retry.
  void Configure(NavEnginePaths& paths, bool cardPresent = false) {
    ce::TestClock clock;
    // The thread waits until Configure is asleep on the clock and only then advances it; an
    // earlier advance would be spent before the sleep began. With a card present it ends at once,
    // as there is no sleep to end. It uses the clock by reference, so it is joined before the
    // clock goes out of scope.
    std::thread advancer([&] {
      if (!cardPresent && clock.WaitForTimedWaiters(1)) clock.Advance(NavEnginePaths::kCardRetryDelayMs);
    });
    EXPECT_TRUE(paths.Configure());
    advancer.join();
  }
  ce::TestDeviceRoot root;
  MemorySettings settings;
};

TEST_F(NavEnginePathsTest, BindsTheFoldersAndSectionsOfEachId) {
  NavEnginePaths paths(&settings, u"\\Storage\\Velomar\\Velomar.reg", u"\\Storage\\Velomar\\");
  EXPECT_EQ(paths.GetStorageBase(), u"\\Storage\\Velomar\\");
  Configure(paths);
  // Folder and section are independent: id 2 has a section but no folder, id 3 a folder but no
  // section, and ids 1, 5 and 7 have neither. Even those yield an adapter, so for ids 0 to 8
  // callers test IsBound and not the pointer.
  struct Case {
    std::uint32_t id;
    bool bound;
    const char16_t* folder;
    const char16_t* section;
  } cases[] = {
      {0, false, u"", u"Wendra_ZAMServiceAgent"},  // ZAMRoutes does not exist
      {1, false, u"", u""},
      {2, false, u"", u"Wendra_Guidance"},
      {3, true, u"\\Storage\\Velomar\\Poi\\", u""},
      {4, true, u"\\Storage\\Velomar\\Routing\\", u"Wendra_Routing"},
      {5, false, u"", u""},
      {6, true, u"\\Storage\\Velomar\\Dumps\\", u"Dumps"},
      {7, false, u"", u""},
      {8, true, u"\\Storage\\Velomar\\TTI\\", u"Wendra_TTI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    FileSystemAdapter* entry = paths.GetFolder(c.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(paths.GetStorage(c.id), entry);
    EXPECT_EQ(entry->IsBound(), c.bound);
    if (c.bound) {
      EXPECT_EQ(entry->GetFolder(), c.folder);
    }
    EXPECT_EQ(entry->GetSection(), c.section);
  }
  // 9 is the first id past the table and 0xFFFFFFFF the largest possible one; both give null and
  // not an unbound adapter.
  EXPECT_EQ(paths.GetFolder(9), nullptr);
  EXPECT_EQ(paths.GetStorage(0xFFFFFFFFu), nullptr);
}

TEST_F(NavEnginePathsTest, StorageBase) {
  // A configured path wins and gets a closing backslash if it has none: "\SD Card\Nav" becomes
  // "\SD Card\Nav\". Otherwise the base is the folder part of the settings file's path, and a bare
  // "Velomar.reg" gives the root "\", not the folder passed as third argument.
  struct Case {
    const char16_t* configured;
    const char16_t* settingsFile;
    const char16_t* base;
  } cases[] = {
      {u"", u"\\Storage\\Velomar\\Velomar.reg", u"\\Storage\\Velomar\\"},
      {u"", u"Velomar.reg", u"\\"},
      {u"\\SD Card\\Nav\\", u"\\Storage\\Velomar.reg", u"\\SD Card\\Nav\\"},
      {u"\\SD Card\\Nav", u"\\Storage\\Velomar.reg", u"\\SD Card\\Nav\\"},
  };
  for (const Case& c : cases) {
    MemorySettings s;
    // An empty entry is not stored at all, so the first two cases run with the value missing, not
    // with an empty text.
    if (c.configured[0] != 0) s.WriteString(u"CommonSettings", u"PersistantStoragePath", c.configured);
    NavEnginePaths paths(&s, c.settingsFile, u"\\Storage\\Velomar\\");
    EXPECT_EQ(paths.GetStorageBase(), c.base);
  }
}

TEST_F(NavEnginePathsTest, CollectsMapFilesInSourceOrder) {
  // Only this folder is registered as a card. \Plain has the same layout but is an ordinary
  // folder, so its map file must not be listed.
  ASSERT_TRUE(ce::AddStorageCard(u"Card A"));
  MakeFolder(u"\\Card A\\MapRegions");
  PutFile(u"\\Card A\\MapRegions\\africa.psf", "AF");
  MakeFolder(u"\\Plain");
  MakeFolder(u"\\Plain\\MapRegions");
  PutFile(u"\\Plain\\MapRegions\\ignored.psf", "not a card");
  // The current region file lies in a scanned folder too, named as the start-screen shell writes
  // it (no leading backslash, slashes, another case): it is listed once, first.
  settings.WriteString(u"CommonSettings", u"CurrentPSF", u"Card A\\/mapregions/AFRICA.psf");
  NavEnginePaths paths(&settings, u"\\Storage\\Velomar\\Velomar.reg", u"\\Storage\\Velomar\\");
  Configure(paths, true);
  HostMapFileList& files = paths.GetMapFiles();
  ASSERT_EQ(files.GetCount(), 2u);
  // The path keeps the spelling of the setting, while the comparison with the scanned "\Card
  // A\MapRegions\africa.psf" has to see through case, slashes and the missing first backslash.
  // Otherwise the count would be 3.
  EXPECT_EQ(files.GetPath(0), u"Card A\\/mapregions/AFRICA.psf");
  EXPECT_EQ(files.GetPath(1), u"\\Storage\\Velomar\\MapRegions\\europe.psf");
  EXPECT_EQ(files.GetSourceCount(), 0u);
}

TEST_F(NavEnginePathsTest, WaitsOnceForACardAndSkipsAMissingCurrentFile) {
  settings.WriteString(u"CommonSettings", u"CurrentPSF", u"\\Storage\\gone.psf");
  NavEnginePaths paths(&settings, u"\\Storage\\Velomar\\Velomar.reg", u"\\Storage\\Velomar\\");
  ce::TestClock clock;
  const std::uint64_t start = clock.Now();
  std::thread advancer([&] {
    ASSERT_TRUE(clock.WaitForTimedWaiters(1));  // Configure sleeps: no card found
    clock.Advance(NavEnginePaths::kCardRetryDelayMs);
  });
  EXPECT_TRUE(paths.Configure());
  advancer.join();
  // The thread advances the clock a single time, so the difference shows one full delay and
  // Configure returning without a second sleep.
  EXPECT_EQ(clock.Now() - start, NavEnginePaths::kCardRetryDelayMs);
  ASSERT_EQ(paths.GetMapFiles().GetCount(), 1u);
  EXPECT_EQ(paths.GetMapFiles().GetPath(0), u"\\Storage\\Velomar\\MapRegions\\europe.psf");
}

class StorageFoldersListener : public MapFileReadListener {
 public:
  // Nothing to do on completion: the test compares the listener's address and takes its results
  // from what Read returns.
  void OnReadComplete(std::uint32_t, int) override {}
};

TEST_F(NavEnginePathsTest, MapFileListOpensAndReadsByIndex) {
  // Replaces the fixture's two bytes with ten digits, so that each byte read back names its own
  // offset.
  PutFile(u"\\Storage\\Velomar\\MapRegions\\europe.psf", "0123456789");
  NavEnginePaths paths(&settings, u"\\Storage\\Velomar\\Velomar.reg", u"\\Storage\\Velomar\\");
  Configure(paths);
  StorageFoldersListener listener;
  StorageFoldersListener other;
  EXPECT_EQ(paths.GetMapFileList(1, &other), nullptr);  // any other flag: nothing, listener unchanged
  EXPECT_EQ(paths.GetMapFiles().GetListener(), nullptr);
  MapFileList* list = paths.GetMapFileList(0, &listener);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(paths.GetMapFiles().GetListener(), &listener);
  ASSERT_EQ(list->GetCount(), 1u);
  EXPECT_EQ(list->Open(1), MapFileList::kBadIndex);
  EXPECT_EQ(list->Close(1), MapFileList::kBadIndex);
  char buffer[8] = {};
  std::uint32_t read = 0;
  EXPECT_EQ(list->Read(0, buffer, 0, 0, 4, &read, 0), MapFileList::kFailed);  // not open
  ASSERT_EQ(list->Open(0), MapFileList::kDone);
  EXPECT_EQ(list->Open(0), MapFileList::kFailed);  // already open
  // The third argument is the low half of the offset, the fourth the high half and the fifth the
  // byte count. Offset 3 with 4 bytes gives "3456"; offset 8 leaves only bytes 8 and 9, so 2 are
  // read; a high half of 1 means an offset of 4 GiB.
  ASSERT_EQ(list->Read(0, buffer, 3, 0, 4, &read, 0), MapFileList::kDone);
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  ASSERT_EQ(list->Read(0, buffer, 8, 0, 4, &read, 0), MapFileList::kDone);  // cut at the end
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(list->Read(0, buffer, 20, 0, 4, &read, 0), MapFileList::kFailed);  // nothing to read
  EXPECT_EQ(list->Read(0, buffer, 0, 1, 4, &read, 0), MapFileList::kFailed);   // beyond 4 GiB
  std::uint64_t size = 0;
  EXPECT_EQ(list->GetSize(0, size), MapFileList::kDone);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(list->CancelRead(0), 0);
  EXPECT_EQ(list->Close(0), MapFileList::kDone);
  EXPECT_EQ(list->Open(0), MapFileList::kDone);  // opens again after Close
}

}  // namespace
