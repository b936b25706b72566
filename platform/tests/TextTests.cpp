/*
 * Checks conversion between single-byte code pages and UTF-16, and the process-wide active page
 * that CP_ACP selects. Known byte and character pairs are converted in both directions, and whole
 * pages are sent there and back, so an error in either table shows. Because the active page is
 * shared by the whole process, the fixture puts it back after each test, and the tests that expect
 * 1252 rely on this.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace {

// Every test leaves the process on the default page again.
class CodePageTest : public ::testing::Test {
 protected:
  void TearDown() override { ce::SetACP(ce::kCodePageWesternEurope); }
};

// One byte and the UTF-16 unit it must convert to and from; the name labels failures.
struct HighHalfCase {
  unsigned char byte;
  char16_t wide;
  const char* name;
};

// From 0xA0 up the rows have equal byte and character values; below that the page has its own
// assignments, such as 0x80 for U+20AC. The unassigned 0x81 maps to the control character of the
// same value, so it too can come back.
constexpr HighHalfCase kWestern[] = {
    {0x80, 0x20AC, "euro sign"},        {0x8A, 0x0160, "S caron"},
    {0x8C, 0x0152, "OE ligature"},      {0x92, 0x2019, "right single quote"},
    {0x96, 0x2013, "en dash"},          {0x9F, 0x0178, "Y diaeresis"},
    {0xA0, 0x00A0, "no-break space"},   {0xB0, 0x00B0, "degree sign"},
    {0xC4, 0x00C4, "A diaeresis"},      {0xD7, 0x00D7, "multiplication sign"},
    {0xDF, 0x00DF, "sharp s"},          {0xE9, 0x00E9, "e acute"},
    {0xFC, 0x00FC, "u diaeresis"},      {0xFF, 0x00FF, "y diaeresis"},
    {0x81, 0x0081, "unassigned byte"},
};

TEST_F(CodePageTest, DefaultIsWesternEurope) { EXPECT_EQ(ce::GetACP(), 1252u); }

TEST_F(CodePageTest, WesternHighHalfConvertsBothWays) {
  for (const HighHalfCase& c : kWestern) {
    SCOPED_TRACE(c.name);
    const char narrow[1] = {static_cast<char>(c.byte)};
    char16_t wide = 0;
    ASSERT_EQ(ce::MultiByteToWideChar(ce::CP_ACP, 0, narrow, 1, &wide, 1), 1);
    EXPECT_EQ(wide, c.wide);
    char back = 0;
    // Starts as TRUE so that the check below proves the call cleared it.
    ce::BOOL usedDefault = ce::TRUE;
    ASSERT_EQ(ce::WideCharToMultiByte(ce::CP_ACP, 0, &c.wide, 1, &back, 1, nullptr, &usedDefault), 1);
    EXPECT_EQ(static_cast<unsigned char>(back), c.byte);
    EXPECT_FALSE(usedDefault);
  }
}

TEST_F(CodePageTest, EveryByteOfEveryPageSurvivesTheRoundTrip) {
  for (ce::UINT page : {1250u, 1251u, 1252u, 1253u, 1254u, 1257u}) {
    SCOPED_TRACE(page);
    char bytes[256];
    // Byte 0 is left out, so value i sits at index i - 1 and 255 elements are used. The last
    // element stays unset and is not read.
    for (int i = 1; i < 256; ++i) bytes[i - 1] = static_cast<char>(i);
    char16_t wide[255];
    ASSERT_EQ(ce::MultiByteToWideChar(page, 0, bytes, 255, wide, 255), 255);
    char back[255];
    ce::BOOL usedDefault = ce::TRUE;
    ASSERT_EQ(ce::WideCharToMultiByte(page, 0, wide, 255, back, 255, nullptr, &usedDefault), 255);
    EXPECT_FALSE(usedDefault);
    // Equality means that no two bytes of a page share a character, unassigned bytes included.
    EXPECT_EQ(std::string(back, 255), std::string(bytes, 255));
  }
}

TEST_F(CodePageTest, SwitchingThePageChangesTheHighHalf) {
  struct Case {
    ce::UINT page;
    unsigned char byte;
    char16_t wide;
  };
  const Case cases[] = {
      {1250, 0x8A, 0x0160}, {1250, 0xB3, 0x0142}, {1250, 0xF5, 0x0151},  // S caron, l stroke, o double acute
      {1251, 0xC0, 0x0410}, {1251, 0xFF, 0x044F}, {1251, 0xA8, 0x0401},  // A, ya, Io
      {1253, 0xC1, 0x0391}, {1253, 0xF9, 0x03C9}, {1253, 0xA2, 0x0386},  // Alpha, omega, Alpha tonos
      {1254, 0xD0, 0x011E}, {1254, 0xFD, 0x0131}, {1254, 0xDE, 0x015E},  // G breve, dotless i, S cedilla
      {1257, 0xC0, 0x0104}, {1257, 0xEB, 0x0117}, {1257, 0xFE, 0x017E},  // A ogonek, e dot, z caron
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << " byte " << int{c.byte});
    ASSERT_TRUE(ce::SetACP(c.page));
    const char narrow[2] = {static_cast<char>(c.byte), 0};
    char16_t wide[2] = {};
    // Length -1 makes the call run up to and including the terminator, hence 2 for one character.
    ASSERT_EQ(ce::MultiByteToWideChar(ce::CP_ACP, 0, narrow, -1, wide, 2), 2);
    EXPECT_EQ(wide[0], c.wide);
    char back[2] = {};
    ASSERT_EQ(ce::WideCharToMultiByte(ce::CP_ACP, 0, wide, -1, back, 2, nullptr, nullptr), 2);
    EXPECT_EQ(static_cast<unsigned char>(back[0]), c.byte);
  }
}

TEST_F(CodePageTest, UnknownPageIsRefusedAndLeavesTheActiveOne) {
  EXPECT_FALSE(ce::SetACP(437));
  EXPECT_EQ(ce::GetACP(), 1252u);
  EXPECT_FALSE(ce::IsValidCodePage(65001));
  char16_t out[4];
  // The buffer would be large enough, so the 0 comes from the page being refused.
  EXPECT_EQ(ce::MultiByteToWideChar(437, 0, "abc", -1, out, 4), 0);
}

TEST_F(CodePageTest, CharacterOutsideThePageBecomesTheDefault) {
  const char16_t text[] = {u'a', 0x0410, 0xD83D, 0xDE00, u'b', 0};  // Cyrillic A, then an emoji pair
  char out[6];
  ce::BOOL usedDefault = ce::FALSE;
  // Replacement works per UTF-16 unit: one for the Cyrillic letter and two for the surrogate pair.
  // With a, b and the terminator that makes 6.
  ASSERT_EQ(ce::WideCharToMultiByte(ce::CP_ACP, 0, text, -1, out, 6, nullptr, &usedDefault), 6);
  EXPECT_STREQ(out, "a???b");
  EXPECT_TRUE(usedDefault);
  const char star = '*';
  // The caller's default character replaces the question mark, and the pointer for the
  // used-default flag may be null.
  ASSERT_EQ(ce::WideCharToMultiByte(ce::CP_ACP, 0, text, -1, out, 6, &star, nullptr), 6);
  EXPECT_STREQ(out, "a***b");
}

TEST_F(CodePageTest, CountsAndBufferSizes) {
  char16_t out[8];
  EXPECT_EQ(ce::MultiByteToWideChar(ce::CP_ACP, 0, "abc", -1, nullptr, 0), 4);  // size query with terminator
  EXPECT_EQ(ce::MultiByteToWideChar(ce::CP_ACP, 0, "abc", 2, out, 8), 2);       // no terminator counted
  EXPECT_EQ(ce::MultiByteToWideChar(ce::CP_ACP, 0, "abc", -1, out, 3), 0);      // too small
  EXPECT_EQ(ce::GetLastError(), static_cast<ce::DWORD>(ce::ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(ce::MultiByteToWideChar(ce::CP_ACP, 0, nullptr, -1, out, 8), 0);
  // A length of 0 is an error, not an empty conversion; the error code checked next belongs to
  // this call.
  EXPECT_EQ(ce::MultiByteToWideChar(ce::CP_ACP, 0, "abc", 0, out, 8), 0);
  EXPECT_EQ(ce::GetLastError(), static_cast<ce::DWORD>(ce::ERROR_INVALID_PARAMETER));
  char narrow[8];
  EXPECT_EQ(ce::WideCharToMultiByte(ce::CP_ACP, 0, u"xyz", -1, nullptr, 0, nullptr, nullptr), 4);
  // A buffer of 2 cannot hold three characters and the terminator, so the result is 0, not a
  // partial count.
  EXPECT_EQ(ce::WideCharToMultiByte(ce::CP_ACP, 0, u"xyz", -1, narrow, 2, nullptr, nullptr), 0);
}

}  // namespace
