/*
 * Feeds skin texts to a recording parser and compares the result code, the hook calls in their
 * order and the error text with what the format demands. Most tests go through one helper that
 * parses a string and hands back copies of all three; the last one drives the parser directly to
 * control the length it is given. A result of 0 means the text was accepted, 1 that it was
 * rejected, and 2 that the parser's stack ran out. Together the tables fix the block order, the
 * quoting rules, line counting and the exact size limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/MemoryPool.h"
#include "support/RecordingSkinParser.h"

namespace {

using Calls = std::vector<std::string>;

// Outcome of one parse, held by value so that it can be checked after the parser and its pool are
// gone.
struct Parsed {
  int result;
  Calls calls;
  // Empty when the result is 0, so a table can expect "" for an accepted text.
  std::string errorText;
};

// The pool is declared before the parser and so outlives it. The error count is checked here for
// every caller: none on success, exactly one on failure.
Parsed ParseText(const std::string& text) {
  MemoryPool pool(10, 5000);
  RecordingSkinParser parser(pool, text);
  const int result = parser.Parse();
  EXPECT_EQ(parser.errors, result == 0 ? 0 : 1);
  return {result, parser.calls, result == 0 ? std::string() : parser.GetErrorText()};
}

TEST(SkinParser, EveryBlockCallsTheHooksInFileOrder) {
  const std::string text = ReadSkinFixture("every_block.skn");
  // Stops here if the fixture gave no text: an empty text parses with result 0, so the result
  // check below could not tell.
  ASSERT_FALSE(text.empty());
  const Parsed parsed = ParseText(text);
  EXPECT_EQ(parsed.result, 0) << parsed.errorText;
  // Properties and elements may alternate within a form: bgcolor comes after an element and is
  // still reported for the form. "element Empty" and "form Second" show that a begin call comes
  // even when nothing is inside, and $margin$ arrives as written, not replaced by the 4 defined
  // above it.
  const Calls expected = {
      "resourcelib SkinRes.dll",
      "system framename=MainFrame",
      "system defaultkpush=enter",
      "system end",
      "include extra=extra.skn",
      "string 100=Map",
      "string 101=Say \"hello\"",
      "errorstring 1=No map found",
      "bitmap 1=buttons@bitmaps\\buttons.bmp",
      "font 1=Tahoma,12,700",
      "define margin=4",
      "form MainMenu",
      "form property coordinates=0,0,240,320",
      "element OkButton",
      "element property class=skinbutton",
      "element property hotkeys=hk1@Main.Go",
      "form property bgcolor=0,0,$margin$",
      "element Empty",
      "form Second",
  };
  EXPECT_EQ(parsed.calls, expected);
}

// One row of a table. The name only labels a failure, and the text has to be free of NUL
// characters because it is turned into a string from a plain pointer.
struct ParseCase {
  const char* name;
  const char* text;
  int result;
  Calls calls;  // the hooks' calls, the error's included
};

TEST(SkinParser, AcceptedAndRejectedFiles) {
  // "system end" is expected even without a System block, and is missing only when the ResourceLib
  // line itself fails. Blocks have a fixed order and may each come once, so the list of expected
  // keywords shrinks: after Strings it starts at ErrorStrings. A value's hook runs only once its
  // semicolon is read, which is why "1 : two words;" reports an error at "words" and no string
  // call. Elements do not nest, so "Inner" is taken for a property name and the brace after it is
  // found where a colon belongs.
  const ParseCase cases[] = {
      {"empty file", "", 0, {"system end"}},
      {"comments only", "// one\n// two\n", 0, {"system end"}},
      {"empty blocks", "System{}Strings{}Forms{}", 0, {"system end"}},
      {"skins is the Forms block", "skins { F { } }", 0, {"system end", "form F"}},
      {"lower-case keyword forms", "system{a:b;} resourcelib", 1,
       {"system a=b", "system end",
        "error 1: Includes, Strings, ErrorStrings, Bitmaps, Fonts, Defines, Forms or end of file expected, "
        "found \"resourcelib\""}},
      {"unquoted list is one word", "Strings { 1 : 1,2,3; }", 0, {"system end", "string 1=1,2,3"}},
      {"hash and at are skipped outside quotes", "Strings { 1 : x@y; }", 1,
       {"system end", "error 1: \";\" expected, found \"y\""}},
      {"blocks out of order", "Strings { 1 : a; }\nSystem { k : v; }", 1,
       {"system end", "string 1=a",
        "error 2: ErrorStrings, Bitmaps, Fonts, Defines, Forms or end of file expected, found \"System\""}},
      {"block given twice", "Strings { 1 : a; }\nStrings { 2 : b; }", 1,
       {"system end", "string 1=a",
        "error 2: ErrorStrings, Bitmaps, Fonts, Defines, Forms or end of file expected, found \"Strings\""}},
      {"element inside an element", "Forms { F { E { a : 1; Inner { } } } }", 1,
       {"system end", "form F", "element E", "element property a=1", "error 1: \":\" expected, found \"{\""}},
      {"unquoted value with a blank", "Strings { 1 : two words; 2 : x; }", 1,
       {"system end", "error 1: \";\" expected, found \"words\""}},
      {"keyword as a value", "Strings { 1 : a; 2 : strings; }", 1,
       {"system end", "string 1=a", "error 1: value expected, found \"strings\""}},
      {"quoted keyword is a word", "Strings { 1 : \"strings\"; }", 0, {"system end", "string 1=strings"}},
      {"keyword as an element name", "Forms { F { Fonts { } } }", 1,
       {"system end", "form F", "error 1: property, element or \"}\" expected, found \"Fonts\""}},
      {"other spellings of keywords are words", "Strings { SYSTEM : Systemx; errorStrings : a; }", 0,
       {"system end", "string SYSTEM=Systemx", "string errorStrings=a"}},
      {"semicolon after a brace", "System { a : b; };", 1,
       {"system a=b", "system end",
        "error 1: Includes, Strings, ErrorStrings, Bitmaps, Fonts, Defines, Forms or end of file expected, "
        "found \";\""}},
      {"garbage before anything", "Hello", 1,
       {"system end",
        "error 1: ResourceLib, System, Includes, Strings, ErrorStrings, Bitmaps, Fonts, Defines, Forms or end of "
        "file expected, found \"Hello\""}},
      {"resource-library line after System", "System { } ResourceLib : x;", 1,
       {"system end",
        "error 1: Includes, Strings, ErrorStrings, Bitmaps, Fonts, Defines, Forms or end of file expected, "
        "found \"ResourceLib\""}},
      {"resource-library line without value", "ResourceLib : ;", 1,
       {"error 1: library name expected, found \";\""}},
      {"unclosed block", "Strings { 1 : a;", 1, {"system end", "string 1=a", "error 1: entry or \"}\" expected, found end of file"}},
      {"slash star is no comment", "Strings { 1 : a; /* x */ }", 1,
       {"system end", "string 1=a", "error 1: \":\" expected, found \"x\""}},
      {"double slash inside a word", "Strings { url : http//host/a; }", 0, {"system end", "string url=http//host/a"}},
      {"comment right after a value", "Strings { 1 : a;// note\n}", 0, {"system end", "string 1=a"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed parsed = ParseText(c.text);
    EXPECT_EQ(parsed.result, c.result);
    // Compares the whole list, so a missing, extra or reordered call fails, as does a changed
    // error message, the last entry of a rejected text.
    EXPECT_EQ(parsed.calls, c.calls);
  }
}

