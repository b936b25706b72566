/*
 * Tests a store that keeps settings in the registry and carries them from one start to the next in
 * a text file. Constructing a store imports its own file or, failing that, the factory file; a
 * write changes the registry and schedules a save, and the timer, a flush or the store's
 * destruction exports the file. Most tests therefore put a file in place or write values, then
 * read back through a store or compare file bytes. They share a private device, a test clock that
 * RunFor moves on, and a timer manager bound to the test's thread. Further tests call the text
 * import and export directly.
 */
#include "foundation/SettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "foundation/RegistryTextFile.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/MessageLoop.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "platform/tests/support/RegistryDatabase.h"
#include "platform/tests/support/SaveFaults.h"
#include "foundation/tests/support/ScriptedReader.h"

namespace {

String SettingsStoreS(const std::u16string& text) { return String(text.c_str(), static_cast<int>(text.size())); }

// Ends in a backslash because the store appends the file name to it directly.
constexpr char16_t kSettingsFolder[] = u"\\Storage\\Velomar\\Settings\\Navigation\\";
constexpr char16_t kRegistryFile[] = u"\\Storage\\Velomar\\Settings\\Navigation\\Velomar.reg";
// Lies in the program's folder, not in the settings folder, and stays there when the settings are
// kept on a storage card.
constexpr char16_t kFactoryFile[] = u"\\Storage\\Velomar\\Velomar_orig.reg";

// A registry text file as the device writes it.
const std::u16string kFixture =
    u"\xFEFF"
    u"KORVEX Veskar\r\n"
    u"\r\n"
    u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar]\r\n"
    u"\r\n"
    u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n"
    u"\"LangID\"=dword:00000007\r\n"
    u"\"CurrentPsf\"=\"\\Storage Card\\MapRegions\\Europe.psf\"\r\n"
    u"\"Colours\"=hex:\\\r\n"
    u"      0a,ff,00\r\n"
    u"\"Nothing\"=hex:\\\r\n"
    u"      \r\n"
    u"\r\n"
    u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings\\Sub]\r\n"
    u"\"Count\"=dword:0000001e\r\n"
    u"\r\n"
    u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\RouteOptions]\r\n"
    u"\"RONaviMode\"=dword:00000001\r\n"
    u"\r\n";

// Puts the low byte of each unit first, so the mark U+FEFF becomes the bytes FF FE and the letter
// A becomes 41 00.
std::string Bytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Creates the folder, which is the path up to its last backslash, before opening the file. Empty
// content still opens the file but writes nothing to it. A failed assertion here leaves this
// helper, not the calling test.
void WriteFileBytes(const std::u16string& path, const std::string& bytes) {
  FileSystem().CreatePath(SettingsStoreS(path.substr(0, path.rfind(u'\\'))));
  File f(SettingsStoreS(path));
  ASSERT_EQ(f.Open(), kStreamOk);
  std::uint32_t n = 0;
  if (!bytes.empty()) {
    ASSERT_EQ(f.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), n), kStreamOk);
  }
}

// Answers with a marker text when the file cannot be opened, so that a test can tell a missing
// file from an empty one. The loop ends at the first read that does not return kStreamOk, which
// has to include the read at the end of the file.
std::string ReadFileBytes(const std::u16string& path) {
  File f(SettingsStoreS(path), ce::GENERIC_READ, ce::FILE_SHARE_READ, ce::OPEN_EXISTING);
  if (f.Open() != kStreamOk) return "<missing>";
  std::string bytes;
  char buffer[4096];
  std::uint32_t n = 0;
  while (f.Read(buffer, sizeof(buffer), n) == kStreamOk) bytes.append(buffer, n);
  return bytes;
}

// A private device, the test clock, and this thread as the user-interface thread whose timer
// manager runs the store's save timer.
class SettingsStoreTest : public ::testing::Test {
 protected:
  // Makes this thread the user-interface thread before the timer manager is first asked for;
  // TearDown undoes the steps in reverse order.
  void SetUp() override {
    ce::SetModulePath(u"\\Storage\\Velomar\\Velomar.exe");
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    timers_ = TimerManager::Instance();
  }
  // The stores are locals of the test bodies and are gone by now, so none still holds the timer
  // manager when it is destroyed.
  void TearDown() override {
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
    ce::SetModulePath(u"");
  }

  // Stands for a start of the program: the constructor imports the settings file, so a test has to
  // write that file before it calls this.
  std::unique_ptr<SettingsStore> MakeStore() {
    return std::make_unique<SettingsStore>(SettingsStoreS(u"Velomar"), SettingsStoreS(kSettingsFolder), timers_);
  }

  // As members, the device and the clock exist before SetUp and outlast TearDown, so the timer
  // manager is created and destroyed while both are in place.
  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  TimerManager* timers_ = nullptr;
};

