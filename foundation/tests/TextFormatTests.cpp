/*
 * Checks the printf-like formatters FormatNarrowText and FormatWideText by formatting into fixed
 * arrays and comparing the result. Text arguments of the other character width are converted
 * through the code page. The size passed in counts the terminator, and the return value is the
 * number of characters stored.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "foundation/TextFormat.h"

namespace {

TEST(TextFormat, NarrowConversions) {
  char out[128];
  const int written = FormatNarrowText(out, 128, "[%-5s][%5s][%.2s]", "ab", "ab", "abc");
  EXPECT_STREQ(out, "[ab   ][   ab][ab]");
  EXPECT_EQ(written, 18);

  FormatNarrowText(out, 128, "%S|%ls|%hs|%C", u"K\u00F6ln", u"\u20AC", "n", u'\u00E9');
  EXPECT_STREQ(out, "K\xF6ln|\x80|n|\xE9");
  // Short sizes wrap as in C: 70000 - 65536 = 4464 for %hd, and 300 - 256 = 44 for %hhu.
  FormatNarrowText(out, 128, "%ld %lu %lld %I64d %hd %hhu %zu", -5, 4000000000u, -9000000000LL,
                   static_cast<long long>(1) << 40, 70000, 300, static_cast<std::size_t>(7));
  EXPECT_STREQ(out, "-5 4000000000 -9000000000 1099511627776 4464 44 7");
  FormatNarrowText(out, 128, "%s %5.1f %x %X %o %%", static_cast<const char*>(nullptr), 3.14159, 255u, 255u, 8u);
  EXPECT_STREQ(out, "(null)   3.1 ff FF 10 %");
  FormatNarrowText(out, 128, "%*d|%-*d|%.*s", 4, 7, 3, 8, 2, "xyz");
  EXPECT_STREQ(out, "   7|8  |xy");
  // An unknown conversion and a lone percent sign are copied through unchanged.
  FormatNarrowText(out, 128, "%q and %");
  EXPECT_STREQ(out, "%q and %");
}

TEST(TextFormat, WideConversions) {
  char16_t out[64];
  FormatWideText(out, 64, u"%s/%S/%hs/%c/%C", u"\u0416", "M\xFC", "x", u'\u20AC', 'y');
  EXPECT_EQ(std::u16string(out), u"\u0416/M\u00FC/x/\u20AC/y");
  FormatWideText(out, 64, u"%04d:%02u", 7, 5u);
  EXPECT_EQ(std::u16string(out), u"0007:05");
}

TEST(TextFormat, OutputIsCutAtTheBufferAndAlwaysTerminated) {
  char out[8];
  // Seven characters and the terminator fill the buffer; unlike snprintf, the result is not the
  // uncut length of 12.
  EXPECT_EQ(FormatNarrowText(out, 8, "%s-%d", "abcdef", 12345), 7);
  EXPECT_STREQ(out, "abcdef-");
  char16_t wide[4];
  EXPECT_EQ(FormatWideText(wide, 4, u"%d", 123456), 3);
  EXPECT_EQ(std::u16string(wide), u"123");
  char one[1] = {'x'};
  EXPECT_EQ(FormatNarrowText(one, 1, "abc"), 0);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(FormatNarrowText(nullptr, 0, "abc"), 0);
}

}  // namespace