TEST(SkinParser, QuotedStrings) {
  // A backslash before a quote escapes it only if another quote follows on the same line to close
  // the string. In "C:\dir\"; 2 : "x" the string therefore runs up to the quote before x, and x is
  // found where a semicolon should be. With the second entry on its own line no such quote is
  // left, so the backslash stays in the value. Strings never cross a line end: an opening quote
  // without a partner is dropped and the text after it is read as plain words.
  const ParseCase cases[] = {
      {"escaped inner quotes", R"(Strings { 1 : "say \"hi\" now"; })", 0, {"system end", "string 1=say \"hi\" now"}},
      {"other backslashes stay", R"(Strings { 1 : "C:\maps\a.psf"; })", 0, {"system end", "string 1=C:\\maps\\a.psf"}},
      {"a single backslash", R"(Strings { 1 : "\"; })", 0, {"system end", "string 1=\\"}},
      {"blanks, colons and braces inside quotes", R"(Strings { 1 : "a: {b};"; })", 0,
       {"system end", "string 1=a: {b};"}},
      {"trailing backslash runs on into the next quoted value on the line",
       "Strings { 1 : \"C:\\dir\\\"; 2 : \"x\"; }", 1,
       {"system end", "error 1: \";\" expected, found \"x\""}},
      {"the same values on separate lines", "Strings { 1 : \"C:\\dir\\\";\n2 : \"x\"; }", 0,
       {"system end", "string 1=C:\\dir\\", "string 2=x"}},
      {"a quote without a closing one is skipped", "Strings { 1 : \"abc; }", 0, {"system end", "string 1=abc"}},
      {"quoted strings end at the line", "Strings { 1 : \"ab\ncd\"; }", 1,
       {"system end", "error 2: \";\" expected, found \"cd\""}},
      {"high bytes inside quotes", "Strings { 1 : \"caf\xE9\"; }", 0, {"system end", "string 1=caf\xE9"}},
      {"high bytes outside quotes are skipped", "Strings { 1 : caf\xE9; }", 0, {"system end", "string 1=caf"}},
      {"empty quoted value", R"(Strings { "" : ""; })", 0, {"system end", "string ="}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed parsed = ParseText(c.text);
    EXPECT_EQ(parsed.result, c.result);
    EXPECT_EQ(parsed.calls, c.calls);
  }
}