TEST_F(SettingsStoreTest, FixtureFileIsImportedChangedAndExportedByteExactly) {
  WriteFileBytes(kRegistryFile, Bytes(kFixture));
  auto store = MakeStore();
  std::uint32_t number = 0;
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"LangID"), number, 0));
  EXPECT_EQ(number, 7u);
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"CommonSettings\\Sub"), SettingsStoreS(u"Count"), number, 0));
  // The file holds the number in hexadecimal: 0000001e is 30.
  EXPECT_EQ(number, 30u);
  String text;
  EXPECT_TRUE(store->ReadString(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"CurrentPsf"), text, SettingsStoreS(u"")));
  EXPECT_EQ(WideText(text), u"\\Storage Card\\MapRegions\\Europe.psf");
  unsigned char blob[8] = {};
  std::uint16_t size = 0;
  EXPECT_TRUE(store->ReadBinary(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"Colours"), blob, sizeof(blob), size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(blob[1], 0xff);
  // A value without bytes counts as not read and gives size 0, yet it stays in the registry: the
  // export below still has to contain its line.
  EXPECT_FALSE(store->ReadBinary(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"Nothing"), blob, sizeof(blob), size)) << "empty";
  EXPECT_EQ(size, 0u);

  // Unchanged, the export is the file itself.
  store->Flush();
  EXPECT_EQ(ReadFileBytes(kRegistryFile), Bytes(kFixture));

  // One change alters exactly its line.
  EXPECT_TRUE(store->WriteDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"LangID"), 9));
  store->Flush();
  std::u16string changed = kFixture;
  // Replaces 14 characters, the six of "dword:" and the eight digits. The searched text occurs
  // once in the fixture, on the LangID line.
  changed.replace(changed.find(u"dword:00000007"), 14, u"dword:00000009");
  EXPECT_EQ(ReadFileBytes(kRegistryFile), Bytes(changed));
  // A completed save leaves no backup file beside the settings file.
  EXPECT_EQ(ReadFileBytes(u"\\Storage\\Velomar\\Settings\\Navigation\\Velomar_bak.reg"), "<missing>");
}

TEST_F(SettingsStoreTest, EveryAcceptedValueSurvivesSaveAndRestart) {
  // 1023 characters is the longest text the store takes; the next test shows 1024 being refused.
  const std::u16string longText(1023, u'x');
  const std::u16string longName(255, u'n');
  std::vector<unsigned char> binary512(512), binaryMax(SettingsStore::kMaxBinarySize);
  // The cast keeps the low byte, so the pattern wraps: index 37 gives 259, stored as 3. A shifted
  // or shortened block would not match it.
  for (std::size_t i = 0; i < binaryMax.size(); ++i) binaryMax[i] = static_cast<unsigned char>(i * 7);
  for (std::size_t i = 0; i < binary512.size(); ++i) binary512[i] = static_cast<unsigned char>(255 - i);
  {
    // The block ends the first store's life before the second one starts, since the file is
    // written at destruction and read at construction.
    auto store = MakeStore();
    EXPECT_TRUE(store->WriteString(SettingsStoreS(u"Long"), SettingsStoreS(u"Text"), SettingsStoreS(longText)));
    EXPECT_TRUE(store->WriteDword(SettingsStoreS(u"Long"), SettingsStoreS(longName), 0x12345678));
    EXPECT_TRUE(store->WriteBinary(SettingsStoreS(u"Long"), SettingsStoreS(u"B512"), binary512.data(), 512));
    EXPECT_TRUE(store->WriteBinary(SettingsStoreS(u"Long"), SettingsStoreS(u"BMax"), binaryMax.data(), static_cast<std::uint32_t>(binaryMax.size())));
    EXPECT_TRUE(store->WriteString(SettingsStoreS(u"Long"), SettingsStoreS(u"Latin"), SettingsStoreS(u"M\u00FCnchen \u0141\u00F3d\u017A")));
    EXPECT_TRUE(store->WriteString(SettingsStoreS(u"Long"), SettingsStoreS(u"Empty"), SettingsStoreS(u"")));
  }  // destruction saves
  // The next start deletes the key and rebuilds it from the file.
  auto store = MakeStore();
  String text;
  EXPECT_TRUE(store->ReadString(SettingsStoreS(u"Long"), SettingsStoreS(u"Text"), text, SettingsStoreS(u"")));
  EXPECT_EQ(WideText(text), longText);
  EXPECT_TRUE(store->ReadString(SettingsStoreS(u"Long"), SettingsStoreS(u"Latin"), text, SettingsStoreS(u"")));
  // Two of these letters lie above U+00FF, so they survive only if the file carries both bytes of
  // a character.
  EXPECT_EQ(WideText(text), u"M\u00FCnchen \u0141\u00F3d\u017A");
  // A stored empty text is a value like any other: the read succeeds and the default is not used.
  EXPECT_TRUE(store->ReadString(SettingsStoreS(u"Long"), SettingsStoreS(u"Empty"), text, SettingsStoreS(u"default")));
  EXPECT_EQ(WideText(text), u"");
  std::uint32_t number = 0;
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"Long"), SettingsStoreS(longName), number, 0));
  EXPECT_EQ(number, 0x12345678u);
  std::vector<unsigned char> out(0xFFFF);
  std::uint16_t size = 0;
  EXPECT_TRUE(store->ReadBinary(SettingsStoreS(u"Long"), SettingsStoreS(u"B512"), out.data(), 0xFFFF, size));
  EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + size), binary512);
  EXPECT_TRUE(store->ReadBinary(SettingsStoreS(u"Long"), SettingsStoreS(u"BMax"), out.data(), 0xFFFF, size));
  // Compares the whole 0xFFFF-byte buffer, so this holds only with a kMaxBinarySize of 65535,
  // which is also the largest size a 16-bit count can report.
  EXPECT_EQ(out, binaryMax);
  // With one byte too little room the read fails but still reports the 512 bytes needed, so a
  // caller can tell how large a buffer to bring.
  EXPECT_FALSE(store->ReadBinary(SettingsStoreS(u"Long"), SettingsStoreS(u"B512"), out.data(), 511, size)) << "does not fit";
  EXPECT_EQ(size, 512u);
}

