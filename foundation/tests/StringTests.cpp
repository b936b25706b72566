/*
 * Exercises String, a text object that holds either narrow or wide units and shares its block
 * between copies until one is written. A test builds strings from literals, changes them through
 * one family of methods and reads them back through Wide, Narrow or AsWide; comparing raw data
 * pointers shows whether two strings still use one block. Buffer access is driven by a table of
 * GetBuffer/ReleaseBuffer rounds. Narrow literals outside ASCII are bytes of code page 1252, so
 * that page must be active, and the test that switches it has to switch back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/String.h"
#include "platform/Text.h"

namespace {

// A string in the wrong encoding yields marker text that matches no expected value, so one
// comparison checks encoding and content together. The text is read up to its first zero unit, so
// length is checked separately where it matters.
std::u16string Wide(const String& s) {
  return s.GetEncoding() == kEncodingWide ? std::u16string(s.GetWide()) : std::u16string(u"<not wide>");
}

std::string Narrow(const String& s) {
  return s.GetEncoding() == kEncodingNarrow ? std::string(s.GetNarrow()) : std::string("<not narrow>");
}

TEST(StringSharing, EmptyTextsShareTheStaticBlockOfTheirEncoding) {
  // The casts pick the constructor: a bare nullptr carries no character type, and the type decides
  // which encoding the empty string gets.
  const String a(static_cast<const char16_t*>(nullptr));
  const String b(u"");
  const String c(static_cast<const char*>(nullptr));
  EXPECT_EQ(a.GetEncoding(), kEncodingWide);
  EXPECT_EQ(c.GetEncoding(), kEncodingNarrow);
  EXPECT_EQ(a.GetRawData(kEncodingWide), b.GetRawData(kEncodingWide));
  EXPECT_EQ(a.GetCapacity(), 0);
  {
    // The scope makes the destructor run right after the explicit release, so giving up a static
    // block and then destroying the string must both be harmless.
    String copy(a);
    copy.ReleaseData();  // releasing a static block frees nothing
    EXPECT_EQ(copy.GetEncoding(), kEncodingWide);
  }
  EXPECT_EQ(String::StringEmpty(7).GetEncoding(), kEncodingNone);
  EXPECT_EQ(String::StringEmpty(7).Compare(String(u"x")), -1);  // a string of neither encoding
}

TEST(StringSharing, CopiesShareUntilOneIsWritten) {
  String original(u"Hauptstra\u00DFe");
  String copy(original);
  EXPECT_EQ(copy.GetRawData(kEncodingWide), original.GetRawData(kEncodingWide));
  // Writing has to detach the copy first, or the original would change too. The sharp s stays
  // because case folding replaces single units and never lengthens the text.
  copy.MakeUpper();
  EXPECT_NE(copy.GetRawData(kEncodingWide), original.GetRawData(kEncodingWide));
  EXPECT_EQ(Wide(original), u"Hauptstra\u00DFe");
  EXPECT_EQ(Wide(copy), u"HAUPTSTRA\u00DFE");

  String appended(original);
  appended.AppendWide(u" 5");
  EXPECT_EQ(Wide(original), u"Hauptstra\u00DFe");
  EXPECT_EQ(Wide(appended), u"Hauptstra\u00DFe 5");

  String assigned(u"x");
  assigned = original;
  EXPECT_EQ(assigned.GetRawData(kEncodingWide), original.GetRawData(kEncodingWide));
  String& same = assigned;  // through a reference: a self-assignment on purpose
  // The block has a second owner here, original, so the self-assignment runs on a shared block and
  // must leave its text intact.
  assigned = same;
  EXPECT_EQ(Wide(assigned), u"Hauptstra\u00DFe");
}

TEST(StringSharing, CopiesMayBeReleasedOnOtherThreads) {
  const String shared(u"shared text");
  std::vector<std::thread> threads;
  // Four threads make 2000 rounds each, and every round takes two references to the block and
  // drops them at the end of its scope. A count that lost updates could free the block while
  // shared still uses it.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 2000; ++i) {
        String copy(shared);
        String other;
        other = copy;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  String last(shared);
  last.MakeUpper();  // still shared exactly once more: the copy must be taken, not written in place
  EXPECT_EQ(Wide(shared), u"shared text");
  EXPECT_EQ(Wide(last), u"SHARED TEXT");
}

TEST(StringEncoding, AssignmentRules) {
  String wide(u"abc");
  const String narrow("xyz");
  wide = narrow;  // a string assignment takes the source's encoding
  EXPECT_EQ(wide.GetEncoding(), kEncodingNarrow);

  String target(u"old");
  target.AssignRef(StringRef("M\xFCnchen"));  // a narrow view into a wide string is converted
  EXPECT_EQ(Wide(target), u"M\u00FCnchen");
  // Assigning a view keeps the target's encoding, unlike the string assignment above. Byte 0x80 is
  // the euro sign in code page 1252, so it arrives as U+20AC.
  target = StringRef("\x80 5");
  EXPECT_EQ(Wide(target), u"\u20AC 5");

  String back("old");
  back.AssignWide(u"K\u00F6ln \u20AC");
  EXPECT_EQ(Narrow(back), "K\xF6ln \x80");
  // Length -1 takes the text up to its terminator. A character that the page cannot express
  // becomes a question mark instead of making the call fail.
  back.AssignWide(u"\u0416", -1);  // not in the code page
  EXPECT_EQ(Narrow(back), "?");
  back.AssignNarrow("abcdef", 3);
  EXPECT_EQ(Narrow(back), "abc");
  // Null empties the string but leaves its encoding narrow.
  back.AssignNarrow(nullptr);
  EXPECT_EQ(back.GetLength(), 0);
  EXPECT_EQ(back.GetEncoding(), kEncodingNarrow);

  // With an encoding as first argument the constructor converts the source, whichever kind it is;
  // without one, the source decides the encoding.
  EXPECT_EQ(Wide(String(kEncodingWide, "\xC4rger")), u"\u00C4rger");
  EXPECT_EQ(Narrow(String(kEncodingNarrow, u"\u00C4rger")), "\xC4rger");
  EXPECT_EQ(Wide(String(kEncodingWide, String("\xE9t\xE9"))), u"\u00E9t\u00E9");
  EXPECT_EQ(Wide(String(u"abcdef", 2)), u"ab");
}

TEST(StringEncoding, HighHalfOfTheWesternPageBothWays) {
  // 128 bytes plus a terminator. Index i holds byte 0x80 + i, so none of them is zero and the text
  // does not end early; index 0x5F, for example, holds byte 0xDF.
  char high[129] = {};
  for (int i = 0; i < 128; ++i) high[i] = static_cast<char>(0x80 + i);
  const String wide(kEncodingWide, high);
  ASSERT_EQ(wide.GetLength(), 128);
  EXPECT_EQ(wide.GetAt(0x00), 0x20ACu);  // euro sign
  EXPECT_EQ(wide.GetAt(0x1F), 0x0178u);  // Y diaeresis
  EXPECT_EQ(wide.GetAt(0x5F), 0x00DFu);  // sharp s
  EXPECT_EQ(wide.GetAt(0x7F), 0x00FFu);
  // The way back also covers the five bytes that code page 1252 leaves unassigned: they must
  // survive both conversions as well.
  const String back(kEncodingNarrow, wide);
  EXPECT_EQ(std::string(back.GetNarrow()), std::string(high));
}

TEST(StringEncoding, FollowsTheActiveCodePage) {
  ASSERT_TRUE(ce::SetACP(1251));
  const String cyrillic(kEncodingWide, "\xCC\xEE\xF1\xEA\xE2\xE0");
  // The conversion is finished once the constructor returns, so the page can be restored before
  // the check. Later tests rely on 1252 being active again.
  ce::SetACP(1252);
  EXPECT_EQ(Wide(cyrillic), u"\u041C\u043E\u0441\u043A\u0432\u0430");
}

TEST(StringAssign, SourceInsideTheStringsOwnBlock) {
  String wide(u"prefix:value");
  // "prefix:" has seven units, so the source starts at the "v" inside the very block being
  // assigned. Freeing or overwriting that block before the copy is made would destroy the source.
  wide.AssignWide(wide.GetWide() + 7);
  EXPECT_EQ(Wide(wide), u"value");

  String narrow("prefix:value");
  narrow.AssignNarrow(narrow.GetNarrow() + 7, 3);
  EXPECT_EQ(Narrow(narrow), "val");

  String view(u"abc");
  view.AssignRef(StringRef(view.GetWide()));
  EXPECT_EQ(Wide(view), u"abc");

  String formatted(u"name");
  // The argument points at the text that the result replaces, so the output must be complete
  // before the old block is given up.
  formatted.FormatWide(u"%s=%d", formatted.GetWide(), 5);
  EXPECT_EQ(Wide(formatted), u"name=5");

  String narrowFormatted("n");
  narrowFormatted.FormatNarrow("[%s|%s]", narrowFormatted.GetNarrow(), narrowFormatted.GetNarrow());
  EXPECT_EQ(Narrow(narrowFormatted), "[n|n]");
}

TEST(StringAppend, Rules) {
  String empty(u"");
  empty.AppendNarrow("\xE4");  // appending to an empty string is an assignment (converted)
  EXPECT_EQ(Wide(empty), u"\u00E4");

  String wide(u"Stadt ");
  wide.Append(String("M\xFCnchen"));
  EXPECT_EQ(Wide(wide), u"Stadt M\u00FCnchen");
  wide.AppendWide(nullptr);
  EXPECT_EQ(Wide(wide), u"Stadt M\u00FCnchen");

  String self(u"ab");
  // Source and target are the same object: growing may replace the block that the source is read
  // from, and the source length must be the one from before the append, 2 and not 4.
  self.Append(self);
  EXPECT_EQ(Wide(self), u"abab");
  self += StringRef("c");
  self += String(u"d");
  EXPECT_EQ(Wide(self), u"ababcd");

  String none = String::StringEmpty(0);
  // A string of neither encoding has no unit size to store text in, so appending leaves it empty.
  none.Append(String(u"x"));
  EXPECT_EQ(none.GetLength(), 0);
}

TEST(StringAppend, NarrowGrowthLeavesRoomForOneMoreAppend) {
  String narrow("0123456789");  // L = 10
  // The spare room equals the appended length: 10 + 4 + 4 = 18. The second append of four then
  // fills the block exactly, which is why the block address must not change.
  narrow.AppendNarrow("abcd");  // n = 4: new block of 14, capacity 18
  EXPECT_EQ(narrow.GetCapacity(), 18);
  const void* block = narrow.GetRawData(kEncodingNarrow);
  narrow.AppendNarrow("efgh");  // fits in place
  EXPECT_EQ(narrow.GetRawData(kEncodingNarrow), block);
  EXPECT_EQ(Narrow(narrow), "0123456789abcdefgh");

  String wide(u"0123456789");
  // Wide growth adds no spare room: 10 + 4 = 14.
  wide.AppendWide(u"abcd");
  EXPECT_EQ(wide.GetCapacity(), 14);
}

TEST(StringAppend, TextsLongerThan32767Characters) {
  // Both lengths exceed 16-bit ranges. Kept in a signed 16-bit field, 40002 would turn into
  // -25534; in an unsigned one, 70001 would turn into 4465.
  const std::u16string longText(40000, u'x');
  String wide(u"ab");
  wide.AppendWide(longText.c_str());
  EXPECT_EQ(wide.GetLength(), 40002);
  EXPECT_EQ(Wide(wide), u"ab" + longText);

  const std::string longNarrow(70000, 'y');
  String narrow("c");
  narrow.AppendNarrow(longNarrow.c_str());
  EXPECT_EQ(narrow.GetLength(), 70001);
  EXPECT_EQ(Narrow(narrow), "c" + longNarrow);
}

TEST(StringConcat, KeepsTheFirstEncoding) {
  const String a("Ort ");
  const String b(u"\u00DCberlingen");
  // The literal is split because "b" and "e" are hex digits and would otherwise be read as part of
  // the \xDC escape.
  EXPECT_EQ(Narrow(String::Concat(a, b)), "Ort \xDC" "berlingen");
  EXPECT_EQ(Narrow(a + StringRef(u"x")), "Ort x");
  EXPECT_EQ(Narrow(a), "Ort ");

  String target(u"unchanged");
  // With both counts zero the target is left alone, not emptied.
  String::ConcatInto(0, a, 0, b, target);
  EXPECT_EQ(Wide(target), u"unchanged");
  // Three characters of the first text and two of the second are taken. The wide target turns
  // narrow, because the first operand decides the encoding.
  String::ConcatInto(3, a, 2, b, target);
  EXPECT_EQ(Narrow(target), "Ort\xDC" "b");
}

TEST(StringFormat, BoundedAt1023Characters) {
  const std::u16string longText(3000, u'w');
  String wide;
  wide.FormatWide(u"<%s>", longText.c_str());
  // "<" and 1022 letters fill the 1023 places, indexes 0 to 1022, so the closing ">" is dropped.
  EXPECT_EQ(wide.GetLength(), 1023);
  EXPECT_EQ(wide.GetAt(0), u'<');
  EXPECT_EQ(wide.GetAt(1022), u'w');

  const std::string longNarrow(5000, 'n');
  String narrow("");
  narrow.FormatNarrow("%s%s", longNarrow.c_str(), "tail");
  EXPECT_EQ(narrow.GetLength(), 1023);
  EXPECT_EQ(narrow.GetEncoding(), kEncodingNarrow);

  String mixed;
  // In a wide format %S takes text of the other kind, here narrow, and converts it through the
  // code page.
  mixed.FormatWide(u"%S %d %04x %c %.2f", "M\xFCnchen", -12, 255, u'Z', 2.5);
  EXPECT_EQ(Wide(mixed), u"M\u00FCnchen -12 00ff Z 2.50");
}

TEST(StringSearch, FindReverseFindMidAndGetAt) {
  const String wide(u"a\\b\\c");
  EXPECT_EQ(wide.Find(StringRef(u"\\"), 0), 1);
  // The search begins at index 2, but the result still counts from the start of the string.
  EXPECT_EQ(wide.Find(StringRef("\\"), 2), 3);
  EXPECT_EQ(wide.Find(StringRef(u"x"), 0), -1);
  EXPECT_EQ(wide.FindFrom("b\\c", kEncodingNarrow, 0), 2);
  EXPECT_EQ(wide.ReverseFind(u'\\'), 3);
  EXPECT_EQ(wide.ReverseFind(u'/'), -1);
  EXPECT_EQ(Wide(wide.Mid(2, 3)), u"b\\c");
  EXPECT_EQ(wide.Mid(5, 2).GetLength(), 0);

  const String narrow("\xE4x\xE4");
  EXPECT_EQ(narrow.ReverseFind(0x01E4), 2);  // a narrow string compares the low byte
  EXPECT_EQ(narrow.GetAt(0), 0xE4u);         // zero-extended
  EXPECT_EQ(narrow.Find(StringRef(u"\u00E4"), 1), 2);

  const String four(u"abcd");
  // Index 5 was the end of the five-unit text above and lies one past the end of this one; both
  // give an empty string that keeps its encoding.
  EXPECT_EQ(four.Mid(5, 2).GetLength(), 0);
  EXPECT_EQ(four.Mid(5, 2).GetEncoding(), kEncodingWide);
  EXPECT_EQ(Wide(four.Mid(1, 10)), u"bcd");
}

TEST(StringCompare, Tables) {
  // compare holds only a sign, while noCase holds the one-based position of the first difference
  // with that sign. For "abc" and "abD", "c" (0x63) lies above "D" (0x44), giving 1; folded, "c"
  // lies below "d" at the third place, giving -3. Rows may mix narrow and wide literals.
  struct Case {
    StringRef a;
    StringRef b;
    int compare;
    int noCase;
  };
  const Case cases[] = {
      {u"abc", u"abD", 1, -3},          {u"ABC", u"abc", -1, 0},
      {u"ab", u"abc", -1, -3},          {u"abc", "abc", 0, 0},
      {u"\u00C4pfel", "\xE4PFEL", -1, 0},  {u"\u20AC", u"a", 1, 1},  // units compare unsigned
      {"abc", u"abD", 1, -3},            {"\xE9", "e", 1, 1},
      {"b", u"B", 1, 0},
  };
  for (const Case& c : cases) {
    const String a(c.a);
    const String b(c.b);
    SCOPED_TRACE(testing::Message() << a << " / " << b);
    EXPECT_EQ(a.Compare(b), c.compare);
    EXPECT_EQ(a.CompareRef(c.b), c.compare);
    EXPECT_EQ(a.CompareNoCase(b), c.noCase);
  }
  // The texts differ only in their fourth character, so a count of 3 hides the difference and a
  // count of 4 reveals it.
  EXPECT_EQ(String(u"abcX").CompareN(String(u"abcY"), 3), 0);
  EXPECT_EQ(String("abcX").CompareN(String("abcY"), 4), -1);
  EXPECT_EQ(String(u"ABCx").CompareNoCaseN(String(u"abcY"), 3), 0);
  EXPECT_TRUE(String(u"abc") == StringRef("abc"));
  EXPECT_TRUE(String(u"abc") != StringRef(u"abd"));
}

// One GetBuffer/ReleaseBuffer round: a string, a buffer request, what the caller writes, the release.
struct BufferCase {
  const char* name;
  std::function<String()> make;
  bool keepACopy;  // the string's block is shared while the buffer is taken
  int getEncoding;
  // Room requested for the text. Rows with -1 write no more characters than the string already
  // holds.
  int minimum;
  std::u16string written;  // written into the buffer in its encoding (code page 1252 for narrow)
  int releaseEncoding;
  // -1 measures the written text up to its terminator; any other value sets the length, which can
  // cut the text, as 3 does with "abcdef".
  int newLength;
  // In each row this is the encoding the string started with: a buffer in the other encoding is
  // converted back on release.
  int expectedEncoding;
  std::u16string expected;
};

// The buffer needs room for the text and its terminator, which is copied too because a release
// with length -1 looks for it.
void WriteInto(void* buffer, int encoding, const std::u16string& text) {
  if (encoding == kEncodingWide) {
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  } else {
    ce::WideCharToMultiByte(ce::CP_ACP, 0, text.c_str(), static_cast<int>(text.size()) + 1, static_cast<char*>(buffer),
                            static_cast<int>(text.size()) + 1, nullptr, nullptr);
  }
}

std::u16string AsWide(const String& s) { return Wide(String(kEncodingWide, s)); }

TEST(StringBuffer, GetAndReleaseAcrossEncodings) {
  // Must outlive the table, because a row's lambda captures it by reference.
  const std::u16string text300(300, u'q');
  const BufferCase cases[] = {
      {"wide string written through a narrow copy", [] { return String(u"fives"); }, false, kEncodingNarrow, -1, u"abc",
       kEncodingNarrow, -1, kEncodingWide, u"abc"},
      {"narrow string written through a wide copy", [] { return String("abc"); }, false, kEncodingWide, -1,
       u"d\u20AC", kEncodingWide, 2, kEncodingNarrow, u"d\u20AC"},
      {"shared wide string, own encoding, shorter minimum", [&text300] { return String(text300.c_str()); }, true,
       kEncodingWide, 260, u"", kEncodingWide, 300, kEncodingWide, text300},
      {"empty wide string, own encoding", [] { return String(u""); }, false, kEncodingWide, 10, u"xyz", kEncodingWide,
       -1, kEncodingWide, u"xyz"},
      {"empty wide string, other encoding", [] { return String(u""); }, false, kEncodingNarrow, 10, u"q\u00E9",
       kEncodingNarrow, -1, kEncodingWide, u"q\u00E9"},
      {"shared narrow string, other encoding", [] { return String("Ulm"); }, true, kEncodingWide, 20, u"N\u00FCrnberg",
       kEncodingWide, -1, kEncodingNarrow, u"N\u00FCrnberg"},
      {"narrow string cut by the new length", [] { return String("abcdef"); }, false, kEncodingNarrow, -1, u"abcdef",
       kEncodingNarrow, 3, kEncodingNarrow, u"abc"},
      {"wide string emptied through the buffer", [] { return String(u"abc"); }, false, kEncodingWide, -1, u"",
       kEncodingWide, -1, kEncodingWide, u""},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.name);
    String s = c.make();
    const std::u16string before = AsWide(s);
    String copy;
    // The copy stays alive to the end of the round, so GetBuffer has to give s its own block, and
    // the last check sees whether the copy was touched.
    if (c.keepACopy) copy = s;
    void* buffer = s.GetBuffer(c.getEncoding, c.minimum);
    ASSERT_NE(buffer, nullptr);
    if (c.getEncoding == kEncodingWide) {
      EXPECT_EQ(std::u16string(static_cast<const char16_t*>(buffer)), before);  // the text is there to edit
    }
    // A row that writes nothing but expects text checks that the old content survived GetBuffer.
    // If both are empty, a lone terminator is written to clear the string.
    if (!c.written.empty() || c.expected.empty()) WriteInto(buffer, c.getEncoding, c.written);
    s.ReleaseBuffer(c.releaseEncoding, c.newLength);
    EXPECT_EQ(s.GetEncoding(), c.expectedEncoding);
    EXPECT_EQ(AsWide(s), c.expected);
    if (c.keepACopy) {
      EXPECT_EQ(AsWide(copy), before);
    }
  }
}

TEST(StringBuffer, SharedStringGetsAPrivateBlockOfTheLargerSize) {
  const std::u16string text300(300, u'q');
  String s(text300.c_str());
  const String copy(s);
  // The minimum of 260 is below the current length of 300, so the private block must be sized by
  // the text and not by the request.
  auto* buffer = static_cast<char16_t*>(s.GetBuffer(kEncodingWide, 260));
  EXPECT_NE(static_cast<const void*>(buffer), copy.GetRawData(kEncodingWide));
  EXPECT_EQ(s.GetLength(), 300);
  EXPECT_EQ(std::u16string(buffer), text300);
}

TEST(StringBuffer, EmptyStringsAndBadEncodings) {
  String empty(u"");
  const void* zero = empty.GetBuffer(kEncodingWide, -1);  // the shared zero text, read only
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(*static_cast<const char16_t*>(zero), 0);
  empty.ReleaseBuffer(kEncodingWide, -1);
  EXPECT_EQ(empty.GetLength(), 0);
  EXPECT_EQ(empty.GetBuffer(3, 5), nullptr);
  EXPECT_EQ(empty.CopyTo(0, nullptr, 0), nullptr);

  // Another empty string's buffer in the other encoding must not leak into this one.
  String other(u"");
  auto* narrow = static_cast<char*>(other.GetBuffer(kEncodingNarrow, 8));
  std::strcpy(narrow, "zz");
  String third(u"");
  // third never asked for a buffer, so its release must find nothing, even while other still has
  // "zz" waiting for its own release.
  third.ReleaseBuffer(kEncodingNarrow, -1);
  EXPECT_EQ(third.GetLength(), 0);
  other.ReleaseBuffer(kEncodingNarrow, -1);
  EXPECT_EQ(Wide(other), u"zz");
}

TEST(StringBuffer, CopyToConvertsAndCuts) {
  const String wide(u"Gen\u00E8ve");
  char narrow[5];
  // The size includes the terminator: five bytes hold four of the six characters and a zero.
  EXPECT_EQ(wide.CopyTo(kEncodingNarrow, narrow, 5), narrow);
  EXPECT_STREQ(narrow, "Gen\xE8");
  char16_t full[16];
  wide.CopyTo(kEncodingWide, full, 16);
  EXPECT_EQ(std::u16string(full), u"Gen\u00E8ve");
}

TEST(StringBuffer, CapacityGrowsAndKeepsTheText) {
  String s("abc");
  s.Reserve(100);
  EXPECT_EQ(s.GetCapacity(), 100);
  EXPECT_EQ(Narrow(s), "abc");
  // A request below the current capacity does not shrink the block.
  s.GrowCapacity(50);
  EXPECT_EQ(s.GetCapacity(), 100);
  String none = String::StringEmpty(0);
  // Without an encoding there is nothing to reserve, so the capacity stays 0.
  none.Reserve(10);
  EXPECT_EQ(none.GetCapacity(), 0);
}

}  // namespace
