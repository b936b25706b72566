// Skin texts as formats: the conversions take the screen's arguments only while their kinds match,
// everything else prints as written, and the output never passes its room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/String.h"
#include "skin/SkinTextFormat.h"

namespace {

// Copies each char by value into one UTF-16 unit, which is right for ASCII only; the formats in
// the table keep to that.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Brings a result of either encoding to bytes, so that one expected text serves both runs. Wide
// units are cut to a char, which loses nothing as long as the expected output is ASCII.
std::string Narrow(const String& text) {
  std::string out;
  if (text.GetEncoding() == kEncodingNarrow) return text.GetNarrow();
  for (const char16_t* p = text.GetWide(); *p; ++p) out += static_cast<char>(*p);
  return out;
}

struct Case {
  const char* name;
  const char* format;
  std::vector<SkinFormatArgument> arguments;
  const char* expected;
};

// Runs the case with the format as narrow text and as UTF-16.
void SkinTextFormatCheck(const Case& c) {
  SCOPED_TRACE(c.name);
  // The switch below passes on four arguments at most; a case with more would silently lose the
  // rest, so it stops here.
  ASSERT_LE(c.arguments.size(), 4u);
  const auto run = [&](const String& format) {
    switch (c.arguments.size()) {  // the interface takes a braced list, as screens write it
      case 0: return FormatSkinText(format, {});
      case 1: return FormatSkinText(format, {c.arguments[0]});
      case 2: return FormatSkinText(format, {c.arguments[0], c.arguments[1]});
      case 3: return FormatSkinText(format, {c.arguments[0], c.arguments[1], c.arguments[2]});
      default: return FormatSkinText(format, {c.arguments[0], c.arguments[1], c.arguments[2], c.arguments[3]});
    }
  };
  const String narrow = run(String(c.format));
  // The result takes the encoding of the format, not of the arguments: a narrow format stays
  // narrow even when a UTF-16 text such as u"b" is put into it.
  EXPECT_EQ(narrow.GetEncoding(), kEncodingNarrow);
  EXPECT_EQ(Narrow(narrow), c.expected) << "narrow format";
  const String wide = run(String(Widen(c.format).c_str()));
  EXPECT_EQ(wide.GetEncoding(), kEncodingWide);
  EXPECT_EQ(Narrow(wide), c.expected) << "UTF-16 format";
}

// After the first mismatch later conversions stay as written even if their argument would fit, yet
// "%%" still becomes one sign. With {7, 8}, "100%% %d%% %s%%" gives "100% 7% " first; %s then
// meets the integer 8 and is kept, and the last "%%" turns into "%".
TEST(SkinTextFormat, ConversionsTakeArgumentsOnlyWhileTheirKindsMatch) {
  // A String object as argument, beside the plain narrow and UTF-16 literals.
  const String town("Neustadt");
  const Case cases[] = {
      {"%n writes nothing and stops", "%n of %d", {5}, "%n of %d"},
      {"one %s supplied for two", "%s%s", {"a"}, "a%s"},
      {"%% is a percent sign, before and after a mismatch", "100%% %d%% %s%%", {7, 8}, "100% 7% %s%"},
      {"width and precision of a double", "[%5.1f km]", {3.14159}, "[  3.1 km]"},
      {"a text without conversions", "No route found", {}, "No route found"},
      {"arguments left over", "No route found", {1, "x"}, "No route found"},
      {"wrong kind: text for %d", "%d m", {"ten"}, "%d m"},
      {"wrong kind: integer for %f", "%.1f km", {3}, "%.1f km"},
      {"a mismatch ends the substitution", "%d %s %d", {1, 2, 3}, "1 %s %d"},
      {"flags, width, hexadecimal", "%-4d|%04d|%x|%+d", {7, 7, 255, 7}, "7   |0007|ff|+7"},
      {"l fits an integer and a double", "%ld %lf", {-3, 0.5}, "-3 0.500000"},
      {"other lengths print as they stand", "%lld %hd %I64d", {1, 2, 3}, "%lld %hd %I64d"},
      {"a star would read an argument", "%*d %.*f", {5, 6}, "%*d %.*f"},
      {"letters of no kind", "%c%p%y %d", {65, 1}, "%c%p%y %d"},
      {"text of each encoding, any letter", "%s, %S, %ls, %hs", {"a", u"b", town, "d"}, "a, b, Neustadt, d"},
      {"text precision and width", "[%.3s|%6s]", {"abcdef", "xy"}, "[abc|    xy]"},
      {"a null text", "%s", {static_cast<const char*>(nullptr)}, "(null)"},
      {"the text ends inside a conversion", "50% %5", {}, "50% %5"},
      {"a lone percent sign at the end", "%d%", {4}, "4%"},
  };
  for (const Case& c : cases) SkinTextFormatCheck(c);
}

// Output is cut at the room given, terminated, and nothing beyond it is written; widths beyond the
// room count as the room.
TEST(SkinTextFormat, OverlongResultsAreCutAtTheRoom) {
  const std::string longText(3000, 'x');
  // The four chars past the room of 16 are guards: they are filled with '#' and must still hold it
  // after the call.
  char narrow[16 + 4];
  std::fill(std::begin(narrow), std::end(narrow), '#');
  // The returned length leaves out the terminator, so a room of 16 gives 15 characters.
  EXPECT_EQ(FormatSkinText(narrow, 16, "%s and %d", {longText.c_str(), 5}), 15);
  EXPECT_EQ(std::string(narrow), std::string(15, 'x'));
  EXPECT_EQ(std::string(narrow + 16, 4), "####");

  char16_t wide[8 + 2];
  std::fill(std::begin(wide), std::end(wide), u'#');
  // Uncut, this would be "ab", nine blanks and the digit, 12 characters. A room of 8 keeps 7 of
  // them, "ab" and five blanks, so the digit is lost.
  EXPECT_EQ(FormatSkinText(wide, 8, u"ab%10d", {1}), 7);
  EXPECT_EQ(std::u16string(wide), u"ab     ");
  EXPECT_EQ(wide[8], u'#');

  // With no room not even a terminator may be written. The 'x' checked next is left over from the
  // first call, so the order of these calls matters.
  EXPECT_EQ(FormatSkinText(narrow, 0, "abc", {}), 0);
  EXPECT_EQ(narrow[0], 'x') << "no room: nothing written";

  // Widths and precisions far past the room, two of them too large for a 32-bit int (2147483648 is
  // one above its maximum). Each result must fill the room exactly, whether the padding comes from
  // blanks, zeros or decimals.
  const struct {
    const char* format;
    SkinFormatArgument argument;
  } huge[] = {{"%2147483648d", 1}, {"%.99999999f", 1.5}, {"%99999999999s", "t"}, {"%-1500.1500d", -1}};
  for (const auto& h : huge) {
    SCOPED_TRACE(h.format);
    EXPECT_EQ(FormatSkinText(String(h.format), {h.argument}).GetLength(), kSkinTextFormatChars - 1);
  }
  // A text without conversions is cut at the same limit.
  EXPECT_EQ(FormatSkinText(String(longText.c_str()), {}).GetLength(), kSkinTextFormatChars - 1);
}

}  // namespace
