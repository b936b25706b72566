/*
 * Checks the editor of the navigator's registry text file, and with it the registry write of
 * WriteProductDword. Most tests put exact bytes on disk through the host's file system, run one
 * RegFile call on the device path and compare the whole file, so that a change outside the
 * addressed line shows up. Further tests make writes fail or kill the process amid an edit and
 * expect the old or the edited file, whole. RegFileStoreTest closes the circle: a SettingsStore
 * exports and imports the file that RegFile edits.
 */
#include "programs/shell/RegFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "foundation/File.h"
#include "foundation/SettingsStore.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/SaveFaults.h"

namespace {

// Passes the length along, so the text is taken by its size and not up to a first zero character.
String S(const std::u16string& text) { return String(text.c_str(), static_cast<int>(text.size())); }

constexpr char16_t kPath[] = u"\\velomar.reg";
// The tests mostly pass the short section name "CommonSettings"; this is the full header line that
// the editor has to find or write for it. kBacklight is the same for a sub-key of two levels.
constexpr char16_t kCommon[] = u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]";
constexpr char16_t kBacklight[] = u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\PowerManagement\\Backlight]";
// One UTF-16 character, which Bytes turns into FF FE at the start of the file.
constexpr char16_t kBom[] = u"\xFEFF";
constexpr char16_t kCrLf[] = u"\r\n";

// Writes UTF-16 with the low byte first, whatever the byte order of the host: 'L' (0x004C) becomes
// 4C 00, and the mark 0xFEFF becomes FF FE. A zero character comes out as two zero bytes.
std::string Bytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The registry text file of the navigator, as the store exports it: header line, the product key,
// then one section per sub-key, each closed by an empty line.
const std::u16string kStoreFile = std::u16string(kBom) +
                                  u"KORVEX Veskar\r\n\r\n"
                                  u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar]\r\n\r\n" +
                                  kCommon + kCrLf +
                                  u"\"LangID\"=dword:00000009\r\n"
                                  u"\"CurrentPsf\"=\"\\SDMMC\\Maps\\Europe_West.psf\"\r\n"
                                  u"\"TimeZone\"=dword:00000001\r\n"
                                  u"\r\n";

