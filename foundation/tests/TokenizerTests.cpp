/*
 * Checks how two tokenizers cut text at a separator character or a line feed. A table of cases
 * runs through StringTokenizer, and the rows that match FieldTokenizer's fixed slot count run
 * through its in-place and copying splits too, so both classes must agree. Further tests cover the
 * token limit, null text, changed separators and reuse of one object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FieldTokenizer.h"
#include "foundation/StringTokenizer.h"

namespace {

struct SplitCase {
  const char* name;
  const char* text;
  // A capacity of n yields at most n - 1 tokens, the last of which keeps the unsplit rest: with 3,
  // "a,b,c" becomes "a" and "b,c".
  int capacity;
  std::vector<std::string> tokens;
};

std::vector<std::string> TokensOf(const StringTokenizer& t) {
  std::vector<std::string> out;
  for (int i = 0; i < t.GetCount(); ++i) out.emplace_back(t.GetToken(i));
  return out;
}

TEST(Tokenizers, SplitTable) {
  const SplitCase cases[] = {
      {"empty middle token", "a,,b", 512, {"a", "", "b"}},
      {"trailing separator gives no empty last token", "a,", 512, {"a"}},
      {"leading separator gives an empty first token", ",a", 512, {"", "a"}},
      {"line feed ends a token", "a,b\n", 512, {"a", "b"}},
      {"line feed separates like the separator", "a\nb,c", 512, {"a", "b", "c"}},
      {"carriage return stays in its token", "a\r,b", 512, {"a\r", "b"}},
      {"capacity 3 keeps the rest in the last token", "a,b,c", 3, {"a", "b,c"}},
      {"empty text", "", 512, {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    StringTokenizer tokenizer(c.capacity);
    EXPECT_EQ(tokenizer.Split(c.text), static_cast<int>(c.tokens.size()));
    EXPECT_EQ(TokensOf(tokenizer), c.tokens);
    EXPECT_EQ(tokenizer.GetToken(-1), nullptr);
    EXPECT_EQ(tokenizer.GetToken(static_cast<int>(c.tokens.size())), nullptr);

    // FieldTokenizer takes no capacity, so only rows written for its own slot count can hold for
    // it.
    if (c.capacity == FieldTokenizer::kTokenSlots) {
      FieldTokenizer field;
      // The in-place split needs a writable buffer; the table's texts are string literals.
      std::string writable = c.text;
      EXPECT_EQ(field.SplitInPlace(writable.data()), static_cast<int>(c.tokens.size()));
      for (int i = 0; i < field.GetCount(); ++i) EXPECT_EQ(field.GetToken(i), c.tokens[static_cast<std::size_t>(i)]);
      EXPECT_EQ(field.SplitCopy(c.text), static_cast<int>(c.tokens.size()));
      if (!c.tokens.empty()) {
        EXPECT_EQ(field.GetToken(0), c.tokens[0]);
      }
    }
  }
}

TEST(Tokenizers, AtMost511TokensOf600Fields) {
  std::string text;
  for (int i = 0; i < 600; ++i) text += (i == 0 ? "" : ",") + std::to_string(i);
  StringTokenizer tokenizer(512);
  ASSERT_EQ(tokenizer.Split(text.c_str()), 511);
  EXPECT_EQ(std::string(tokenizer.GetToken(509)), "509");
  // Tokens 0 to 509 hold one number each, so the last one, 510, holds "510,511" and so on to 599,
  // commas included.
  std::string rest;
  for (int i = 510; i < 600; ++i) rest += (i == 510 ? "" : ",") + std::to_string(i);
  EXPECT_EQ(std::string(tokenizer.GetToken(510)), rest);

  FieldTokenizer field;
  ASSERT_EQ(field.SplitCopy(text.c_str()), 511);
  EXPECT_EQ(std::string(field.GetToken(510)), rest);
}

TEST(Tokenizers, NullTextsSeparatorsAndReuse) {
  StringTokenizer tokenizer(512);
  // Null text gives -1, which tells it apart from empty text with its 0 tokens.
  EXPECT_EQ(tokenizer.Split(nullptr), -1);
  tokenizer.separator = '.';
  EXPECT_EQ(tokenizer.Split("MainMenu.3"), 2);
  EXPECT_STREQ(tokenizer.GetToken(1), "3");
  EXPECT_EQ(tokenizer.Split("x"), 1);  // a new split replaces the old tokens
  EXPECT_EQ(tokenizer.GetToken(1), nullptr);
  tokenizer.Clear();
  EXPECT_EQ(tokenizer.GetCount(), 0);
  EXPECT_EQ(tokenizer.GetToken(0), nullptr);

  FieldTokenizer field;
  EXPECT_EQ(field.SplitInPlace(nullptr), -1);
  EXPECT_EQ(field.SplitCopy(nullptr), -1);
  field.separator = ';';
  char text[] = "HKCU;Software;Value";
  EXPECT_EQ(field.SplitInPlace(text), 3);
  // Both sides are char pointers, so this compares addresses, not characters.
  EXPECT_EQ(field.GetToken(0), text);  // in place: tokens point into the caller's text
  field.Reset();
  EXPECT_EQ(field.GetToken(0), nullptr);
}

}  // namespace
