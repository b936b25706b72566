/*
 * Feeds short skin texts to the scanner and compares what comes out. Tokens() drains a scanner
 * into strings, so one table row states token kinds, word values and line numbers together; the
 * second test steps the scanner by hand to try CopyValue with buffers of different sizes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/SkinScanner.h"

namespace {

// The tokens of a text, each as "name" or "word:value@line".
std::vector<std::string> Tokens(const std::string& text) {
  SkinScanner scanner(text.data(), text.size());
  std::vector<std::string> out;
  for (SkinToken token = scanner.Next(); token != SkinToken::kEnd; token = scanner.Next()) {
    if (token == SkinToken::kWord) {
      // Words in the table have to fit here with their terminator, so at most 63 characters.
      char value[64];
      EXPECT_GE(scanner.CopyValue(value, sizeof value), 0);
      out.push_back("word:" + std::string(value) + "@" + std::to_string(scanner.GetLine()));
    } else {
      out.push_back(SkinTokenName(token));
    }
  }
  return out;
}

TEST(SkinScanner, KeywordFormsAndWords) {
  const struct {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"System system", {"System", "System"}},
      {"ResourceLib Resourcelib resourcelib", {"ResourceLib", "ResourceLib", "ResourceLib"}},
      {"Includes includes Strings strings", {"Includes", "Includes", "Strings", "Strings"}},
      {"ErrorStrings Errorstrings errorstrings", {"ErrorStrings", "ErrorStrings", "ErrorStrings"}},
      {"Bitmaps bitmaps Fonts fonts Defines defines", {"Bitmaps", "Bitmaps", "Fonts", "Fonts", "Defines", "Defines"}},
      {"Forms forms Skins skins", {"Forms", "Forms", "Forms", "Forms"}},
      {"SYSTEM Systemx errorStrings", {"word:SYSTEM@1", "word:Systemx@1", "word:errorStrings@1"}},
      {"a-Z_0.9/$,\\x", {"word:a-Z_0.9/$,\\x@1"}},
      {"{}:;", {"\"{\"", "\"}\"", "\":\"", "\";\""}},
      {"x@y#z*w+", {"word:x@1", "word:y@1", "word:z@1", "word:w@1"}},
      {"a//b // c\nd", {"word:a//b@1", "word:d@2"}},
      {"/* x */", {"word:/@1", "word:x@1", "word:/@1"}},
      {"a\r\nb\rc\n\nd", {"word:a@1", "word:b@2", "word:c@2", "word:d@4"}},
      {"// only a comment\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Tokens(c.text), c.tokens);
  }
}

TEST(SkinScanner, ValueThatDoesNotFit) {
  const std::string text = "\"abcdef\"";
  SkinScanner scanner(text.data(), text.size());
  ASSERT_EQ(scanner.Next(), SkinToken::kWord);
  // Six letters and the terminator take exactly 7 bytes; the quotes are not part of the value.
  char value[7];
  EXPECT_EQ(scanner.CopyValue(value, sizeof value), 6);
  EXPECT_EQ(scanner.CopyValue(value, 6), -1);
  EXPECT_EQ(scanner.CopyValue(value, 0), -1);
  EXPECT_EQ(scanner.Next(), SkinToken::kEnd);
  EXPECT_EQ(scanner.Next(), SkinToken::kEnd);
}

}  // namespace
