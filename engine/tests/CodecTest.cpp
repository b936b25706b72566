// Title-casing, entity escaping and the ownership helpers of engine names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/NameCodec.h"
#include "foundation/TextFunctions.h"

namespace {

TEST(CodecTest, TitleCaseName) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"MUEHLHEIM AN DER RUHR", "Muehlheim an der Ruhr"},
      {"BAD HOMBURG VOR DER HOEHE;2", "Bad Homburg Vor der Hoehe"},  // Vor is not a small word
      {"AN DER ALSTER", "An der Alster"},                           // a small word at the start keeps its capital
      {"FRANKFURT (ODER)", "Frankfurt (Oder)"},
      {"A-B>C/D\\E+F G", "A-B>C/D\\E+F G"},                          // every separator starts a word
      {"ROTHENBURG-OB-DER-TAUBER", "Rothenburg-Ob-der-Tauber"},
      {"KIRCHHEIM-VON-TECK", "Kirchheim-von-Teck"},
      {"AM AM AM X", "Am am am X"},                                 // occurrences sharing a blank
      {"mAIN sTREET", "main street"},                               // word starts are left as they are
      {"NEU ISENBURG;", "Neu Isenburg"},
      {"", ""},
      // Latin-1: 192-214 and 216-222 lower-case; 215 (multiplication sign) and 223 (sharp s) stay.
      {"M\xDCNCHEN", "M\xFCnchen"},
      {"\xC0\xC9\xD6\xD7\xD8\xDE\xDF", "\xC0\xE9\xF6\xD7\xF8\xFE\xDF"},
      // The OE ligature of the Western code page: 0x8C becomes 0x9C inside a word.
      {"C\x8CUR \x8C" "DIPE", "C\x9Cur \x8C" "dipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TitleCasedName(c.text), c.expected);
  }
  TitleCaseName(nullptr);  // does nothing
  EXPECT_EQ(TitleCasedName(nullptr), "");
}

// A name that is empty, or cut to nothing at its ";", ends at its first byte: what follows in the
// buffer (here a small word that would otherwise be lower-cased) is not touched.
TEST(CodecTest, TitleCaseNameOfAnEmptyNameStaysInsideIt) {
  for (const char* name : {"", ";"}) {
    SCOPED_TRACE(name);
    char buffer[16] = {};
    std::strcpy(buffer, name);
    std::memcpy(buffer + 1, " An X", 6);
    TitleCaseName(buffer);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(std::string(buffer + 1), " An X");
  }
}

TEST(CodecTest, UpperCaseExpandSharpSDependsOnTheRoom) {
  // With room for one more byte the sharp s becomes SS; otherwise one S.
  char roomy[8] = "stra\xDF" "e";
  UpperCaseExpandSharpS(roomy, sizeof roomy);
  EXPECT_STREQ(roomy, "STRASSE");
  char tight[7] = "stra\xDF" "e";
  UpperCaseExpandSharpS(tight, sizeof tight);
  EXPECT_STREQ(tight, "STRASE");
}

TEST(CodecTest, EncodeNumericEntities) {
  struct Case {
    const char* text;
    int size;
    const char* expected;
    bool cut;
  } cases[] = {
      {"a&b", 64, "a&#x26;b", false},
      {"a&b", 4, "a", true},
      {"a&b", 8, "a&#x26;", true},   // the reference fits with its terminator, b does not
      {"M\xFCnchen", 64, "M&#xfc;nchen", false},
      {"\x80\xFF", 64, "&#x80;&#xff;", false},
      {"abc", 4, "abc", false},
      {"abcd", 4, "abc", true},
      {"", 1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<char> out(static_cast<std::size_t>(c.size), '#');
    EXPECT_EQ(EncodeNumericEntities(out.data(), c.text, c.size), c.cut);
    EXPECT_STREQ(out.data(), c.expected);
  }
}

TEST(CodecTest, DecodeNumericEntities) {
  struct Case {
    const char* text;
    int size;
    const char* expected;
    int result;  // 0 ended inside the buffer, 1 the buffer filled first (or no text)
  } cases[] = {
      {"M&#xfc;nchen", 64, "M\xFCnchen", 0},
      {"M&#252;nchen", 64, "M\xFCnchen", 0},
      {"M&#xFC;nchen", 64, "M\xFCnchen", 0},
      {"a&#x141;b", 64, "a\x41" "b", 0},      // the low 8 bits of the value
      {"a&#x26", 64, "a&", 0},                // no ";": the text ends
      {"a&#;b", 64, "a&#;b", 0},              // no digits: copied as it is
      {"a&b", 64, "a&b", 0},
      {"abc", 4, "abc", 0},
      {"abcd", 4, "abc", 1},
      {"", 64, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<char> out(static_cast<std::size_t>(c.size), '#');
    EXPECT_EQ(DecodeNumericEntities(out.data(), c.text, c.size) != 0, c.result != 0);
    EXPECT_STREQ(out.data(), c.expected);
  }
}

TEST(CodecTest, EncodedNamesDecodeToThemselves) {
  const char* names[] = {("Stra\xDF" "e & Platz"), "\xC0\xFF&&", "plain"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    char encoded[128];
    char decoded[128];
    ASSERT_FALSE(EncodeNumericEntities(encoded, name, sizeof encoded));
    ASSERT_EQ(DecodeNumericEntities(decoded, encoded, sizeof decoded), 0);
    EXPECT_STREQ(decoded, name);
  }
}

TEST(CodecTest, OwnedTextsAndTextLists) {
  char* slot = nullptr;
  ReplaceOwnedCString(&slot, "first");
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot, "first");
  ReplaceOwnedCString(&slot, "second");
  EXPECT_STREQ(slot, "second");
  ReplaceOwnedCString(&slot, nullptr);
  EXPECT_EQ(slot, nullptr);

  std::vector<std::string> list;
  AddStringCopyToList(list, "a.zam");
  AddStringCopyToList(list, nullptr);
  AddStringCopyToList(list, "b.zam");
  EXPECT_EQ(list, (std::vector<std::string>{"a.zam", "b.zam"}));
}

TEST(CodecTest, FindCharInStringFoldsLatin1) {
  EXPECT_EQ(FindCharInString("M\xDCNCHEN", static_cast<char>(0xFC), true, 0), 1);
  EXPECT_EQ(FindCharInString("M\xDCNCHEN", static_cast<char>(0xFC), false, 0), -1);
  EXPECT_EQ(FindCharInString("abcabc", 'c', false, 3), 5);
}

}  // namespace