// The text format has no escapes: a quote would end the text early, a line break would split the
// line and a bracket would end the section name. Such values are refused when written, so that
// they are not lost at the next start.
TEST_F(SettingsStoreTest, ValuesTheFileCouldNotCarryAreRefused) {
  auto store = MakeStore();
  struct Case {
    const char* what;
    std::u16string key, name, text;
  } cases[] = {
      {"quote in text", u"A", u"T", u"say \"hi\""},
      {"line feed in text", u"A", u"T", u"two\nlines"},
      {"carriage return in text", u"A", u"T", u"two\rlines"},
      {"quote in name", u"A", u"T\"x", u"v"},
      {"bracket in key", u"A]B", u"T", u"v"},
      {"1024 characters", u"A", u"T", std::u16string(1024, u'y')},
      {"empty key path", u"", u"T", u"v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(store->WriteString(SettingsStoreS(c.key), SettingsStoreS(c.name), SettingsStoreS(c.text)));
  }
  // One byte above the limit, where the accepted maximum in the previous test ends.
  std::vector<unsigned char> tooBig(SettingsStore::kMaxBinarySize + 1);
  EXPECT_FALSE(store->WriteBinary(SettingsStoreS(u"A"), SettingsStoreS(u"B"), tooBig.data(), static_cast<std::uint32_t>(tooBig.size())));
  EXPECT_FALSE(store->WriteBinary(SettingsStoreS(u"A"), SettingsStoreS(u"B"), nullptr, 0));
  // A refused write changes nothing, so it must not schedule a save either.
  EXPECT_FALSE(store->IsSavePending());
}

TEST_F(SettingsStoreTest, TwoWritesMakeOneSaveTenSecondsAfterTheFirst) {
  auto store = MakeStore();
  EXPECT_TRUE(store->WriteDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"A"), 1));
  EXPECT_TRUE(ce::RunFor(5000));
  EXPECT_TRUE(store->WriteDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"B"), 2));
  // The clock now stands at 5000 + 4999 = 9999 ms after the first write, one short of the
  // deadline. A delay counted from the second write would end at 15000.
  EXPECT_TRUE(ce::RunFor(4999));
  EXPECT_EQ(ReadFileBytes(kRegistryFile), "<missing>") << "the second write does not move the deadline";
  EXPECT_TRUE(ce::RunFor(1));
  const std::string saved = ReadFileBytes(kRegistryFile);
  EXPECT_NE(saved.find(Bytes(u"\"A\"=dword:00000001")), std::string::npos);
  EXPECT_NE(saved.find(Bytes(u"\"B\"=dword:00000002")), std::string::npos);
  EXPECT_FALSE(store->IsSavePending());
  // Exactly one save: nothing writes the file again while nothing changes.
  ASSERT_TRUE(ce::DeleteFile(kRegistryFile));
  // Three times the save delay, enough for a repeating timer to show itself by writing the file
  // again.
  EXPECT_TRUE(ce::RunFor(30000));
  EXPECT_EQ(ReadFileBytes(kRegistryFile), "<missing>");

  // The next change schedules again; a flush saves at once and cancels the timer.
  EXPECT_TRUE(store->WriteDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"C"), 3));
  EXPECT_TRUE(store->IsSavePending());
  // The change is 0 ms old here, so the file can only come from the flush and not from the timer.
  store->Flush();
  EXPECT_FALSE(store->IsSavePending());
  EXPECT_NE(ReadFileBytes(kRegistryFile).find(Bytes(u"\"C\"=dword:00000003")), std::string::npos);
  ASSERT_TRUE(ce::DeleteFile(kRegistryFile));
  EXPECT_TRUE(ce::RunFor(20000));
  EXPECT_EQ(ReadFileBytes(kRegistryFile), "<missing>") << "the flush removed the timer";

  // A deletion is saved as well, so the value does not come back at the next start.
  EXPECT_TRUE(store->DeleteValue(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"C")));
  EXPECT_TRUE(store->IsSavePending());
  EXPECT_TRUE(ce::RunFor(10000));
  // Has to come before the search below, which would also find nothing in the marker text for a
  // missing file.
  EXPECT_NE(ReadFileBytes(kRegistryFile), "<missing>");
  // Searches for the name and the equals sign without a value, so the entry would be found
  // whatever number it held.
  EXPECT_EQ(ReadFileBytes(kRegistryFile).find(Bytes(u"\"C\"=")), std::string::npos);
  EXPECT_FALSE(store->DeleteValue(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"")));
}