// Files are written and read on the host side, so that what is checked is the bytes on disk.
class RegFileTest : public ::testing::Test {
 protected:
  // Drops the leading backslash and narrows each character, so it suits ASCII names directly in
  // the device's root. A further backslash would be copied as it is and not become a host folder
  // separator.
  std::string HostPath(const std::u16string& devicePath) const {
    std::string name;
    for (char16_t c : devicePath.substr(1)) name.push_back(static_cast<char>(c));
    return root_.HostFolder() + "/" + name;
  }
  // Replaces the whole file. The stream closes at the end of the method, so the bytes are out
  // before the editor opens the file.
  void Put(const std::string& bytes) {
    std::ofstream out(HostPath(kPath), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  void PutText(const std::u16string& text) { Put(Bytes(text)); }
  // A file that cannot be opened gives nullopt, which differs from the empty string of an empty
  // file. The test of refused edits relies on that difference.
  std::optional<std::string> Get(const std::u16string& devicePath = kPath) const {
    std::ifstream in(HostPath(devicePath), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::u16string& devicePath) const { return std::filesystem::exists(HostPath(devicePath)); }

  // The test framework builds a new fixture object for each test, so each one works with a device
  // root of its own.
  ce::TestDeviceRoot root_;
};

using Operation = std::function<bool()>;

// Edits of the part of the file they address, byte for byte.
TEST_F(RegFileTest, EditsChangeExactlyTheirLine) {
  const String path = S(kPath);
  const std::u16string psfLine = u"\"CurrentPsf\"=\"\\SDMMC\\Maps\\Europe_West.psf\"\r\n";
  // Both helpers take the text by value and leave kStoreFile as it is. The part must occur in the
  // text: find would otherwise give npos, and erase or replace would throw.
  auto without = [](std::u16string text, const std::u16string& part) {
    return text.erase(text.find(part), part.size());
  };
  auto replaced = [](std::u16string text, const std::u16string& from, const std::u16string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    const char* what;
    std::optional<std::u16string> before;  // nullopt: no file
    Operation edit;
    std::u16string after;  // a trailing zero character is written out
  };
  // Each row is one edit with the complete file expected after it. The zero character after a
  // delete is added as a character of its own, because within a literal it would end the text.
  // Numbers are written as eight upper-case hex digits, so 0x1e becomes 0000001E.
  const Case cases[] = {
      {"a new file: mark, header, CR LF and the value line without a line end", std::nullopt,
       [&] { return RegFile::FormatDword(path, S(u"CommonSettings"), S(u"LangID"), 0x1e); },
       std::u16string(kBom) + kCommon + kCrLf + u"\"LangID\"=dword:0000001E"},
      {"an empty file as a new one", u"",
       [&] { return RegFile::FormatString(path, S(u"CommonSettings"), S(u"CurrentPsf"), S(u"\\Maps\\A.psf")); },
       std::u16string(kBom) + kCommon + kCrLf + u"\"CurrentPsf\"=\"\\Maps\\A.psf\""},
      {"9 -> 7 changes the eight digits", kStoreFile,
       [&] { return RegFile::FormatDword(path, S(u"CommonSettings"), S(u"LangID"), 7); },
       replaced(kStoreFile, u"dword:00000009", u"dword:00000007")},
      {"a shorter map path", kStoreFile,
       [&] { return RegFile::FormatString(path, S(u"CommonSettings"), S(u"CurrentPsf"), S(u"\\SD\\A.psf")); },
       replaced(kStoreFile, u"\\SDMMC\\Maps\\Europe_West.psf", u"\\SD\\A.psf")},
      {"a missing section is appended after one empty line", std::u16string(kBom) + kCommon + kCrLf + u"\"A\"=dword:00000001",
       [&] { return RegFile::FormatDword(path, S(u"PowerManagement\\Backlight"), S(u"ACBrightness"), 0xABCDEF01); },
       std::u16string(kBom) + kCommon + kCrLf + u"\"A\"=dword:00000001\r\n\r\n" + kBacklight + kCrLf +
           u"\"ACBrightness\"=dword:ABCDEF01"},
      {"a missing value goes directly after its header", kStoreFile,
       [&] { return RegFile::FormatDword(path, S(u"CommonSettings"), S(u"AllowMP3Popup"), 1); },
       replaced(kStoreFile, kCommon, std::u16string(kCommon) + kCrLf + u"\"AllowMP3Popup\"=dword:00000001")},
      {"a delete takes the line and its line end; one zero character follows", kStoreFile,
       [&] { return RegFile::DeleteValue(path, S(u"CommonSettings"), S(u"CurrentPsf")); },
       without(kStoreFile, psfLine) + u'\0'},
      {"a delete with the header form of the section", kStoreFile,
       [&] {
         // The header form is given here without its closing bracket, one of the spellings that
         // the reads accept too.
         return RegFile::DeleteValue(path, S(u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings"),
                                     S(u"CurrentPsf"));
       },
       without(kStoreFile, psfLine) + u'\0'},
      {"a delete skips every line end after the line", kStoreFile,
       [&] { return RegFile::DeleteValue(path, S(u"CommonSettings"), S(u"TimeZone")); },
       without(kStoreFile, u"\"TimeZone\"=dword:00000001\r\n\r\n") + u'\0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file of the row before has to go first, since a row without a starting text expects that
    // none exists.
    std::filesystem::remove(HostPath(kPath));
    if (c.before) PutText(*c.before);
    EXPECT_TRUE(c.edit());
    EXPECT_EQ(Get(), Bytes(c.after));
    // The editor writes a new file beside the old one; after a successful edit none of that name
    // may be left.
    EXPECT_FALSE(Exists(u"\\velomar.reg.new"));
  }
}

// A section may be named by its sub-key, by the full header or by the header without its closing
// bracket. All three must lead to the same lines, and a value of the wrong type must be refused,
// not converted.
TEST_F(RegFileTest, ReadsInEitherSectionFormAndOfTheRightType) {
  PutText(kStoreFile);
  const String path = S(kPath);
  for (const char16_t* section : {u"CommonSettings", u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings",
                                  u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]"}) {
    SCOPED_TRACE(String(section));
    std::uint32_t number = 0;
    EXPECT_TRUE(RegFile::ReadDword(path, S(section), S(u"LangID"), number));
    EXPECT_EQ(number, 9u);
    String text;
    EXPECT_TRUE(RegFile::ReadString(path, S(section), S(u"CurrentPsf"), text));
    EXPECT_EQ(WideText(text), u"\\SDMMC\\Maps\\Europe_West.psf");
    // ReadValue hands out the raw text after the equals sign, so a dword comes with its prefix and
    // without a type check.
    EXPECT_TRUE(RegFile::ReadValue(path, S(section), S(u"TimeZone"), text));
    EXPECT_EQ(WideText(text), u"dword:00000001");
    EXPECT_FALSE(RegFile::ReadString(path, S(section), S(u"LangID"), text)) << "a dword is no text";
    EXPECT_FALSE(RegFile::ReadDword(path, S(section), S(u"CurrentPsf"), number)) << "a text is no dword";
    EXPECT_FALSE(RegFile::ReadDword(path, S(section), S(u"Missing"), number));
  }
  std::uint32_t number = 0;
  EXPECT_FALSE(RegFile::ReadDword(path, S(u"Nowhere"), S(u"LangID"), number));
  EXPECT_EQ(Get(), Bytes(kStoreFile)) << "reads change nothing";

  struct Dword {
    const char16_t* value;
    std::optional<std::uint32_t> expected;
  };
  // The accepted form is a lower-case "dword:" and one to eight hex digits in either case:
  // 0000001e is 16 + 14 = 30. No digit, a ninth digit, a foreign character, quotes round the value
  // or an upper-case prefix make the read fail.
  for (const Dword& d : {Dword{u"dword:0000001e", 30u}, Dword{u"dword:FFFFFFFF", 0xFFFFFFFFu}, Dword{u"dword:7", 7u},
                         Dword{u"dword:", std::nullopt}, Dword{u"dword:123456789", std::nullopt},
                         Dword{u"dword:12x", std::nullopt}, Dword{u"\"dword:5\"", std::nullopt},
                         Dword{u"DWORD:5", std::nullopt}}) {
    SCOPED_TRACE(String(d.value));
    // The value line is the last one and has no line end, so the end of the file must close it as
    // well.
    PutText(std::u16string(kCommon) + u"\r\n\"N\"=" + d.value);
    number = 0;
    EXPECT_EQ(RegFile::ReadDword(path, S(u"CommonSettings"), S(u"N"), number), d.expected.has_value());
    if (d.expected) {
      EXPECT_EQ(number, *d.expected);
    }
  }
}

// The name and the section are matched as whole lines of the section, never inside other text.
TEST_F(RegFileTest, OnlyTheNamedValueOfTheNamedSectionIsReadOrChanged) {
  const String path = S(kPath);
  const std::u16string other =
      u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings2]\r\n\"LangID\"=dword:00000002\r\n";
  struct Case {
    const char* what;
    std::u16string file;
    std::optional<std::uint32_t> langId;  // what a read finds
    std::u16string afterSet;               // after setting LangID to 7
  };
  // Where the read finds nothing, the set must add a line and keep the look-alike. It goes
  // directly after the header if the section exists; otherwise the section is appended after an
  // empty line. In the row with the name inside a text, the quoted LangID stands in the middle of
  // the Note line and so is no line of its own.
  const Case cases[] = {
      {"a longer name first", std::u16string(kCommon) + u"\r\n\"OldLangID\"=dword:00000003\r\n\"LangID\"=dword:00000009", 9u,
       std::u16string(kCommon) + u"\r\n\"OldLangID\"=dword:00000003\r\n\"LangID\"=dword:00000007"},
      {"the name inside a text value", std::u16string(kCommon) + u"\r\n\"Note\"=\"\"LangID\"=dword:00000004\"", std::nullopt,
       std::u16string(kCommon) + u"\r\n\"LangID\"=dword:00000007\r\n\"Note\"=\"\"LangID\"=dword:00000004\""},
      {"the name only in a later section",
       std::u16string(kCommon) + u"\r\n\"A\"=dword:00000001\r\n\r\n" + kBacklight + u"\r\n\"LangID\"=dword:00000005",
       std::nullopt,
       std::u16string(kCommon) + u"\r\n\"LangID\"=dword:00000007\r\n\"A\"=dword:00000001\r\n\r\n" + kBacklight +
           u"\r\n\"LangID\"=dword:00000005"},
      {"only a section whose name goes on", other, std::nullopt,
       other + u"\r\n\r\n" + kCommon + u"\r\n\"LangID\"=dword:00000007"},
      {"the header inside a line", u"x" + std::u16string(kCommon) + u"\r\n\"LangID\"=dword:00000006", std::nullopt,
       u"x" + std::u16string(kCommon) + u"\r\n\"LangID\"=dword:00000006\r\n\r\n" + kCommon +
           u"\r\n\"LangID\"=dword:00000007"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutText(c.file);
    std::uint32_t number = 0;
    EXPECT_EQ(RegFile::ReadDword(path, S(u"CommonSettings"), S(u"LangID"), number), c.langId.has_value());
    if (c.langId) {
      EXPECT_EQ(number, *c.langId);
    }
    // A delete must find exactly what a read finds: where the read fails, it has nothing to remove
    // and returns false.
    EXPECT_EQ(RegFile::DeleteValue(path, S(u"CommonSettings"), S(u"LangID")), c.langId.has_value());
    // The delete may have changed the file, so it is put back before the set is tried on the same
    // start.
    PutText(c.file);
    EXPECT_TRUE(RegFile::FormatDword(path, S(u"CommonSettings"), S(u"LangID"), 7));
    EXPECT_EQ(Get(), Bytes(c.afterSet));
  }
}

// The registry compares names without regard to case: a second spelling of a line would be a
// second line, and the old one, imported later, would win.
TEST_F(RegFileTest, NamesAndHeadersMatchWithoutRegardToCase) {
  const String path = S(kPath);
  // The header and the value name both differ in case from what the calls below pass. The set must
  // change this line and not add a second one.
  const std::u16string before = u"[hkey_current_user\\SOFTWARE\\korvex\\VELOMAR\\commonsettings]\r\n"
                                u"\"CurrentPSF\"=\"\\Maps\\Old.psf\"\r\n";
  PutText(before);
  EXPECT_TRUE(RegFile::FormatString(path, S(u"CommonSettings"), S(u"CurrentPsf"), S(u"\\Maps\\New.psf")));
  // Only the text after the equals sign is new; the header and the name keep the spelling they had
  // in the file.
  EXPECT_EQ(Get(), Bytes(u"[hkey_current_user\\SOFTWARE\\korvex\\VELOMAR\\commonsettings]\r\n"
                         u"\"CurrentPSF\"=\"\\Maps\\New.psf\"\r\n"));
  String text;
  EXPECT_TRUE(RegFile::ReadString(path, S(u"COMMONSETTINGS"), S(u"currentpsf"), text));
  EXPECT_EQ(WideText(text), u"\\Maps\\New.psf");
  EXPECT_TRUE(RegFile::DeleteValue(path, S(u"CommonSettings"), S(u"CURRENTPSF")));
  // The value line is gone with its line end, and the two zero bytes are the one zero character
  // that a delete leaves at the end.
  EXPECT_EQ(Get(), Bytes(u"[hkey_current_user\\SOFTWARE\\korvex\\VELOMAR\\commonsettings]\r\n") + std::string(2, '\0'));
}

// The write fault is moved through the file one byte at a time. Whatever the point of failure, the
// call must return false, the old file must be unchanged and the new file beside it must be gone.
TEST_F(RegFileTest, AFailedWriteAtAnyByteLeavesTheOldFile) {
  const String path = S(kPath);
  const struct {
    const char* what;
    Operation run;
  } edits[] = {
      {"set", [&] { return RegFile::FormatString(path, S(u"CommonSettings"), S(u"CurrentPsf"), S(u"\\A.psf")); }},
      {"delete", [&] { return RegFile::DeleteValue(path, S(u"CommonSettings"), S(u"LangID")); }},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.what);
    PutText(kStoreFile);
    // A first run without a fault gives the edited text, whose size sets the range of the loop. It
    // differs from the old size: the shorter path saves 21 characters, 42 bytes.
    ASSERT_TRUE(edit.run());
    const std::string edited = *Get();
    for (std::size_t budget = 0; budget < edited.size(); ++budget) {
      PutText(kStoreFile);
      ce::SetWriteFaultAfter(budget);
      const bool result = edit.run();
      // The fault is lifted before the checks and the next PutText, so that it covers the edit
      // alone.
      ce::SetWriteFaultAfter(ce::kNoWriteFault);
      EXPECT_FALSE(result) << budget;
      EXPECT_EQ(Get(), Bytes(kStoreFile)) << budget;
      EXPECT_FALSE(Exists(u"\\velomar.reg.new")) << budget;
    }
    PutText(kStoreFile);
    // A budget of exactly the edited size is the first that must succeed, which shows that the
    // failures above came from the limit and that the loop left out no smaller budget.
    ce::SetWriteFaultAfter(edited.size());
    EXPECT_TRUE(edit.run()) << "the whole text fits";
    ce::SetWriteFaultAfter(ce::kNoWriteFault);
    EXPECT_EQ(Get(), edited);
  }
  // The file beside it cannot be made: a folder of that name.
  PutText(kStoreFile);
  // With a folder in the place of the new file the edit cannot even start writing, and it has to
  // give up without touching the old file.
  std::filesystem::create_directory(HostPath(u"\\velomar.reg.new"));
  EXPECT_FALSE(RegFile::FormatDword(path, S(u"CommonSettings"), S(u"LangID"), 1));
  EXPECT_EQ(Get(), Bytes(kStoreFile));
}

// Every write and sync call of an edit failing in turn, and the shell killed amid its edits: the
// navigator finds its file as it was or as edited, whole.
TEST_F(RegFileTest, EveryFaultAndKillDuringAnEditKeepsTheOldOrTheEditedFile) {
  const String path = S(kPath);
  // The subject tells the shared fault checks how to put the old file back, how to save and how to
  // read the result. Restore and read serve both edits; save is set in the loop.
  savefaults::SaveSubject subject;
  subject.restore = [&] { PutText(kStoreFile); };
  // A missing file gets a marker of its own, so losing the file counts neither as the old nor as
  // the edited state.
  subject.read = [&] { return Get().value_or(savefaults::kMissing); };
  const struct {
    const char* what;
    Operation run;
  } edits[] = {
      {"set", [&] { return RegFile::FormatString(path, S(u"CommonSettings"), S(u"CurrentPsf"), S(u"\\A.psf")); }},
      {"delete", [&] { return RegFile::DeleteValue(path, S(u"CommonSettings"), S(u"TimeZone")); }},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.what);
    subject.save = edit.run;
    savefaults::ExpectEveryFaultKeepsOldOrNew(subject);
    // In the list of steps the rename stands after the sync of the file. Renamed before its
    // content is on disk, the new file could take the old one's place and be incomplete after a
    // stop.
    savefaults::ExpectKillsKeepOldOrNew(subject, {"write", "flush", "sync file", "rename", "sync folder"});
  }
}

// Three kinds of refusal: arguments that would break the line format, a file that cannot be opened
// for writing, and a file that has no such value. Each must return false and add no content.
TEST_F(RegFileTest, RefusedEditsLeaveTheFile) {
  const String path = S(kPath);
  PutText(kStoreFile);
  // A quote would end a text or a name early, a bracket would end the header, and a line break
  // would start a further line: the second row would otherwise add a value "X" of its own. The
  // file is written once before the loop, as no row may change it.
  const struct {
    const char* what;
    Operation run;
  } refused[] = {
      {"a text with a quote", [&] { return RegFile::FormatString(path, S(u"CommonSettings"), S(u"CurrentPsf"), S(u"a\"b")); }},
      {"a text with a line break",
       [&] { return RegFile::FormatString(path, S(u"CommonSettings"), S(u"CurrentPsf"), S(u"a\r\n\"X\"=dword:1")); }},
      {"a name with a quote", [&] { return RegFile::FormatDword(path, S(u"CommonSettings"), S(u"La\"ng"), 1); }},
      {"a sub-key with a bracket", [&] { return RegFile::FormatDword(path, S(u"Common]Settings"), S(u"LangID"), 1); }},
      {"a raw value with a line feed", [&] { return RegFile::SetValue(path, S(u"CommonSettings"), S(u"LangID"), S(u"1\n2")); }},
      {"no path", [&] { return RegFile::FormatDword(S(u""), S(u"CommonSettings"), S(u"LangID"), 1); }},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(r.run());
    EXPECT_EQ(Get(), Bytes(kStoreFile));
  }

  // A read-only file is refused by the read-write open, before anything is written.
  ASSERT_TRUE(ce::SetFileAttributes(kPath, ce::FILE_ATTRIBUTE_READONLY));
  std::uint32_t number = 0;
  EXPECT_FALSE(RegFile::FormatDword(path, S(u"CommonSettings"), S(u"LangID"), 1));
  EXPECT_FALSE(RegFile::DeleteValue(path, S(u"CommonSettings"), S(u"LangID")));
  // The read fails here too, though it changes nothing, because it opens the file for reading and
  // writing as the edits do.
  EXPECT_FALSE(RegFile::ReadDword(path, S(u"CommonSettings"), S(u"LangID"), number));
  // The refusal must not clear the attribute to get its way. It is taken off only afterwards, by
  // the test itself.
  EXPECT_EQ(ce::GetFileAttributes(kPath) & ce::FILE_ATTRIBUTE_READONLY, ce::FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(ce::SetFileAttributes(kPath, ce::FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(Get(), Bytes(kStoreFile));

  // A missing file is created empty by a read or a delete, and stays empty.
  std::filesystem::remove(HostPath(kPath));
  EXPECT_FALSE(RegFile::ReadDword(path, S(u"CommonSettings"), S(u"LangID"), number));
  EXPECT_FALSE(RegFile::DeleteValue(path, S(u"CommonSettings"), S(u"LangID")));
  // An empty string and not nullopt: the file exists now, with no byte in it, not even the mark.
  EXPECT_EQ(Get(), "");
}

// Each malformed file gives a clear answer; an edit never loses what the import would read.
TEST_F(RegFileTest, MalformedFiles) {
  const String path = S(kPath);
  // The base for several rows: one section with one value, without a mark and without a line end
  // at the end.
  const std::string plain = Bytes(std::u16string(kCommon) + u"\r\n\"LangID\"=dword:00000009");
  // LangID is the last line, so a read has to get through all of the text to find it. A filler
  // line has 214 characters, 428 bytes, which takes about 12,250 lines to pass 5 MB; their names
  // repeat after 26 lines.
  std::string huge = Bytes(std::u16string(kBom) + kCommon + kCrLf);
  for (int i = 0; huge.size() < 5 * 1024 * 1024; ++i) {
    huge += Bytes(u"\"Filler" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\"=\"" +
                  std::u16string(200, u'x') + u"\"\r\n");
  }
  huge += Bytes(u"\"LangID\"=dword:00000009");
  struct Case {
    const char* what;
    std::string file;
    std::optional<std::uint32_t> langId;
    bool setWorks;
    std::optional<std::string> afterSet;  // nullopt: not checked byte for byte
  };
  // Zeros at the end are dropped, but text after a zero is kept safe by refusing the set, as
  // rewriting would cut it. In the row with one long line the header has no line of its own, so
  // the section counts as missing. The size row is one whole character over the limit. UTF-8 text,
  // taken as two-byte characters, holds no matching header, so the read fails and the set adds a
  // section.
  const Case cases[] = {
      {"an odd byte at the end is half a character and dropped", plain + "\x41", 9u, true,
       Bytes(std::u16string(kCommon) + u"\r\n\"LangID\"=dword:00000007")},
      {"no byte-order mark: kept without one", plain, 9u, true,
       Bytes(std::u16string(kCommon) + u"\r\n\"LangID\"=dword:00000007")},
      {"no line end: the header alone", Bytes(kCommon), std::nullopt, true,
       Bytes(std::u16string(kCommon) + u"\r\n\"LangID\"=dword:00000007")},
      {"no line end: one long line", Bytes(std::u16string(kCommon) + u"\"LangID\"=dword:00000009"), std::nullopt, true,
       std::nullopt},
      {"a zero character ends the text; nothing after it is cut", plain + std::string(2, '\0') + Bytes(u"\"X\"=dword:1"),
       9u, false, std::nullopt},
      {"zeros after the text are its end", plain + std::string(6, '\0'), 9u, true,
       Bytes(std::u16string(kCommon) + u"\r\n\"LangID\"=dword:00000007")},
      {"only zeros: a new file", std::string(8, '\0'), std::nullopt, true,
       Bytes(std::u16string(kBom) + kCommon + u"\r\n\"LangID\"=dword:00000007")},
      {"one byte", "\x01", std::nullopt, true, Bytes(std::u16string(kBom) + kCommon + u"\r\n\"LangID\"=dword:00000007")},
      {"several megabytes", huge, 9u, true, std::nullopt},
      {"over the size limit", std::string(RegFile::kMaxFileBytes + 2, ' '), std::nullopt, false, std::nullopt},
      {"UTF-8 text", "[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n\"LangID\"=dword:00000009\r\n",
       std::nullopt, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.file);
    std::uint32_t number = 0;
    EXPECT_EQ(RegFile::ReadDword(path, S(u"CommonSettings"), S(u"LangID"), number), c.langId.has_value());
    if (c.langId) {
      EXPECT_EQ(number, *c.langId);
    }
    EXPECT_EQ(RegFile::FormatDword(path, S(u"CommonSettings"), S(u"LangID"), 7), c.setWorks);
    if (!c.setWorks) {
      // A refused set must leave every byte, including those that a read ignores.
      EXPECT_EQ(Get(), c.file);
    }
    if (c.afterSet) {
      EXPECT_EQ(Get(), *c.afterSet);
    }
    // This also covers the rows without an expected text: whatever the set made of the file, the
    // editor must be able to read its own value back.
    if (c.setWorks) {
      EXPECT_TRUE(RegFile::ReadDword(path, S(u"CommonSettings"), S(u"LangID"), number));
      EXPECT_EQ(number, 7u);
    }
  }
}

// What the editor writes, the navigator's settings store imports at its next start.
class RegFileStoreTest : public RegFileTest {
 protected:
  // The path where the store keeps its export; the tests edit the file under this name between two
  // stores.
  static constexpr char16_t kStorePath[] = u"\\Velomar.reg";
  void SetUp() override { ce::SetModulePath(u"\\Velomar.exe"); }
  // The module path is set for the whole process, so it is cleared again for the tests that
  // follow.
  void TearDown() override { ce::SetModulePath(u""); }
  // Each call builds a new store. One made after the edits stands for the navigator's next start
  // and imports the file as it is then.
  std::unique_ptr<SettingsStore> Store() { return std::make_unique<SettingsStore>(S(u"Velomar"), S(u"\\"), nullptr); }
};

// The whole way round: a store exports four values, the editor changes two, adds two and deletes
// one, and a second store must see the result. RONaviMode is not touched and must come through
// with its 2.
TEST_F(RegFileStoreTest, AnEditedExportImportsWithTheEditedValues) {
  {
    auto store = Store();
    ASSERT_TRUE(store->WriteDword(S(u"CommonSettings"), S(u"LangID"), 9));
    ASSERT_TRUE(store->WriteString(S(u"CommonSettings"), S(u"CurrentPSF"), S(u"\\Maps\\Old.psf")));
    ASSERT_TRUE(store->WriteDword(S(u"CommonSettings"), S(u"AllowMP3Popup"), 1));
    ASSERT_TRUE(store->WriteDword(S(u"RouteOptions"), S(u"RONaviMode"), 2));
    // The export must be on disk before the editor opens it, and the end of the block destroys
    // this store, so it takes no part in the edits.
    store->Flush();
  }
  const String path = S(kStorePath);
  EXPECT_TRUE(RegFile::FormatDword(path, S(u"CommonSettings"), S(u"LangID"), 7));
  EXPECT_TRUE(RegFile::FormatDword(path, S(u"CommonSettings"), S(u"TimeZone"), 0x3c));
  // The store was given CurrentPSF, the edit says CurrentPsf. Matched without regard to case, it
  // replaces that line, and the import below finds the new path under the old spelling.
  EXPECT_TRUE(RegFile::FormatString(path, S(u"CommonSettings"), S(u"CurrentPsf"), S(u"\\Maps\\New.psf")));
  EXPECT_TRUE(RegFile::FormatDword(path, S(u"PowerManagement\\Backlight"), S(u"ACBrightness"), 4));
  // The delete comes last, so that the file the navigator imports ends with its zero character.
  EXPECT_TRUE(RegFile::DeleteValue(path, S(u"CommonSettings"), S(u"AllowMP3Popup")));
  // Two zero bytes are one zero character. The check makes sure that the import below really meets
  // a file with this ending.
  ASSERT_EQ(Get(kStorePath)->substr(Get(kStorePath)->size() - 2), std::string(2, '\0'));

  auto store = Store();
  std::uint32_t number = 0;
  EXPECT_TRUE(store->ReadDword(S(u"CommonSettings"), S(u"LangID"), number, 0));
  EXPECT_EQ(number, 7u);
  EXPECT_TRUE(store->ReadDword(S(u"CommonSettings"), S(u"TimeZone"), number, 0));
  EXPECT_EQ(number, 0x3cu);
  EXPECT_TRUE(store->ReadDword(S(u"PowerManagement\\Backlight"), S(u"ACBrightness"), number, 0));
  EXPECT_EQ(number, 4u);
  EXPECT_TRUE(store->ReadDword(S(u"RouteOptions"), S(u"RONaviMode"), number, 0));
  EXPECT_EQ(number, 2u);
  // The deleted value must be reported as missing. The result of the call shows that; the number
  // alone could not, since a stored value might equal the default.
  EXPECT_FALSE(store->ReadDword(S(u"CommonSettings"), S(u"AllowMP3Popup"), number, 0));
  String text;
  EXPECT_TRUE(store->ReadString(S(u"CommonSettings"), S(u"CurrentPSF"), text, S(u"")));
  EXPECT_EQ(WideText(text), u"\\Maps\\New.psf");
}

// There is no export to start from, so the first edit creates the file with the mark and one
// section, and the second appends another. The import has to find both, although the file lacks
// the heading line of an exported one.
TEST_F(RegFileStoreTest, AFileMadeByTheEditorAloneImportsWhole) {
  const String path = S(kStorePath);
  EXPECT_TRUE(RegFile::FormatDword(path, S(u"CommonSettings"), S(u"LangID"), 7));
  EXPECT_TRUE(RegFile::FormatDword(path, S(u"PowerManagement\\Backlight"), S(u"ACBrightness"), 3));
  auto store = Store();
  std::uint32_t number = 0;
  EXPECT_TRUE(store->ReadDword(S(u"CommonSettings"), S(u"LangID"), number, 0)) << "the section right after the mark";
  EXPECT_EQ(number, 7u);
  EXPECT_TRUE(store->ReadDword(S(u"PowerManagement\\Backlight"), S(u"ACBrightness"), number, 0));
  EXPECT_EQ(number, 3u);
}

// Covers the write to the real registry, not the text file: the key path is created as needed, the
// value has the dword type, and a path that is too long is refused.
TEST_F(RegFileTest, WriteProductDwordCreatesTheKey) {
  EXPECT_TRUE(RegFile::WriteProductDword(S(u"PowerManagement\\Backlight"), S(u"ACBrightness"), 0x01020304));
  ce::HKEY key = nullptr;
  ASSERT_EQ(ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, u"Software\\KORVEX\\Velomar\\PowerManagement\\Backlight", 0,
                             ce::KEY_READ, &key),
            ce::ERROR_SUCCESS);
  ce::BYTE data[4] = {};
  ce::DWORD type = 0, size = sizeof(data);
  EXPECT_EQ(ce::RegQueryValueEx(key, u"ACBrightness", nullptr, &type, data, &size), ce::ERROR_SUCCESS);
  ce::RegCloseKey(key);
  EXPECT_EQ(type, ce::REG_DWORD);
  EXPECT_EQ(size, 4u);
  // The four bytes are all different, so a wrong order would show: 04 03 02 01 in memory gives 4 |
  // 3 << 8 | 2 << 16 | 1 << 24.
  EXPECT_EQ(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24, 0x01020304);

  // "Software\KORVEX\Velomar\" is 24 characters of the 255.
  const std::u16string fits(255 - 24, u'k');
  // A backslash takes the place of one character, so the sub-key keeps its 231 characters, now as
  // two nested keys of 200 and 30. With the 24 in front that is exactly 255 and must work.
  EXPECT_TRUE(RegFile::WriteProductDword(S(fits.substr(0, 200) + u"\\" + fits.substr(201)), S(u"N"), 1));
  // One character more makes 24 + 232 = 256, the first length that must be refused.
  EXPECT_FALSE(RegFile::WriteProductDword(S(fits + u"k"), S(u"N"), 1));
}

}  // namespace
