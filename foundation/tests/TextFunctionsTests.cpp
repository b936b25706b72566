/*
 * Checks free functions on zero-terminated text: Latin-1 case folding, comparison, search, number
 * conversion, upper-casing and duplication. Most tests walk a table of inputs and expected
 * results, with a trace message that names the failing row. Two kinds of comparison result occur
 * and must not be mixed up: some functions return a signed one-based position of the first
 * difference, others are checked only for their sign or for -1, 0 and 1.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/TextFunctions.h"

namespace {

TEST(Latin1Case, RangesAndTheCharactersBesideThem) {
  struct Case {
    unsigned char c, lower, upper;
  };
  const Case cases[] = {
      {'A', 'a', 'A'},   {'Z', 'z', 'Z'},   {'a', 'a', 'A'},   {'@', '@', '@'},   {'[', '[', '['},
      {0xC0, 0xE0, 0xC0}, {0xD6, 0xF6, 0xD6}, {0xD7, 0xD7, 0xD7},  // multiplication sign stays
      {0xD8, 0xF8, 0xD8}, {0xDE, 0xFE, 0xDE}, {0xDF, 0xDF, 0xDF},  // sharp s stays
      {0xE0, 0xE0, 0xC0}, {0xF6, 0xF6, 0xD6}, {0xF7, 0xF7, 0xF7},  // division sign stays
      {0xFE, 0xFE, 0xDE}, {0xFF, 0xFF, 0xFF},                       // y-umlaut stays
  };
  for (const Case& c : cases) {
    // The conversion to int makes the trace show a number instead of a raw byte that may not be
    // printable.
    SCOPED_TRACE(int{c.c});
    EXPECT_EQ(ToLowerLatin1(c.c), c.lower);
    EXPECT_EQ(ToUpperLatin1(c.c), c.upper);
    // Latin-1 codes equal the first 256 Unicode code points, so the wide functions must agree with
    // the byte versions on each row.
    EXPECT_EQ(ToLowerWide(c.c), c.lower);
    EXPECT_EQ(ToUpperWide(c.c), c.upper);
  }
  EXPECT_EQ(ToUpperWide(0x0101), 0x0101);  // folding stops at the Latin-1 block
}

struct CompareCase {
  const char* a;
  const char* b;
  // The size of a result is the one-based position of the first difference and its sign tells
  // which text sorts first; a null against a text gives -1 or 1. The two columns part in one row
  // only: 0xE9 is 233 as an unsigned byte, above "z" (122), but -23 as a signed one.
  int noCase;    // CompareTextsNoCase
  int signed8;   // StrCompareNoCasePos
};

TEST(TextCompare, PositionOfTheFirstDifference) {
  const CompareCase cases[] = {
      {"abc", "abD", -3, -3},      {"ABC", "abc", 0, 0},       {"ab", "abc", -3, -3},
      {"abc", "ab", 3, 3},         {"abc", "ABD", -3, -3},     {nullptr, nullptr, 0, 0},
      {nullptr, "a", -1, -1},      {"a", nullptr, 1, 1},       {"", "", 0, 0},
      {"\xC4pfel", "\xE4PFEL", 0, 0},                           // A-umlaut folds
      {"a\xE9", "az", 2, -2},      // e-acute above 'z' unsigned, below it as a signed byte
      {"a", "a\xE9", -2, -2},      // a text that ends first sorts first either way
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)"));
    EXPECT_EQ(CompareTextsNoCase(c.a, c.b), c.noCase);
    EXPECT_EQ(StrCompareNoCasePos(c.a, c.b), c.signed8);
  }
  const char* same = "x";
  EXPECT_EQ(StrCompareNoCasePos(same, same), 0);
}

TEST(TextCompare, WideAndBoundedForms) {
  EXPECT_EQ(CompareWideTextsNoCase(u"Stra\u00DFe", u"STRA\u00DFE"), 0);
  EXPECT_EQ(CompareWideTextsNoCase(u"\u00C9t\u00E9", u"\u00E9T\u00C9"), 0);
  EXPECT_EQ(CompareWideTextsNoCase(u"abc", u"abd"), -3);
  EXPECT_EQ(CompareWideTextsNoCase(u"b\u0400", u"b\u0100"), 2);  // no folding beyond 0xFF, unsigned units
  // Null sorts even before an empty text.
  EXPECT_EQ(CompareWideTextsNoCase(nullptr, u""), -1);
  EXPECT_EQ(CompareTextsNoCaseN("abcX", "ABCy", 3), 0);
  EXPECT_EQ(CompareTextsNoCaseN("abcX", "ABCy", 4), -4);
  // A count beyond both texts stops at their common end. In the next line the first text ends
  // where the other has "c", the third place, hence -3.
  EXPECT_EQ(CompareWideTextsNoCaseN(u"ab", u"AB", 10), 0);
  EXPECT_EQ(CompareWideTextsNoCaseN(u"ab", u"ABc", 10), -3);
}

TEST(TextCompare, NullSafeAndBoundedHelpers) {
  EXPECT_LT(CompareTexts(nullptr, "a"), 0);
  EXPECT_GT(CompareTexts("a", nullptr), 0);
  EXPECT_EQ(CompareTexts(nullptr, nullptr), 0);
  EXPECT_EQ(CompareTexts("chunked", "CHUNKED"), 0);
  EXPECT_LT(CompareTexts("chunk", "chunked"), 0);
  EXPECT_EQ(StrCompareNoCaseNullSafe("Ab", "aB"), 0);

  EXPECT_TRUE(StrEqual(nullptr, nullptr));
  EXPECT_FALSE(StrEqual("a", nullptr));
  // The temporary gives the same text at another address, so equality has to come from the content
  // and not from the pointers.
  EXPECT_TRUE(StrEqual("abc", std::string("abc").c_str()));
  EXPECT_EQ(StrCompareSafe(nullptr, "a"), -1);
  EXPECT_EQ(StrCompareSafe("a", nullptr), 1);
  EXPECT_LT(StrCompareSafe("a", "b"), 0);

  EXPECT_EQ(StrCompareN(nullptr, "a", 3, false), -1);
  EXPECT_EQ(StrCompareN("a", nullptr, 3, true), 1);
  EXPECT_EQ(StrCompareN("abcd", "abce", 3, false), 0);
  EXPECT_LT(StrCompareN("abcd", "abce", 4, false), 0);
  // The last argument switches case folding on. Three letters agree once folded; with a count of
  // 4, "d" against "E" gives -1.
  EXPECT_EQ(StrCompareN("ABcd", "abCE", 3, true), 0);
  EXPECT_EQ(StrCompareN("ABcd", "abCE", 4, true), -1);
  EXPECT_EQ(StrCompareN("\xE9", "z", 1, true), -1);  // signed bytes: e-acute before z
}

TEST(TextCompare, BoundedCaseInsensitiveCompareStopsAtACommonEnd) {
  // Two equal short texts compared over a longer count: nothing behind their terminators counts
  // (with a sanitizer build, reading it would be reported).
  char* a = DuplicateText("ab");
  char* b = DuplicateText("AB");
  EXPECT_EQ(StrCompareN(a, b, 50, true), 0);
  std::free(a);
  std::free(b);
}

TEST(TextSearch, PatternsAndCharacters) {
  // expected counts from the start of the text, whatever start is. In "aaab" the match tried at 0
  // fails on its third letter, and the search must resume at 1 to find "aab". An empty pattern is
  // never found, unlike with strstr, and a start beyond the end finds nothing.
  struct Case {
    const char* text;
    const char* pattern;
    bool ignoreCase;
    int start;
    int expected;
  };
  const Case cases[] = {
      {"Hauptstrasse", "strasse", false, 0, 5}, {"Hauptstrasse", "STRASSE", false, 0, -1},
      {"Hauptstrasse", "STRASSE", true, 0, 5},  {"abcabc", "bc", false, 2, 4},
      {"abcabc", "bc", false, 5, -1},           {"aaab", "aab", false, 0, 1},
      {"ab", "abc", false, 0, -1},              {"M\xDC" "NCHEN", "\xFC" "n", true, 0, 1},
      {"abc", "", false, 0, -1},                {"abc", "c", false, 10, -1},
      {nullptr, "a", false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? c.text : "(null)") << " / " << c.pattern << " from " << c.start);
    EXPECT_EQ(StrFindPattern(c.text, c.pattern, c.ignoreCase, c.start), c.expected);
  }
  EXPECT_EQ(FindCharInString("abcB", 'B', false, 0), 3);
  EXPECT_EQ(FindCharInString("abcB", 'B', true, 0), 1);
  EXPECT_EQ(FindCharInString("abc", 'x', true, 0), -1);
}

TEST(TextHex, ParseHexDigitsTable) {
  // Blanks and line ends are skipped, while "G" ends the number: "12G4" gives 0x12, which is 18.
  // Of nine digits the last eight remain, as earlier ones are shifted out of the 32 bits.
  struct Case {
    const char* text;
    unsigned int expected;
  };
  const Case cases[] = {
      {"1A2B", 6699},        {"00 ff", 255},       {"123456789", 0x23456789},
      {"12G4", 18},          {"", 0},              {"FFFFFFFF", 0xFFFFFFFFu},
      {" 7", 7},             {"ab\r\n", 0xAB},     {":", 10},  // 0x3A counts as its low four bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(static_cast<unsigned int>(ParseHexDigits(c.text)), c.expected);
  }
  EXPECT_EQ(ParseHexDigits(nullptr), 0);
}

TEST(TextHex, IntToTextTable) {
  struct Case {
    int value;
    int radix;
    const char* expected;
  };
  const Case cases[] = {
      {255, 16, "FF"},        {-42, 10, "-42"},   {0, 10, "0"},  {7, 2, "111"},
      {35, 36, "Z"},          {-2147483647 - 1, 10, "-2147483648"},
      {-1, 16, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The longest possible text is 32 binary digits, a sign and the terminator, 34 bytes.
    char buffer[40];
    EXPECT_STREQ(IntToText(c.value, buffer, c.radix), c.expected);
  }
}

TEST(TextUpper, SharpSExpandsOnlyWhenThereIsRoom) {
  // size is the room the function may use, terminator included, not the real size of the buffer.
  // "stra\xDFe" occupies 7 bytes, so a second S needs 8; without that room the sharp s becomes a
  // single S. Two of them need 2 + 2 + 1 = 5 bytes.
  struct Case {
    const char* text;
    int size;
    const char* expected;
  };
  const Case cases[] = {
      {"stra\xDF" "e", 8, "STRASSE"},  // six letters, terminator and one more byte fit
      {"stra\xDF" "e", 7, "STRASE"},
      {"stra\xDF" "e", 0, "STRASE"},
      {"\xDF\xDF", 5, "SSSS"},
      {"\xDF\xDF", 4, "SSS"},          // the first one takes the last free byte
      {"gr\xFC\xDF" "e", 0, "GR\xDC" "SE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    char buffer[16] = {};
    std::strcpy(buffer, c.text);
    UpperCaseExpandSharpS(buffer, c.size);
    EXPECT_STREQ(buffer, c.expected);
  }
  char text[] = "gr\xF6\xDF" "er \xFF";
  // This function never changes the length, so the sharp s stays, and so does 0xFF, whose capital
  // lies outside Latin-1.
  StrToUpperInPlace(text);
  EXPECT_STREQ(text, "GR\xD6\xDF" "ER \xFF");
}

TEST(TextDuplicate, CopiesAndKeepsNull) {
  EXPECT_EQ(DuplicateText(nullptr), nullptr);
  const char original[] = "token";
  char* copy = DuplicateText(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_STREQ(copy, original);
  // The copy belongs to the caller and is released with std::free, not delete.
  std::free(copy);
}

}  // namespace