// The worker writes and flushes while this thread runs the timers, so saves from both threads can
// meet. The last value must be in the file at the end, whichever of them wrote it.
TEST_F(SettingsStoreTest, WritesAndFlushesFromAnotherThreadWhileTheTimerRuns) {
  auto store = MakeStore();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (std::uint32_t i = 1; i <= 50; ++i) {
      store->WriteDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"Counter"), i);
      // Flushes after 10, 20, 30, 40 and 50, so the last write is followed by a flush.
      if (i % 10 == 0) store->Flush();
    }
    done = true;
  });
  while (!done) EXPECT_TRUE(ce::RunFor(2500));
  worker.join();
  // Lets a save that is still scheduled run before the file is checked.
  EXPECT_TRUE(ce::RunFor(10000));
  // The file shows the last counter value in hexadecimal: 50 is 00000032.
  EXPECT_NE(ReadFileBytes(kRegistryFile).find(Bytes(u"\"Counter\"=dword:00000032")), std::string::npos);
}

// A store whose first timed save the test holds: the hook runs in its place.
class SettingsStoreWithHeldSave : public SettingsStore {
 public:
  using SettingsStore::SettingsStore;
  // The flag is set before the hook is called, so the hook runs once and later timer calls go to
  // the base class. Without a hook the store behaves as usual.
  void OnTimer() override {
    if (hold && !held) {
      held = true;
      hold();
    } else {
      SettingsStore::OnTimer();
    }
  }
  std::function<void()> hold;
  bool held = false;
};

// A flush on another thread removes the save timer while it fires; the timed save ends and a
// setting written right after it registers the timer again, before the flush's removal takes it
// away. That setting must still be saved.
TEST_F(SettingsStoreTest, ASettingWrittenWhileAFlushFinishesIsSavedLater) {
  SettingsStoreWithHeldSave store(SettingsStoreS(u"Velomar"), SettingsStoreS(kSettingsFolder), timers_);
  const String section = SettingsStoreS(u"CommonSettings");
  // Schedules the save whose timer call the hook takes over.
  ASSERT_TRUE(store.WriteDword(section, SettingsStoreS(u"A"), 1));
  std::thread flusher;
  // Runs inside the timer call on this thread and forces the order: the flush saves on its own
  // thread, then the timed save ends, then B is written while the flush has yet to remove the
  // timer.
  store.hold = [&] {
    flusher = std::thread([&] { store.Flush(); });
    // The flush has saved once the file is there; its removal of the timer waits for this call.
    while (ReadFileBytes(kRegistryFile) == "<missing>") std::this_thread::yield();
    store.SettingsStore::OnTimer();
    EXPECT_TRUE(store.WriteDword(section, SettingsStoreS(u"B"), 2));
  };
  // Moves the clock to the deadline, which fires the timer and with it the hook.
  EXPECT_TRUE(ce::RunFor(SettingsStore::kSaveDelayMs));
  // The thread is started by the hook alone, so this proves that the hook has run.
  ASSERT_TRUE(flusher.joinable());
  flusher.join();
  // Removes whatever the earlier saves wrote, so that B can only be found if a later timed save
  // writes the file again.
  ASSERT_TRUE(ce::DeleteFile(kRegistryFile));
  EXPECT_TRUE(ce::RunFor(SettingsStore::kSaveDelayMs));
  EXPECT_NE(ReadFileBytes(kRegistryFile).find(Bytes(u"\"B\"=dword:00000002")), std::string::npos)
      << "the setting written during the flush was never saved";
  EXPECT_FALSE(store.IsSavePending());
}

TEST_F(SettingsStoreTest, FactoryFileWhenTheFileIsMissingOrTooShort) {
  const std::u16string factory =
      u"\xFEFFKORVEX Veskar\r\n\r\n[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n"
      u"\"LangID\"=dword:00000001\r\n\r\n";
  const std::u16string own =
      u"\xFEFFKORVEX Veskar\r\n\r\n[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n"
      u"\"LangID\"=dword:00000002\r\n\r\n";
  // The length is given separately because the bytes are not text. The word own is a mark for the
  // settings file built above, not file content. An expected 1 comes from the factory file and a 2
  // from the store's own file.
  struct Case {
    const char* what;
    const char* fileBytes;  // null: no file
    std::size_t length;
    std::uint32_t expected;
  } cases[] = {
      {"missing", nullptr, 0, 1},
      {"empty", "", 0, 1},
      {"two bytes", "\xFF\xFE", 2, 1},
      {"own file", "own", 0, 2},
  };
  WriteFileBytes(kFactoryFile, Bytes(factory));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the file of the previous case. The result is ignored, as there may be none.
    ce::DeleteFile(kRegistryFile);
    if (c.fileBytes) {
      std::string bytes = std::string(c.fileBytes) == "own" ? Bytes(own) : std::string(c.fileBytes, c.length);
      WriteFileBytes(kRegistryFile, bytes);
    }
    // Gets no timer manager, since this test is about the import in the constructor and waits for
    // no timed save.
    SettingsStore store(SettingsStoreS(u"Velomar"), SettingsStoreS(kSettingsFolder), nullptr);
    std::uint32_t lang = 0;
    // The default of 99 would show that neither file had been imported.
    EXPECT_TRUE(store.ReadDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"LangID"), lang, 99));
    EXPECT_EQ(lang, c.expected);
  }
}