TEST(SkinParser, ErrorLines) {
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"first line", "Strings Ok", "line 1: \"{\" expected, found \"Ok\""},
      {"after comment lines", "// a\n// b\n\nStrings { 1 : a }", "line 4: \";\" expected, found \"}\""},
      {"CR LF line ends", "Strings\r\n{\r\n1 : a;\r\n2 Ok\r\n}\r\n", "line 4: \":\" expected, found \"Ok\""},
      {"last line without newline", "Forms\n{\nF\n{\nE Ok", "line 5: \":\" or \"{\" expected, found \"Ok\""},
      {"end of file after a newline", "Forms\n{\nF\n{\n", "line 5: property, element or \"}\" expected, found end of file"},
      {"end of file on the last line", "Forms\n{\nF\n{", "line 4: property, element or \"}\" expected, found end of file"},
      {"a carriage return alone ends no line", "Strings\r{\r1 Ok", "line 1: \":\" expected, found \"Ok\""},
      {"long found text is cut", "Strings { 1 : a b" + std::string(60, 'c') + "; }",
       "line 1: \";\" expected, found \"b" + std::string(39, 'c') + "...\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed parsed = ParseText(c.text);
    EXPECT_EQ(parsed.result, 1);
    EXPECT_EQ(parsed.errorText, c.error);
  }
}

// Joins the texts that make() yields for 0 to count - 1. Each call may overwrite the shared
// scratch string, which is fine because the piece is appended before the next call.
std::string Repeat(int count, const std::string& (*make)(int, std::string&)) {
  std::string text;
  std::string scratch;
  for (int i = 0; i < count; ++i) text += make(i, scratch);
  return text;
}

// These three write into the caller's string and return a reference to it, valid until that string
// is next changed. Entry(0) gives "k0 : v;" and a newline; the number keeps the names distinct.
const std::string& Entry(int i, std::string& out) { return out = "k" + std::to_string(i) + " : v;\n"; }
const std::string& EmptyForm(int i, std::string& out) { return out = "F" + std::to_string(i) + " { }\n"; }
const std::string& EmptyElement(int i, std::string& out) { return out = "E" + std::to_string(i) + " { }\n"; }

// Like the table rows above, but with text built at run time and only the number of calls, as
// thousands of them would be unwieldy to list.
struct LimitCase {
  const char* name;
  std::string text;
  int result;
  int hookCalls;  // calls before the result, "system end" and the error included
};

TEST(SkinParser, StackLimits) {
  // The rows mostly come in pairs, the largest count that fits and the first that doesn't. Deeper
  // lists have less room: 4,987 properties fit in a form, 4,986 in an element. Totals include the
  // calls made on the way in, so the form row adds 2 for "system end" and "form F", and the
  // element row adds 3. With 1,996 forms every begin call has run before the stack gives out,
  // hence 1 + 1996 + 1.
  const LimitCase cases[] = {
      {"4,994 Strings entries", "System { a : b; }\nStrings {\n" + Repeat(4994, Entry) + "}", 0, 4996},
      {"4,995 Strings entries", "Strings {\n" + Repeat(4995, Entry) + "}", 2, 1 + 4994 + 1},
      {"4,995 Defines entries", "Defines {\n" + Repeat(4995, Entry) + "}", 2, 1 + 4994 + 1},
      {"4,994 System entries", "System {\n" + Repeat(4994, Entry) + "}", 0, 4995},
      {"1,995 forms", "Forms {\n" + Repeat(1995, EmptyForm) + "}", 0, 1996},
      {"1,996 forms", "Forms {\n" + Repeat(1996, EmptyForm) + "}", 2, 1 + 1996 + 1},
      {"4,987 form properties", "Forms { F {\n" + Repeat(4987, Entry) + "} }", 0, 2 + 4987},
      {"4,988 form properties", "Forms { F {\n" + Repeat(4988, Entry) + "} }", 2, 2 + 4987 + 1},
      {"9,973 elements", "Forms { F {\n" + Repeat(9973, EmptyElement) + "} }", 0, 2 + 9973},
      // the last element's begin has run when its end no longer fits
      {"9,974 elements", "Forms { F {\n" + Repeat(9974, EmptyElement) + "} }", 2, 2 + 9974 + 1},
      {"4,986 element properties", "Forms { F { E {\n" + Repeat(4986, Entry) + "} } }", 0, 3 + 4986},
      {"4,987 element properties", "Forms { F { E {\n" + Repeat(4987, Entry) + "} } }", 2, 3 + 4986 + 1},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed parsed = ParseText(c.text);
    EXPECT_EQ(parsed.result, c.result);
    EXPECT_EQ(static_cast<int>(parsed.calls.size()), c.hookCalls);
    if (c.result == 2) {
      // Searches for the message instead of comparing the whole text, because the line number
      // before the colon differs from row to row.
      EXPECT_NE(parsed.errorText.find(": parser stack overflow"), std::string::npos);
    }
  }
}

