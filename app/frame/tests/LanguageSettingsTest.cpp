/*
 * Runs the language choice against a simulated device: folders on a test root, settings in memory
 * and a configurable device language. Each test prepares these inputs, builds the object under
 * test over the shared settings and then calls Apply or the Language.reg functions. Preparation
 * has to come first, because Apply decides from the folders, the file and the settings present at
 * that moment. Results are checked from outside, through the returned index, the stored number,
 * the bytes of the file and the active code page. A separate table test pins the fixed mapping
 * from device language to index, folder code and code page.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/frame/LanguageSettings.h"
#include "foundation/LanguageTable.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Text.h"
#include "app/tests/support/MemorySettings.h"

namespace {

// Both folders end in a backslash because names are appended to them directly, such as "res\\de"
// or "Language.reg".
constexpr char16_t kProgramFolder[] = u"\\Storage\\Velomar\\";
constexpr char16_t kSettingsFolder[] = u"\\Storage\\Settings\\Navigation\\";

// A device with the program's language folders, the settings folder and, when given, a
// "Language.reg" holding a LangID.
class LanguageSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parents are listed before their children, since CreateDirectory makes one level at a time.
    for (const char16_t* folder : {u"\\Storage", u"\\Storage\\Velomar", u"\\Storage\\Velomar\\res", u"\\Storage\\Settings",
                                   u"\\Storage\\Settings\\Navigation"}) {
      ce::CreateDirectory(folder, nullptr);
    }
  }
  // The device language is set through a global function, not held in the fixture, so it has to be
  // put back or the next test would start with it.
  void TearDown() override { ce::ResetDeviceConfig(); }

  // A language counts as installed once its folder under "res" exists; no files are put into it.
  // Codes keep the case given, which the "DE" case relies on.
  static void Install(const std::vector<std::u16string>& codes) {
    for (const std::u16string& code : codes) ce::CreateDirectory((std::u16string(kProgramFolder) + u"res\\" + code).c_str(), nullptr);
  }
  static void SetDeviceLanguage(std::uint16_t id) {
    // Starts from a default configuration, so a call replaces the whole device configuration and
    // not just the language.
    ce::DeviceConfig config;
    config.uiLanguage = id;
    ce::SetDeviceConfig(config);
  }
  // Bytes of a file, empty when there is none.
  static std::string Bytes(const std::u16string& path) {
    std::string bytes;
    const ce::HANDLE file = ce::CreateFile(path.c_str(), ce::GENERIC_READ, 0, nullptr, ce::OPEN_EXISTING, 0, nullptr);
    if (file == ce::INVALID_HANDLE_VALUE) return bytes;
    // The string gets its full size first, because ReadFile fills its buffer in place.
    bytes.resize(ce::GetFileSize(file, nullptr));
    ce::DWORD read = 0;
    ce::ReadFile(file, bytes.data(), static_cast<ce::DWORD>(bytes.size()), &read, nullptr);
    ce::CloseHandle(file);
    return bytes;
  }
  static void WriteBytes(const std::u16string& path, const std::string& bytes) {
    // CREATE_ALWAYS empties an existing file, so a shorter text leaves no tail of the longer one
    // before it.
    const ce::HANDLE file = ce::CreateFile(path.c_str(), ce::GENERIC_WRITE, 0, nullptr, ce::CREATE_ALWAYS, 0, nullptr);
    ce::DWORD written = 0;
    ce::WriteFile(file, bytes.data(), static_cast<ce::DWORD>(bytes.size()), &written, nullptr);
    ce::CloseHandle(file);
  }
  // A registry text file as the shell writes it: UTF-16 little-endian with a byte order mark.
  static std::string ShellFile(const std::string& value) {
    // The value goes in as given, without padding: the caller decides how many hexadecimal digits
    // the file has.
    const std::string text =
        "[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n\"LangID\"=dword:" + value + "\r\n";
    std::string bytes = "\xFF\xFE";
    // Plain ASCII becomes UTF-16 by adding a zero high byte: 'L' is written as 4C 00.
    for (char c : text) {
      bytes.push_back(c);
      bytes.push_back('\0');
    }
    return bytes;
  }

  // Each call gives a new object over the same settings_, so what an earlier Apply stored is still
  // there while the resource path starts unset.
  LanguageSettings Make() { return LanguageSettings(settings_, String(kSettingsFolder), String(kProgramFolder)); }

  ce::TestDeviceRoot root_;
  MemorySettings settings_;
};

// Marks "absent" in the tables. Zero cannot do that, as it is the index of the default folder.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

std::string Narrow(const String& text) {
  const String narrow(kEncodingNarrow, text);
  // GetNarrow may give null, and building a std::string from null is undefined, so null becomes
  // "".
  return narrow.GetNarrow() ? narrow.GetNarrow() : "";
}

}  // namespace

// Which language becomes active, and what is written back: `LangID` and an existing file.
TEST_F(LanguageSettingsTest, ActiveLanguageFromChoiceFileSettingOrDevice) {
  // In the second case the file's 2 beats the stored 3, but no "fr" folder exists, so Apply falls
  // back to "gb" and writes 1 to both the setting and the file. With the explicit 5 the setting
  // becomes 5 while the file keeps its 2.
  struct Case {
    const char* what;
    std::vector<std::u16string> installed;
    std::uint32_t stored;      // kNone: no setting
    std::uint32_t fileValue;   // kNone: no "Language.reg"
    std::uint16_t device;
    // 0 stands for no explicit choice, which leaves the decision to the file, the setting or the
    // device.
    std::uint32_t explicitIndex;
    std::uint32_t active;
    std::uint32_t storedAfter;  // kNone: never written
    std::uint32_t fileAfter;
    // Null skips the path check for this case.
    const char* resourcePath;
  } cases[] = {
      {"stored German, nothing to write", {u"de", u"gb"}, 3, kNone, 0x0409, 0, 3, 3, kNone, "\\Storage\\Velomar\\res\\de\\"},
      {"the file wins; French is missing, so English", {u"gb"}, 3, 2, 0x0409, 0, 1, 1, 1, "\\Storage\\Velomar\\res\\gb\\"},
      {"nothing set: the device's German", {u"de", u"gb", u"us"}, kNone, kNone, 0x0407, 0, 3, 3, kNone, nullptr},
      {"the device's British English", {u"de", u"gb", u"us"}, kNone, kNone, 0x0809, 0, 1, 1, kNone, nullptr},
      {"the device's American English", {u"de", u"gb", u"us"}, kNone, kNone, 0x0409, 0, 17, 17, kNone, nullptr},
      {"an explicit choice leaves the file alone", {u"nl", u"fr"}, 2, 2, 0x0409, 5, 5, 5, 2, nullptr},
      {"folder names without regard to case", {u"DE"}, 3, kNone, 0x0409, 0, 3, 3, kNone, "\\Storage\\Velomar\\res\\de\\"},
      {"without English the first installed in index order", {u"pl", u"it"}, 2, kNone, 0x0409, 0, 7, 7, kNone, nullptr},
      {"an unknown device language uses the default folder", {u"default", u"gb"}, kNone, kNone, 0x0411, 0, 0, kNone, kNone,
       "\\Storage\\Velomar\\res\\default\\"},
      {"no language at all ends with the last index", {}, 4, kNone, 0x0409, 0, 17, 17, kNone,
       "\\Storage\\Velomar\\res\\us\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new root for each case, so that no language folder or Language.reg of the case before is
    // found. The base folders must then be made again, hence the direct call of SetUp.
    ce::TestDeviceRoot root;
    SetUp();
    Install(c.installed);
    SetDeviceLanguage(c.device);
    settings_ = MemorySettings{};
    if (c.stored != kNone) settings_.numbers[{u"CommonSettings", u"LangID"}] = c.stored;
    const std::u16string file = std::u16string(kSettingsFolder) + u"Language.reg";
    // Seven zeros and one digit make the eight digits of a dword: 2 becomes "00000002". This holds
    // for values up to 9.
    if (c.fileValue != kNone) WriteBytes(file, ShellFile("0000000" + std::to_string(c.fileValue)));
    LanguageSettings language = Make();
    // Until Apply has run, the path is the text "invalid" and not an empty one.
    EXPECT_EQ(Narrow(language.GetResourcePath()), "invalid");

    EXPECT_EQ(language.Apply(c.explicitIndex), c.active);
    auto stored = settings_.numbers.find({u"CommonSettings", u"LangID"});
    EXPECT_EQ(stored == settings_.numbers.end() ? kNone : stored->second, c.storedAfter);
    std::uint32_t fileValue = kNone;
    // After a failed read the output is set to kNone, so the comparison does not depend on what
    // the call left in it.
    if (!language.ReadLanguageReg(fileValue)) fileValue = kNone;
    EXPECT_EQ(fileValue, c.fileAfter);
    if (c.resourcePath) {
      EXPECT_EQ(Narrow(language.GetResourcePath()), c.resourcePath);
    }
  }
}

// The file is looked for beside the settings file and one folder up; a rewrite keeps what the
// shell and the viewer read (eight hexadecimal digits after "LangID"=dword:) and never creates one.
TEST_F(LanguageSettingsTest, LanguageRegIsFoundRewrittenAndReadBack) {
  LanguageSettings language = Make();
  std::uint32_t value = 0;
  EXPECT_FALSE(language.ReadLanguageReg(value));
  EXPECT_FALSE(language.WriteLanguageReg(5)) << "an absent file is not created";
  EXPECT_EQ(Bytes(std::u16string(kSettingsFolder) + u"Language.reg"), "");

  const std::u16string above = u"\\Storage\\Settings\\Language.reg";
  // The digits are hexadecimal, in either case: "0000000c" reads as 12, and "1A" below as 26.
  WriteBytes(above, ShellFile("0000000c"));
  ASSERT_TRUE(language.ReadLanguageReg(value));
  EXPECT_EQ(value, 12u);
  ASSERT_TRUE(language.WriteLanguageReg(0x11));
  const std::string written = Bytes(above);
  std::string expected = "\xFF\xFE";
  for (char c : std::string("[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n\"LangID\"=dword:00000011")) {
    expected.push_back(c);
    expected.push_back('\0');
  }
  // The rewritten text ends with one UTF-16 zero character where the shell's file had a line
  // break.
  expected.append(2, '\0');
  EXPECT_EQ(written, expected);
  ASSERT_TRUE(language.ReadLanguageReg(value));
  EXPECT_EQ(value, 17u);

  // Beside the settings file wins over the folder above; an empty or foreign file is no value.
  struct Case {
    std::string bytes;
    bool found;
    std::uint32_t value;
  } cases[] = {{ShellFile("00000003"), true, 3}, {"", false, 0}, {"\xFF\xFE\x41\x00", false, 0}, {ShellFile("1A"), true, 26}};
  // The file one folder up still holds 0x11 here. An empty or foreign file beside the settings
  // therefore has to end the search: falling through would give 17 instead of false and 0.
  for (const Case& c : cases) {
    WriteBytes(std::u16string(kSettingsFolder) + u"Language.reg", c.bytes);
    value = 0;
    EXPECT_EQ(language.ReadLanguageReg(value), c.found) << c.bytes.size();
    EXPECT_EQ(value, c.value);
  }
}

// Each language's texts are written in its code page, which becomes the device's once the
// language is applied.
TEST(LanguageIndexTest, DeviceLanguagesFolderCodesAndCodePages) {
  // Several device languages may share an index, as 0x0809 and 0x0C09 both give 1, while 0x0409
  // has its own, 17. One without an entry, such as 0x0411, gives index 0 and the folder "default".
  struct Case {
    std::uint16_t languageId;
    std::uint32_t index;
    const char* code;
    unsigned codePage;
  } cases[] = {{0x0409, 17, "us", 1252}, {0x0809, 1, "gb", 1252},  {0x0C09, 1, "gb", 1252},  {0x040C, 2, "fr", 1252},
               {0x0407, 3, "de", 1252},  {0x0C0A, 4, "es", 1252},  {0x0413, 5, "nl", 1252},  {0x0405, 6, "cz", 1250},
               {0x0410, 7, "it", 1252},  {0x0816, 8, "pt", 1252},  {0x0406, 9, "dk", 1252},  {0x041D, 10, "se", 1252},
               {0x0414, 11, "no", 1252}, {0x040B, 12, "fi", 1252}, {0x0415, 13, "pl", 1250}, {0x041F, 14, "tr", 1254},
               {0x0419, 15, "ru", 1251}, {0x0408, 16, "gr", 1253}, {0x0411, 0, "default", 1252}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.languageId);
    EXPECT_EQ(LanguageSettings::IndexOfLanguageId(c.languageId), c.index);
    EXPECT_EQ(Narrow(LanguageSettings::FolderCode(c.index)), c.code);
    EXPECT_EQ(LanguageTable::CodePage(c.index), c.codePage);
  }
  // 18 is one past the last index: the folder code is empty, but the code page still falls back to
  // 1252.
  EXPECT_TRUE(LanguageSettings::FolderCode(18).IsEmpty());
  EXPECT_EQ(LanguageTable::CodePage(18), 1252u);
}

TEST_F(LanguageSettingsTest, ApplyingALanguageMakesItsCodePageActive) {
  ce::TestDeviceRoot root;
  SetUp();
  Install({u"gb", u"gr", u"ru"});
  // The settings are not cleared between rounds, so 15 is applied while 16 is stored; the explicit
  // index has to win. Ending with 1252 shows that the code page also changes back.
  for (auto [index, codePage] : {std::pair<std::uint32_t, unsigned>{16, 1253}, {15, 1251}, {1, 1252}}) {
    SCOPED_TRACE(index);
    LanguageSettings language = Make();
    EXPECT_EQ(language.Apply(index), index);
    EXPECT_EQ(ce::GetACP(), codePage);
  }
}