TEST_F(SettingsStoreTest, FailedSaveLeavesThePreviousFileIntact) {
  auto store = MakeStore();
  store->WriteString(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"CurrentPsf"), SettingsStoreS(u"\\Maps\\Old.psf"));
  store->Flush();
  const std::string before = ReadFileBytes(kRegistryFile);
  ASSERT_NE(before, "<missing>");

  // The 400 characters alone take 800 bytes in the file, well beyond the largest budget of 200, so
  // each save is cut off: at once, near the start or further in.
  for (std::string longText(400, 'z'); auto budget : {0ull, 30ull, 200ull}) {
    SCOPED_TRACE(budget);
    store->WriteString(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"CurrentPsf"), SettingsStoreS(std::u16string(longText.begin(), longText.end())));
    ce::SetWriteFaultAfter(budget);
    store->Flush();
    // Lifted before the check, so that the fault is limited to the flush.
    ce::SetWriteFaultAfter(ce::kNoWriteFault);
    EXPECT_EQ(ReadFileBytes(kRegistryFile), before);
  }
  // The failed saves did not drop the change: it is still in the registry, and the first flush
  // without a fault brings it to the file.
  store->Flush();
  EXPECT_NE(ReadFileBytes(kRegistryFile), before);
}

// The navigator's and the shell's settings files both come from this store.
TEST_F(SettingsStoreTest, EveryFaultAndKillDuringASaveKeepsTheOldOrTheNewFile) {
  std::unique_ptr<SettingsStore> store;
  const String section = SettingsStoreS(u"CommonSettings");
  savefaults::SaveSubject subject;
  // Drops the old store first because its destruction saves, which would overwrite the fixture if
  // it came later. The new store then imports the fixture and gets a long pending change, so the
  // old and the new file differ clearly.
  subject.restore = [&] {
    store.reset();
    WriteFileBytes(kRegistryFile, Bytes(kFixture));
    store = std::make_unique<SettingsStore>(SettingsStoreS(u"Velomar"), SettingsStoreS(kSettingsFolder), nullptr);
    store->WriteString(section, SettingsStoreS(u"CurrentPsf"), SettingsStoreS(std::u16string(600, u'p')));
  };
  // Passes on the result of the flush, so the fault checks can compare what the save reported with
  // what the file holds.
  subject.save = [&] { return store->Flush(); };
  subject.read = [] { return ReadFileBytes(kRegistryFile); };
  savefaults::ExpectEveryFaultKeepsOldOrNew(subject);
  // Names the steps of a save at which it is killed, from writing the data to syncing the folder
  // after the rename.
  savefaults::ExpectKillsKeepOldOrNew(subject, {"write", "flush", "sync file", "rename", "sync folder"});
  store.reset();
}

TEST_F(SettingsStoreTest, KeyPathForms) {
  auto store = MakeStore();
  ce::HKEY key = nullptr;
  // Creates a key outside the store's own part of the registry, which only a path with a root word
  // can reach.
  ASSERT_EQ(ce::RegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, u"Drivers\\GPS", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ce::ERROR_SUCCESS);
  // A number is stored low byte first, so these four bytes are 5.
  const ce::BYTE five[4] = {5, 0, 0, 0};
  ce::RegSetValueEx(key, u"Port", 0, ce::REG_DWORD, five, 4);
  ce::RegCloseKey(key);

  std::uint32_t value = 0;
  // The word before the comma selects the root and the part after it is the path below that root.
  // A third part is ignored, as the next read shows.
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"HKLM,Drivers\\GPS"), SettingsStoreS(u"Port"), value, 0));
  EXPECT_EQ(value, 5u);
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"HKLM,Drivers\\GPS,ignored"), SettingsStoreS(u"Port"), value, 0));
  EXPECT_FALSE(store->ReadDword(SettingsStoreS(u"hklm,Drivers\\GPS"), SettingsStoreS(u"Port"), value, 7)) << "root words are case-sensitive";
  // The key is not found, but the path is not empty, so the output receives the default.
  EXPECT_EQ(value, 7u);
  EXPECT_TRUE(store->WriteDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"X"), 1));
  // Shows where a path without a root word lies: below the application's key in the current user's
  // part.
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"HKCU,Software\\KORVEX\\Velomar\\CommonSettings"), SettingsStoreS(u"X"), value, 0));
  // Without a root word in front, the text before the comma is the path and the rest is ignored.
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"CommonSettings,whatever"), SettingsStoreS(u"X"), value, 0));
  value = 42;
  EXPECT_FALSE(store->ReadDword(SettingsStoreS(u""), SettingsStoreS(u"X"), value, 0));
  EXPECT_EQ(value, 42u) << "an empty key path leaves the output alone";
  String text(u"keep");
  EXPECT_FALSE(store->ReadString(SettingsStoreS(u""), SettingsStoreS(u"X"), text, SettingsStoreS(u"d")));
  EXPECT_EQ(WideText(text), u"keep");
  // The value exists but has the wrong type. That counts as not found, so the text receives the
  // default, unlike with an empty path.
  EXPECT_FALSE(store->ReadString(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"X"), text, SettingsStoreS(u"d"))) << "a number is no text";
  EXPECT_EQ(WideText(text), u"d");
}