TEST(SkinParser, LongTokensFailTheFileAndTheProcessGoesOn) {
  // The rows below keep pointers into this string, so it must outlive them and stay unchanged.
  const std::string tooLong = "line 1: token of 5,000 characters or more";
  // The quotes count towards the limit: 4,997 characters and two quotes make 4,999 and pass, while
  // 4,998 and two make 5,000 and fail. Comments and blanks have no such limit.
  const struct {
    const char* name;
    std::string text;
    int result;
    const char* error;
  } cases[] = {
      {"20 KB word", "Strings { 1 : " + std::string(20480, 'w') + "; }", 1, tooLong.c_str()},
      {"20 KB quoted string", "Strings { 1 : \"" + std::string(20480, ' ') + "\"; }", 1, tooLong.c_str()},
      {"6,000-character word", "Strings { 1 : " + std::string(6000, 'w') + "; }", 1, tooLong.c_str()},
      {"5,000-character word", "Strings { 1 : " + std::string(5000, 'w') + "; }", 1, tooLong.c_str()},
      {"4,999-character word", "Strings { 1 : " + std::string(4999, 'w') + "; }", 0, ""},
      {"4,999 characters with the quotes", "Strings { 1 : \"" + std::string(4997, 'q') + "\"; }", 0, ""},
      {"5,000 characters with the quotes", "Strings { 1 : \"" + std::string(4998, 'q') + "\"; }", 1, tooLong.c_str()},
      {"20 KB comment is skipped", "// " + std::string(20480, 'c') + "\nStrings { 1 : a; }", 0, ""},
      {"20 KB of blanks is skipped", "Strings {" + std::string(20480, ' ') + "1 : a; }", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed parsed = ParseText(c.text);
    EXPECT_EQ(parsed.result, c.result);
    EXPECT_EQ(parsed.errorText, c.error);
  }
  // Each of many long values fills a pool block of its own.
  std::string many = "Strings {\n";
  // At 4,990 characters each value stays just under the token limit, so length alone can't fail
  // the parse.
  for (int i = 0; i < 30; ++i) many += std::to_string(i) + " : " + std::string(4990, 'x') + ";\n";
  EXPECT_EQ(ParseText(many + "}").result, 0);
}

TEST(SkinParser, ReadsNothingBeyondTheGivenLength) {
  // The buffer goes on after the given length; what follows must not be read.
  const std::string buffer = "Strings { 1 : ab; }Forms { F { } }";
  MemoryPool pool(10, 5000);
  // The first 19 characters end with the closing brace of Strings. Reading further would add a
  // "form F" call to the list.
  RecordingSkinParser parser(pool, buffer.data(), 19);
  EXPECT_EQ(parser.Parse(), 0);
  EXPECT_EQ(parser.calls, (Calls{"system end", "string 1=ab"}));
  RecordingSkinParser cut(pool, buffer.data(), 16);  // ends inside the value "ab"
  EXPECT_EQ(cut.Parse(), 1);
  // The first 16 characters reach up to the b, so the semicolon is what is missing, although it is
  // the very next character in the buffer.
  EXPECT_EQ(cut.GetErrorText(), "line 1: \";\" expected, found end of file");
  // A null buffer counts as an empty file whatever length comes with it.
  RecordingSkinParser none(pool, nullptr, 100);
  EXPECT_EQ(none.Parse(), 0);
}

}  // namespace
