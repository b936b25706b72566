/*
 * Exercises a string class that keeps an encoding tag beside its bytes, length and terminator.
 * Each test builds its own strings, so no state passes between tests and their order does not
 * matter. Status codes are checked next to the resulting text and often the length, because a call
 * can succeed, refuse and change nothing, or cut the text. The cases gather at the limits: strings
 * without text, foreign encodings, positions at and past the end, arguments that point into the
 * string's own buffer, and the size cap.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/NavString.h"

namespace {

TEST(NavStringTest, TakesTheEncodingOfTheFirstTextAndRefusesOthers) {
  NavString s;
  EXPECT_EQ(s.GetEncoding(), kEncodingNone);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetCapacity(), 0);
  EXPECT_EQ(s.AppendCStr("Bonn"), NavString::kOk);
  EXPECT_EQ(s.GetEncoding(), kEncodingSingleByte);
  EXPECT_STREQ(s.CStr(), "Bonn");

  // A text of another encoding changes nothing.
  EXPECT_EQ(s.AppendView(TextView{"xx", 7}), NavString::kEncodingMismatch);
  EXPECT_EQ(s.InsertView(0, TextView{"xx", 7}), NavString::kEncodingMismatch);
  EXPECT_EQ(s.Format("%d", 1), NavString::kOk);  // a C-string format has the string's encoding
  NavString other(TextView{"zz", 7});
  EXPECT_EQ(other.GetEncoding(), 7);
  EXPECT_EQ(other.GetLength(), 0);  // no codec for encoding 7: nothing is added
  // The tag alone decides: other holds no characters, yet it still refuses single-byte text.
  EXPECT_EQ(other.Format("%d", 5), NavString::kEncodingMismatch);
  EXPECT_EQ(s.Assign(other), NavString::kEncodingMismatch);
  // Format replaced "Bonn" with "1", and the refused Assign left that in place.
  EXPECT_STREQ(s.CStr(), "1");
  EXPECT_TRUE(other.CheckEncoding(1));
  EXPECT_FALSE(NavString().CheckEncoding(1));
}

TEST(NavStringTest, AppendsCopiesAndConcatenates) {
  NavString a("Main");
  a += " ";
  a += NavString("Road");
  EXPECT_STREQ(a.CStr(), "Main Road");
  EXPECT_EQ(a.GetLength(), 9);
  // Nine characters plus the terminator.
  EXPECT_EQ(a.GetByteSize(), 10);

  NavString copy(a);
  EXPECT_TRUE(copy.Equals(a));
  // The copy has its own buffer, so growing or freeing a later cannot leave copy with a dangling
  // pointer.
  EXPECT_NE(copy.GetData(), a.GetData());
  EXPECT_STREQ(copy.Concat(NavString(" 12")).CStr(), "Main Road 12");

  a.Append(a);  // appending itself
  EXPECT_STREQ(a.CStr(), "Main RoadMain Road");

  // A byte count includes the terminator: 4 bytes are three characters.
  NavString part(TextView::Of("abcdef"), 4);
  EXPECT_STREQ(part.CStr(), "abc");
  EXPECT_EQ(part.GetLength(), 3);
  // A count beyond the text takes the text only.
  part.AppendView(TextView::Of("xy"), 50);
  EXPECT_STREQ(part.CStr(), "abcxy");

  // Free drops the encoding tag with the buffer, so encoding and capacity read as in a new string.
  a.Free();
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.GetEncoding(), kEncodingNone);
  EXPECT_EQ(a.GetCapacity(), 0);
}

// The string's own text as the text to add, assign or format: growing frees the buffer it lies in,
// and formatting writes over it.
TEST(NavStringTest, AddsAssignsAndFormatsItsOwnText) {
  // The lambdas capture nothing and so convert to plain function pointers. Each takes its string
  // by reference to be able to pass pointers into that string's buffer.
  struct Case {
    const char* what;
    int (*operation)(NavString&);
    const char* expected;
  };
  // Offsets are into "Ring 7": +5 points at "7", giving "Ring 77". The count 5 covers "Ring" and a
  // terminator, giving "Ring 7Ring".
  const Case cases[] = {
      {"AppendCStr of the whole text", [](NavString& s) { return s.AppendCStr(s.CStr()); }, "Ring 7Ring 7"},
      {"AppendCStr of its end", [](NavString& s) { return s.AppendCStr(s.CStr() + 5); }, "Ring 77"},
      {"AppendView of its start", [](NavString& s) { return s.AppendView(s.View(), 5); }, "Ring 7Ring"},
      {"AssignCStr of the whole text", [](NavString& s) { return s.AssignCStr(s.CStr()); }, "Ring 7"},
      {"AssignCStr of its end", [](NavString& s) { return s.AssignCStr(s.CStr() + 2); }, "ng 7"},
      {"Format with the text before", [](NavString& s) { return s.Format("%s %d", s.CStr(), 30); }, "Ring 7 30"},
      {"Format with the text after",
       [](NavString& s) {
         s.Format("%s", "Ring 7");  // the buffer now has the format's full size: no growing
         // Source and target share one buffer here, so a "<" written straight into it would
         // destroy the text before %s reads it.
         return s.Format("<%s>", s.CStr());
       },
       "<Ring 7>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavString s("Ring 7");  // a buffer just large enough for the text
    EXPECT_EQ(c.operation(s), NavString::kOk);
    EXPECT_STREQ(s.CStr(), c.expected);
    EXPECT_EQ(s.GetLength(), static_cast<int>(std::string(c.expected).size()));
  }
}

TEST(NavStringTest, TruncateAndReserve) {
  NavString s("Hamburg");
  // The current length is a valid argument and one more is not. A string without text follows the
  // same rule with length 0.
  EXPECT_EQ(s.Truncate(7), NavString::kOk);
  EXPECT_EQ(s.Truncate(8), NavString::kOutOfRange);
  EXPECT_EQ(s.Truncate(3), NavString::kOk);
  EXPECT_STREQ(s.CStr(), "Ham");
  EXPECT_EQ(NavString().Truncate(1), NavString::kOutOfRange);
  EXPECT_EQ(NavString().Truncate(0), NavString::kOk);

  NavString t("Frankfurt");
  ASSERT_EQ(t.Reserve(64), NavString::kOk);
  EXPECT_EQ(t.GetCapacity(), 64);
  EXPECT_STREQ(t.CStr(), "Frankfurt");
  // Shrinking below the text cuts it and leaves a terminated prefix.
  EXPECT_EQ(t.Reserve(6), NavString::kTextCut);
  // Six bytes hold five characters and the terminator.
  EXPECT_STREQ(t.CStr(), "Frank");
  EXPECT_EQ(t.GetLength(), 5);
  // One byte has room for the terminator only, so the buffer is released instead of keeping an
  // empty text. The status still reports the five lost characters.
  EXPECT_EQ(t.Reserve(1), NavString::kTextCut);
  EXPECT_EQ(t.GetData(), nullptr);
  EXPECT_EQ(t.GetCapacity(), 0);
  EXPECT_EQ(t.GetLength(), 0);
}

TEST(NavStringTest, TextsNeverGrowPastTheSixteenBitFields) {
  // kMaxByteSize counts the terminator, so this text fills the string exactly and one more
  // character cannot fit.
  const std::string big(NavString::kMaxByteSize - 1, 'x');
  NavString s(big.c_str());
  EXPECT_EQ(s.GetLength(), NavString::kMaxByteSize - 1);
  EXPECT_EQ(s.AppendCStr("y"), NavString::kTextCut);
  EXPECT_EQ(s.InsertCStr(0, "y"), NavString::kTextCut);
  EXPECT_EQ(s.GetLength(), NavString::kMaxByteSize - 1);
  EXPECT_EQ(s.Reserve(NavString::kMaxByteSize + 1), NavString::kTextCut);
}

TEST(NavStringTest, InsertEraseOverwrite) {
  NavString s("Berlin");
  EXPECT_EQ(s.InsertCStr(-1, "x"), NavString::kOutOfRange);
  // Valid insert positions run from 0 to the length. 7 is past the six characters of "Berlin",
  // while 8 below equals the length of "Ber--lin" and appends.
  EXPECT_EQ(s.InsertCStr(7, "x"), NavString::kOutOfRange);
  EXPECT_EQ(s.InsertCStr(3, "--"), NavString::kOk);
  EXPECT_STREQ(s.CStr(), "Ber--lin");
  EXPECT_EQ(s.InsertCStr(8, "!"), NavString::kOk);
  EXPECT_STREQ(s.CStr(), "Ber--lin!");
  EXPECT_EQ(s.Erase(3, 2), NavString::kOk);
  EXPECT_STREQ(s.CStr(), "Berlin!");
  // The range must lie wholly inside the text: 5 + 3 = 8 exceeds the seven characters, and nothing
  // is erased.
  EXPECT_EQ(s.Erase(5, 3), NavString::kOutOfRange);
  EXPECT_EQ(s.Overwrite(0, TextView::Of("M")), NavString::kOk);
  EXPECT_STREQ(s.CStr(), "Merlin!");
  EXPECT_EQ(s.ReplaceAt(5, NavString("ot")), NavString::kOk);  // "n!" becomes "ot"
  EXPECT_STREQ(s.CStr(), "Merliot");
  EXPECT_EQ(s.GetLength(), 7);
  EXPECT_EQ(s.Overwrite(7, TextView::Of("s")), NavString::kOk);  // at the end: appends
  EXPECT_STREQ(s.CStr(), "Merliots");
  // Inserting a part of the string's own text.
  s.InsertCStr(0, s.CStr() + 4);
  // The source "iots" lies in the part that moves to make room, so the insert must not read it
  // from its old place after the move.
  EXPECT_STREQ(s.CStr(), "iotsMerliots");
}

TEST(NavStringTest, Parts) {
  // A range that does not fit gives an empty part, not a clipped one: Mid(5, 5) would need ten
  // characters and there are nine.
  const NavString s("Karlsruhe");
  struct Case {
    NavString part;
    const char* expected;
  } cases[] = {
      {s.Left(5), "Karls"},   {s.Mid(5, 4), "ruhe"}, {s.MidFrom(5), "ruhe"}, {s.Right(3), "uhe"},
      {s.Mid(5, 0), ""},      {s.Mid(5, 5), ""},     {s.Left(10), ""},       {s.Mid(-1, 2), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_STREQ(c.part.CStr(), c.expected);
    // Empty parts carry the encoding too, unlike a default-constructed string.
    EXPECT_EQ(c.part.GetEncoding(), kEncodingSingleByte);
  }
}

TEST(NavStringTest, ReplacesEveryOccurrence) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"a-b-c", "-", "+", "a+b+c"},                 // same length, in place
      {"Strasse Strasse", "sse", "\xDF", "Stra\xDF Stra\xDF"},  // shorter
      {"a.b.c.", ".", "...", "a...b...c..."},        // longer
      {"aaaa", "aa", "b", "bb"},                     // non-overlapping, left to right
      {"abc", "x", "yy", "abc"},                     // absent
      {"abc", "", "y", "abc"},                       // empty search text
      {"abc", "b", "", "ac"},                        // removal
  };
  // The search goes on behind each replacement. With "." to "..." six characters become twelve;
  // searching the inserted dots again would never end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NavString s(c.text);
    // kOk does not mean that something was replaced: absent and empty search texts return it as
    // well.
    EXPECT_EQ(s.ReplaceCStr(c.from, c.to), NavString::kOk);
    EXPECT_STREQ(s.CStr(), c.expected);
    EXPECT_EQ(s.GetLength(), static_cast<int>(std::string(c.expected).size()));
  }
  NavString s("x-x-x");
  EXPECT_EQ(s.CountOccurrences(TextView::Of("x")), 3);
  // The count limits the search text to its first character, so this counts "x". The full "x-"
  // occurs only twice.
  EXPECT_EQ(s.CountOccurrences(TextView::Of("x-"), 1), 3);
  EXPECT_EQ(NavString().CountOccurrences(TextView::Of("x")), 0);
  EXPECT_EQ(s.Replace(NavString("x"), NavString("yy")), NavString::kOk);
  EXPECT_STREQ(s.CStr(), "yy-yy-yy");
}

TEST(NavStringTest, ComparesFindsAndHashes) {
  const NavString s("Koeln");
  EXPECT_EQ(s.FindChar('e'), 2);
  EXPECT_EQ(s.FindChar('e', 3), -1);
  EXPECT_EQ(NavString().FindChar('e'), -1);
  EXPECT_LT(s.CompareCStr("Mainz"), 0);
  EXPECT_GT(s.CompareWith(NavString("Bonn")), 0);
  EXPECT_EQ(NavString().CompareCStr(""), 0);  // no text counts as empty
  EXPECT_TRUE(s.EqualsCStr("Koeln"));
  EXPECT_FALSE(s.EqualsCStr("Koel"));
  // Six bytes are "Koeln" and a terminator, so the rest of "Koelner" is not compared.
  EXPECT_TRUE(s.EqualsView(TextView::Of("Koelner"), 6));
  // h = h * 31 + byte, bytes unsigned.
  EXPECT_EQ(NavString("ab").Hash(), 97u * 31u + 98u);
  // As a signed char the byte would count as -1 and wrap to 4294967295.
  EXPECT_EQ(NavString("\xFF").Hash(), 255u);
  EXPECT_EQ(NavString().Hash(), 0u);
}

TEST(NavStringTest, MakeUpperTurnsTheSharpSIntoOneS) {
  // The literal is split because a hex escape takes all hex digits that follow, and "e" is one.
  NavString s("stra\xDF" "e");
  s.MakeUpper();
  EXPECT_STREQ(s.CStr(), "STRASE");
  // The first three letters drop by 0x20, as 0xE4 to 0xC4. The same step would turn 0xFF into the
  // sharp s and 0xF7 into the multiplication sign.
  NavString latin("\xE4\xF6\xFC\xFF\xF7");
  latin.MakeUpper();
  EXPECT_STREQ(latin.CStr(), "\xC4\xD6\xDC\xFF\xF7");  // 255 and 247 have no upper case here
}

TEST(NavStringTest, FormatIsBoundedAt2047Characters) {
  NavString s;
  EXPECT_EQ(s.Format("%s %d %05.1f", "Zone", 30, 2.5), NavString::kOk);
  EXPECT_STREQ(s.CStr(), "Zone 30 002.5");
  EXPECT_EQ(s.GetLength(), 13);
  // The buffer gets the full format size, 2047 characters and the terminator, even for a result of
  // 13.
  EXPECT_GE(s.GetCapacity(), 2048);

  const std::string longText(5000, 'q');
  // Output cut at the limit still returns kOk, so only the length shows it.
  EXPECT_EQ(s.Format("<%s>", longText.c_str()), NavString::kOk);
  EXPECT_EQ(s.GetLength(), NavString::kFormatLimit);
  // "<" takes one of the 2047 characters, which leaves 2046 for the q's and none for ">".
  EXPECT_EQ(std::string(s.CStr()), "<" + longText.substr(0, NavString::kFormatLimit - 1));
}

}  // namespace