TEST_F(SettingsStoreTest, MirrorGoesToTheFirstOtherStorageCard) {
  ce::AddStorageCard(u"Card A");
  ce::AddStorageCard(u"Card B");
  {
    // The settings lie on Card A, so that card is passed over and the mirror goes to Card B.
    SettingsStore store(SettingsStoreS(u"Velomar"), SettingsStoreS(u"\\Card A\\"), nullptr);
    // The path is the card's name, two backslashes and the file name, without a leading backslash.
    // The comparison below reads the mirror as \Card B\Velomar.reg.
    EXPECT_EQ(WideText(store.GetMirrorFile()), u"Card B\\\\Velomar.reg");
    EXPECT_EQ(WideText(store.GetFactoryFile()), kFactoryFile);
    store.WriteDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"X"), 1);
    store.Flush();
    EXPECT_EQ(ReadFileBytes(u"\\Card B\\Velomar.reg"), ReadFileBytes(u"\\Card A\\Velomar.reg"));
  }
  ce::RemoveStorageCard(u"Card B");
  SettingsStore alone(SettingsStoreS(u"Velomar"), SettingsStoreS(u"\\Card A\\"), nullptr);
  // The one card left holds the settings themselves, so there is no mirror and its path is empty.
  EXPECT_TRUE(alone.GetMirrorFile().IsEmpty());
  SettingsStore unnamed(SettingsStoreS(u""), SettingsStoreS(kSettingsFolder), nullptr);
  // A store without a name calls its file app.reg.
  EXPECT_EQ(WideText(unnamed.GetRegistryFile()), u"\\Storage\\Velomar\\Settings\\Navigation\\app.reg");
}

TEST_F(SettingsStoreTest, ImportOfUnusualLines) {
  const std::u16string text =
      u"\xFEFFKORVEX Veskar\r\n\r\n"
      u"\"Orphan\"=dword:00000001\r\n"  // no section yet: ignored
      u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\S]\r\n"
      u"\"Short\"=dword:1e\r\n"
      u"\"NoDigits\"=dword:\r\n"
      u"\"Quoted\"=\"cut\"here\"\r\n"
      u"\"Open\"=\"no end\r\n"
      u"\"Weird\"=something\r\n"
      u"[HKEY_LOCAL_MACHINE\\Other]\r\n"
      u"\"Stays\"=dword:00000002\r\n"  // still the current key
      u"\"Bad\"=hex:\\\r\n"
      u"      01,zz,03\r\n"
      u"\"Last\"=hex:\\\r\n";  // continuation missing: the import ends
  WriteFileBytes(kRegistryFile, Bytes(text));
  auto store = MakeStore();
  std::uint32_t v = 0;
  // Fewer than eight digits are enough: 1e is read as 30.
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"S"), SettingsStoreS(u"Short"), v, 0));
  EXPECT_EQ(v, 30u);
  // A number without digits is still stored, as 0, so the default of 9 is not used.
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"S"), SettingsStoreS(u"NoDigits"), v, 9));
  EXPECT_EQ(v, 0u);
  // The section of another root does not become the current key, so the value below it lands in S,
  // the last section accepted.
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"S"), SettingsStoreS(u"Stays"), v, 0));
  EXPECT_FALSE(store->ReadDword(SettingsStoreS(u"S"), SettingsStoreS(u"Weird"), v, 0));
  EXPECT_FALSE(store->ReadDword(SettingsStoreS(u""), SettingsStoreS(u"Orphan"), v, 0));
  String s;
  EXPECT_TRUE(store->ReadString(SettingsStoreS(u"S"), SettingsStoreS(u"Quoted"), s, SettingsStoreS(u"")));
  // The text ends at the second quote, and the rest of the line is dropped.
  EXPECT_EQ(WideText(s), u"cut");
  EXPECT_TRUE(store->ReadString(SettingsStoreS(u"S"), SettingsStoreS(u"Open"), s, SettingsStoreS(u"")));
  // Without a closing quote the text runs to the end of the line.
  EXPECT_EQ(WideText(s), u"no end");
  unsigned char b[4] = {};
  std::uint16_t size = 0;
  EXPECT_TRUE(store->ReadBinary(SettingsStoreS(u"S"), SettingsStoreS(u"Bad"), b, 4, size));
  // Reading stops at the first pair that is not hexadecimal: 01 is kept, while zz and the 03
  // behind it are not.
  EXPECT_EQ(size, 1u);
  EXPECT_FALSE(store->ReadBinary(SettingsStoreS(u"S"), SettingsStoreS(u"Last"), b, 4, size));
}

