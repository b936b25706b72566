/*
 * Runs the text template functions on small literal inputs and compares the text, the returned
 * length and the failure value. Whole templates go through the local Expand helper, which supplies
 * the output buffer and turns it into a string; the smaller building blocks are called directly.
 * The tables hold the syntax rules as data, so a new rule usually means a new row. Arguments count
 * from 1, so %1; takes the first entry of the vector.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "skin/TextTemplate.h"

namespace {

constexpr int kFails = -1;

struct ExpandCase {
  const char* name;
  const char* text;
  // Raw pointers let a row tell a null argument from an empty one.
  std::vector<const char*> arguments;
  const char* expected;  // null: the expansion fails
};

std::string Expand(const char* text, const std::vector<const char*>& arguments, int capacity, int& result) {
  // One byte is allocated even for capacity 0, so data() points to real storage while the true
  // capacity is still passed on. The '#' fill leaves no terminator in the buffer, so the string
  // ends properly only if the expansion wrote one.
  std::vector<char> buffer(static_cast<std::size_t>(capacity > 0 ? capacity : 1), '#');
  result = ExpandTextTemplate(text, static_cast<int>(std::strlen(text)), arguments, buffer.data(), capacity);
  // A failure gives an empty string, just like a template that expands to nothing; only result
  // tells them apart.
  return result < 0 ? std::string() : std::string(buffer.data());
}

TEST(TextTemplate, Expansion) {
  // A group is written (condition;text) and gives its text only when the condition holds. With
  // "Street" and "Town", %1;(%2;, %2;) gives "Street" and then ", Town"; with an empty second
  // argument the comma goes too.
  const ExpandCase cases[] = {
      {"plain text", "Hello", {}, "Hello"},
      {"references", "%1; %2;", {"a", "b"}, "a b"},
      {"a null, an empty and a missing argument give nothing", "[%1;%2;%3;]", {nullptr, ""}, "[]"},
      {"optional tail absent", "%1;(%2;, %2;)", {"Street", ""}, "Street"},
      {"optional tail present", "%1;(%2;, %2;)", {"Street", "Town"}, "Street, Town"},
      {"negated condition, argument empty", "(%!1;none)", {""}, "none"},
      {"negated condition, argument set", "(%!1;none)", {"x"}, ""},
      {"and before or: 1 and (2 or 3)", "(%1&2|3;yes)", {"a", "", "c"}, "yes"},
      {"and before or, 1 empty", "(%1&2|3;yes)", {"", "b", "c"}, ""},
      {"grouped condition", "(%(1|2)&3;yes)", {"", "b", "c"}, "yes"},
      {"double negation", "(%!!1;yes)", {"a"}, "yes"},
      {"empty condition is false", "(%;text)", {"a"}, ""},
      {"empty rest after an operator is false", "(%1|;a)(%1&;b)", {"x"}, "a"},
      {"nested parts", "(%1;<%1;(%2;/%2;)>)", {"a", "b"}, "<a/b>"},
      {"escaped parentheses, reference still replaced", "\\(%1;\\)", {"x"}, "(x)"},
      {"escaped percent and backslash", "100\\% \\\\", {}, "100% \\"},
      {"trailing backslash ends the output", "ab\\", {}, "ab"},
      {"unescaped closing parenthesis is copied", "a)b", {}, "a)b"},
      {"empty text inside a group", "(%1;)", {"a"}, ""},
      {"argument 0", "%0;", {"a"}, nullptr},
      {"digits not followed by a semicolon", "%1x", {"a"}, nullptr},
      {"reference at the very end without semicolon", "%1", {"a"}, nullptr},
      {"reference without digits", "%;", {"a"}, nullptr},
      {"group shorter than five characters", "(%1)", {"a"}, nullptr},
      {"group not starting with a reference", "(abc)", {"a"}, nullptr},
      {"unclosed group", "(%1;abc", {"a"}, nullptr},
      {"operator without left operand", "(%&1;x)", {"a"}, nullptr},
      {"operand after operand", "(%1(2);x)", {"a"}, nullptr},
      {"unbalanced condition parenthesis", "(%(1;x)", {"a"}, nullptr},
      {"stray character in condition", "(%1+2;x)", {"a"}, nullptr},
      {"negation without operand", "(%!;x)", {"a"}, nullptr},
      {"error inside a false group's text is not reached", "(%2;%0;)", {"a"}, ""},
      {"huge argument number names nothing", "[%99999999999999;]", {"a"}, "[]"},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    // 256 bytes hold every expected text here, so a failure comes from the syntax and not from
    // lack of room.
    const std::string out = Expand(c.text, c.arguments, 256, result);
    // Null stands for failure, while "" is a successful expansion of length 0, as for a false
    // group.
    if (c.expected == nullptr) {
      EXPECT_EQ(result, kFails);
    } else {
      EXPECT_EQ(out, c.expected);
      EXPECT_EQ(result, static_cast<int>(std::strlen(c.expected)));
    }
  }
}

TEST(TextTemplate, OutputCapacity) {
  const std::vector<const char*> arguments = {"abcd"};
  // The capacity includes the terminator: "abcd" has 4 characters, so 5 bytes succeed with result
  // 4 and 4 bytes fail. Even the empty text needs one byte. The rows with groups check the same
  // limit for text written from inside a group.
  const struct {
    const char* text;
    int capacity;
    int result;
  } cases[] = {
      {"%1;", 5, 4},         {"%1;", 4, kFails},   {"xy", 3, 2},          {"xy", 2, kFails},
      {"(%1;%1;)", 5, 4},    {"(%1;%1;)", 4, kFails}, {"a(%1;%1;)b", 7, 6}, {"a(%1;%1;)b", 6, kFails},
      {"", 1, 0},            {"", 0, kFails},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.capacity));
    int result = 0;
    Expand(c.text, arguments, c.capacity, result);
    EXPECT_EQ(result, c.result);
  }
}

TEST(TextTemplate, DeepNestingFailsInsteadOfExhaustingTheStack) {
  std::string text;
  std::string condition;
  // Argument 1 is set, so each group is true and its text has to be expanded, which leads one
  // level deeper each time.
  for (int i = 0; i < 5000; ++i) text += "(%1;";
  for (int i = 0; i < 5000; ++i) text += ")";
  for (int i = 0; i < 5000; ++i) condition += "(";
  condition += "1";
  for (int i = 0; i < 5000; ++i) condition += ")";
  const std::vector<const char*> arguments = {"a"};
  int result = 0;
  Expand(text.c_str(), arguments, 256, result);
  EXPECT_EQ(result, kFails);
  bool value = true;
  EXPECT_FALSE(EvaluateTemplateCondition(condition.c_str(), static_cast<int>(condition.size()), arguments, value));
  // A long chain of operators is no nesting.
  std::string chain = "1";
  // The 2000 operators all stand at one level, so a depth limit must not count them.
  for (int i = 0; i < 2000; ++i) chain += "&1";
  EXPECT_TRUE(EvaluateTemplateCondition(chain.c_str(), static_cast<int>(chain.size()), arguments, value));
  EXPECT_TRUE(value);
}

TEST(TextTemplate, Helpers) {
  // The result is the position just after the matching parenthesis: the outer one closes at index
  // 6, which gives 7. The inner pair is skipped.
  EXPECT_EQ(FindClosingParenthesis("(a(b)c)d", 8), 7);
  // The backslash at index 2 escapes the parenthesis at index 3, so the one at index 5 matches.
  EXPECT_EQ(FindClosingParenthesis("(a\\)b)", 6), 6);
  EXPECT_EQ(FindClosingParenthesis("(a(b)", 5), -1);
  EXPECT_EQ(FindClosingParenthesis("a)", 2), -1);
  EXPECT_EQ(FindClosingParenthesis("(a)", 2), -1);  // the closing one lies beyond the length

  EXPECT_EQ(ParseArgumentNumber("12;", 3, ';'), 12);
  EXPECT_EQ(ParseArgumentNumber("12x", 3, ';'), -1);
  // With 0 as the end character, the number may be followed by anything.
  EXPECT_EQ(ParseArgumentNumber("12x", 3, 0), 12);
  // Reaching the length also ends a number here, although a whole template that ends in "%1" is
  // expected to fail.
  EXPECT_EQ(ParseArgumentNumber("12", 2, ';'), 12);
  EXPECT_EQ(ParseArgumentNumber(";", 1, ';'), -1);
  EXPECT_EQ(ParseArgumentNumber("7", 0, ';'), -1);

  const std::vector<const char*> arguments = {"a", "b"};
  char out[32];
  // The part is passed with both of its parentheses, and the length covers them. Argument 2 is
  // set, so "x" and argument 1 give "xa", length 2.
  EXPECT_EQ(ExpandConditionalPart("(%2;x%1;)", 9, arguments, out, sizeof out), 2);
  EXPECT_STREQ(out, "xa");
  // A false condition is a success with length 0; the next case lacks the semicolon and fails with
  // -1.
  EXPECT_EQ(ExpandConditionalPart("(%3;x)", 6, arguments, out, sizeof out), 0);
  EXPECT_EQ(ExpandConditionalPart("(%3x)", 5, arguments, out, sizeof out), -1);
}

TEST(TextTemplate, FormatTemplateProperty) {
  const std::vector<const char*> arguments = {"3"};
  char out[16];
  EXPECT_TRUE(FormatTemplateProperty("%1; results", "default %1;", arguments, out, sizeof out));
  EXPECT_STREQ(out, "3 results");
  EXPECT_TRUE(FormatTemplateProperty("", "default %1;", arguments, out, sizeof out));
  EXPECT_STREQ(out, "default 3");
  EXPECT_TRUE(FormatTemplateProperty(nullptr, "default %1;", arguments, out, sizeof out));
  EXPECT_STREQ(out, "default 3");
  // The default replaces only a null or empty text. A malformed one fails, even though "default"
  // would expand.
  EXPECT_FALSE(FormatTemplateProperty("%0;", "default", arguments, out, sizeof out));
  EXPECT_FALSE(FormatTemplateProperty("a much longer text than fits", nullptr, arguments, out, sizeof out));
  EXPECT_FALSE(FormatTemplateProperty(nullptr, nullptr, arguments, out, sizeof out));
}

}  // namespace