TEST_F(SettingsStoreTest, ALineBeyondTheLongestIsCutThereAndItsRestIsTheNextLine) {
  // The first value line is padded to exactly the longest line; what follows on it is a line of
  // its own, and a line one character shorter keeps its end.
  const std::u16string head = u"\xFEFFKORVEX Veskar\r\n\r\n[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\S]\r\n";
  const std::u16string pad = u"\"Pad\"=dword:00000007";
  // The 20 characters of the first value and the spaces together fill kRegistryTextMaxLine
  // exactly, so the second value starts on the first character beyond the limit.
  const std::u16string cut = pad + std::u16string(kRegistryTextMaxLine - pad.size(), u' ') + u"\"After\"=dword:00000005\r\n";
  // Three spaces fewer leave room for the two characters of the line end, which makes the line one
  // shorter than the longest.
  const std::u16string kept =
      pad + std::u16string(kRegistryTextMaxLine - pad.size() - 3, u' ') + u"\r\n\"Next\"=dword:00000006\r\n";
  WriteFileBytes(kRegistryFile, Bytes(head + cut + kept));
  auto store = MakeStore();
  std::uint32_t v = 0;
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"S"), SettingsStoreS(u"Pad"), v, 0));
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"S"), SettingsStoreS(u"After"), v, 0));
  EXPECT_EQ(v, 5u);
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"S"), SettingsStoreS(u"Next"), v, 0));
  EXPECT_EQ(v, 6u);
}

TEST_F(SettingsStoreTest, FirstSectionRightAfterTheByteOrderMarkIsImported) {
  // No header line: the file begins with the mark and its first section, as an editor writes one.
  WriteFileBytes(kRegistryFile, Bytes(u"\xFEFF[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n"
                                      u"\"LangID\"=dword:00000007\r\n\r\n"
                                      u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\Other]\r\n"
                                      u"\"X\"=dword:00000001"));
  auto store = MakeStore();
  std::uint32_t v = 0;
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"LangID"), v, 0));
  EXPECT_EQ(v, 7u);
  // The last line of this file has no line end and is imported all the same.
  EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"Other"), SettingsStoreS(u"X"), v, 0));
  EXPECT_EQ(v, 1u);
}

// Serves a text and, at its end, notes what another program sees of the registry then.
class WatchingReader : public ScriptedReader {
 public:
  explicit WatchingReader(std::string bytes) : ScriptedReader(std::move(bytes)) {}
  // Looks once, at the first read that delivers nothing. By then the importer has been given the
  // whole text but has not yet returned.
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override {
    const int result = ScriptedReader::Read(buffer, length, count);
    if (count == 0 && freshSeen < 0) freshSeen = CommittedRegistryValues("Fresh");
    return result;
  }
  // Stays at -1 until the end of the text is reached, which keeps "never looked" apart from "no
  // value seen".
  int freshSeen = -1;
};

TEST_F(SettingsStoreTest, AnImportIsOneTransactionAndAFailureMidwayKeepsTheOldSettingsWhole) {
  WriteFileBytes(kRegistryFile, Bytes(kFixture));
  auto store = MakeStore();
  // Changes LangID from 7 to 9, adds Fresh and has no RouteOptions section, so a partly applied
  // import would show in more than one way.
  const std::u16string head =
      u"\xFEFFKORVEX Veskar\r\n\r\n[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n"
      u"\"LangID\"=dword:00000009\r\n\"Fresh\"=dword:00000001\r\n";
  const std::u16string tail = u"\"Later\"=dword:00000001\r\n";
  // Checks for what an import would have changed: the old number, a section the new text lacks,
  // and the two values that only the new text has.
  auto expectOldSettings = [&] {
    std::uint32_t v = 0;
    EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"LangID"), v, 0));
    EXPECT_EQ(v, 7u);
    EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"RouteOptions"), SettingsStoreS(u"RONaviMode"), v, 0));
    EXPECT_FALSE(store->ReadDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"Fresh"), v, 0));
    EXPECT_FALSE(store->ReadDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"Later"), v, 0));
  };
  {
    SCOPED_TRACE("the registry refuses a value");
    // The refused value follows LangID and Fresh, so the import fails after it has already written
    // something that must be undone.
    ASSERT_TRUE(RefuseRegistryValueWrites("Refused"));
    WriteFileBytes(u"\\Storage\\Restore.reg", Bytes(head + u"\"Refused\"=dword:00000001\r\n" + tail));
    EXPECT_FALSE(store->ImportRegFile(SettingsStoreS(u"\\Storage\\Restore.reg")));
    expectOldSettings();
  }
  {
    SCOPED_TRACE("the file cannot be read to its end");
    ScriptedReader broken(Bytes(head));
    // Places the read error between the two parts, so the import has seen good lines before it
    // fails.
    broken.AddResult(kStreamError);
    broken.AddBytes(Bytes(tail));
    EXPECT_FALSE(ImportRegistryText(broken));
    expectOldSettings();
  }
  {
    SCOPED_TRACE("a whole file");
    WatchingReader whole(Bytes(head + tail));
    EXPECT_TRUE(ImportRegistryText(whole));
    EXPECT_EQ(whole.freshSeen, 0);  // written before the end, seen by others only after it
    EXPECT_EQ(CommittedRegistryValues("Fresh"), 1);
    // Brings in the same text through the store and a real file; Later is accepted this time.
    WriteFileBytes(u"\\Storage\\Restore.reg", Bytes(head + tail));
    EXPECT_TRUE(store->ImportRegFile(SettingsStoreS(u"\\Storage\\Restore.reg")));
    std::uint32_t v = 0;
    EXPECT_TRUE(store->ReadDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"LangID"), v, 0));
    EXPECT_EQ(v, 9u);
    // A complete import replaces the settings instead of merging them: a section the text lacks is
    // gone.
    EXPECT_FALSE(store->ReadDword(SettingsStoreS(u"RouteOptions"), SettingsStoreS(u"RONaviMode"), v, 0));
  }
}

TEST_F(SettingsStoreTest, MalformedFilesNeitherCrashNorHang) {
  std::vector<std::string> inputs = {
      std::string("\xFF\xFE[", 3),                                // odd byte count
      Bytes(u"\xFEFF[HKEY_CURRENT_USER\\") + std::string(1, 'x'),  // section without end, odd tail
      std::string(5000, '\0'),                                    // zeros
      Bytes(std::u16string(kRegistryTextMaxLine + 50, u'"')),      // one very long line
      Bytes(u"[HKEY_CURRENT_USER\\" + std::u16string(3000, u'k') + u"]\r\n\"v\"=dword:1\r\n"),  // key path too long
  };
  // The size in the trace tells the inputs apart. The constructor does the import, and each store
  // is also destroyed within its round.
  for (const std::string& bytes : inputs) {
    SCOPED_TRACE(bytes.size());
    WriteFileBytes(kRegistryFile, bytes);
    SettingsStore store(SettingsStoreS(u"Velomar"), SettingsStoreS(kSettingsFolder), nullptr);
    std::uint32_t v = 0;
    // The result is not checked; it is enough that the import and a read after it come to an end.
    store.ReadDword(SettingsStoreS(u"CommonSettings"), SettingsStoreS(u"x"), v, 0);
  }
}

}  // namespace

namespace {

// Puts one value that can be exported among four that cannot: a quote in the text, an unsupported
// type, a quote in the name and a number with too few bytes. One bad value must not cost the
// others their place.
TEST(RegistryTextFileTest, ExportLeavesOutWhatTheFormatCannotCarry) {
  ce::TestDeviceRoot root;
  ce::HKEY key = nullptr;
  ASSERT_EQ(ce::RegCreateKeyEx(ce::HKEY_CURRENT_USER, u"Software\\KORVEX\\T\\K", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ce::ERROR_SUCCESS);
  const char16_t quoted[] = u"a\"b";
  const char16_t plain[] = u"ok";
  const ce::BYTE number[4] = {1, 0, 0, 0};
  ce::RegSetValueEx(key, u"Quoted", 0, ce::REG_SZ, reinterpret_cast<const ce::BYTE*>(quoted), sizeof(quoted));
  // Type 7 is neither text, number nor binary, so the format has no way to write it.
  ce::RegSetValueEx(key, u"Multi", 0, 7, reinterpret_cast<const ce::BYTE*>(plain), sizeof(plain));
  ce::RegSetValueEx(key, u"Na\"me", 0, ce::REG_DWORD, number, 4);
  // Two bytes where a number needs four.
  ce::RegSetValueEx(key, u"Short", 0, ce::REG_DWORD, number, 2);
  ce::RegSetValueEx(key, u"Plain", 0, ce::REG_SZ, reinterpret_cast<const ce::BYTE*>(plain), sizeof(plain));
  ce::RegCloseKey(key);
  std::u16string text;
  AppendRegistryText(u"Software\\KORVEX\\T", text);
  // The key comes before its subkey, and each section ends with an empty line, even T, which has
  // no values.
  EXPECT_EQ(text, u"\xFEFF"
                  u"KORVEX Veskar\r\n\r\n"
                  u"[HKEY_CURRENT_USER\\Software\\KORVEX\\T]\r\n\r\n"
                  u"[HKEY_CURRENT_USER\\Software\\KORVEX\\T\\K]\r\n"
                  u"\"Plain\"=\"ok\"\r\n\r\n");
  // The export appends to the text it is given, so the earlier result has to be removed first.
  text.clear();
  AppendRegistryText(u"Software\\KORVEX\\Missing", text);
  // A key that does not exist gives the mark and the header line without a section.
  EXPECT_EQ(text, u"\xFEFFKORVEX Veskar\r\n\r\n");
}

}  // namespace
