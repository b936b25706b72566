// Skin files are outside data: whatever the bytes, the parser ends with 0, 1 or 2, reports an
// error exactly when it fails, reads nothing beyond the buffer and never crashes. Every buffer is
// copied into an allocation of its exact size so that the address sanitizer sees any overread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/MemoryPool.h"
#include "support/RecordingSkinParser.h"

namespace {

std::vector<std::string> Fixtures() {
  return {
      ReadSkinFixture("every_block.skn"),
      "System { a : b; }\nStrings { 1 : \"x \\\"y\\\" z\"; 2 : \"C:\\dir\\\"; }\n",
      "Forms { F { p : 1; E { q : \"2\"; } G { } r : s; } H { } }",
      "// comment\r\nDefines { w : $v$; } Forms{A{B{c:d;}}}",
  };
}

// Parses the bytes from an exact-size copy and checks what holds for any input.
void ParseAnything(const std::string& bytes) {
  const std::size_t size = bytes.size();
  std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(copy.get(), bytes.data(), size);
  MemoryPool pool(10, 5000);
  RecordingSkinParser parser(pool, copy.get(), size);
  const int result = parser.Parse();
  ASSERT_TRUE(result == 0 || result == 1 || result == 2) << result;
  ASSERT_EQ(parser.errors, result == 0 ? 0 : 1);
  if (result != 0) {
    const int lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    EXPECT_GE(parser.GetErrorLine(), 1);
    EXPECT_LE(parser.GetErrorLine(), lines);
    EXPECT_FALSE(parser.GetErrorMessage().empty());
    ASSERT_FALSE(parser.calls.empty());
    EXPECT_EQ(parser.calls.back().rfind("error ", 0), 0u);  // nothing runs after the error
  }
}

TEST(SkinParserMalformed, EveryTruncation) {
  for (const std::string& fixture : Fixtures()) {
    for (std::size_t length = 0; length <= fixture.size(); ++length) {
      SCOPED_TRACE(length);
      ParseAnything(fixture.substr(0, length));
    }
  }
}

TEST(SkinParserMalformed, RandomBytes) {
  std::mt19937 random(4711);
  // Half of the bytes come from the language's own characters, so that the parser gets deep.
  const std::string alphabet = "{}:;\"\\/ \t\r\n$,-._aZ09SystemFormsstrings";
  for (int run = 0; run < 2000; ++run) {
    std::string bytes(random() % 400, '\0');
    for (char& c : bytes) {
      c = random() % 2 == 0 ? alphabet[random() % alphabet.size()] : static_cast<char>(random() % 256);
    }
    SCOPED_TRACE(run);
    ParseAnything(bytes);
  }
}

TEST(SkinParserMalformed, NulBytesAndUnbalancedQuotes) {
  const std::string cases[] = {
      std::string("Strings { 1 : a\0b; }", 20),
      std::string("Strings { 1 : \"a\0b\"; }", 22),
      std::string("\0\0\0", 3),
      std::string("Strings { 1 : \"a\0", 17),
      "Strings { 1 : \"a; }",
      "Strings { 1 : a\"; }",
      "Strings { 1 : \"\"\"; }",
      "Strings { 1 : \"\\\"; }",
      "\"\"\"\"\"\"\"\"\"",
      "\"",
      "\\\"",
      "Forms { F { \"E\" { \"k\" : \"v",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    ParseAnything(text);
  }
  // A NUL inside a quoted value ends the value's text; the parse goes on.
  MemoryPool pool(10, 5000);
  const std::string text("Strings { 1 : \"a\0b\"; }", 22);
  RecordingSkinParser parser(pool, text);
  EXPECT_EQ(parser.Parse(), 0);
  EXPECT_EQ(parser.calls, (std::vector<std::string>{"system end", "string 1=a"}));
}

TEST(SkinParserMalformed, SeededMutationsOfTheFixtures) {
  const std::vector<std::string> fixtures = Fixtures();
  std::mt19937 random(20261212);
  for (int run = 0; run < 6000; ++run) {
    std::string bytes = fixtures[random() % fixtures.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const std::size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:  // cut a piece out
          bytes.erase(at, random() % 32);
          break;
        case 1: {  // splice in a piece of another fixture
          const std::string& other = fixtures[random() % fixtures.size()];
          const std::size_t from = random() % other.size();
          bytes.insert(at, other.substr(from, random() % 48));
          break;
        }
        case 2:  // flip a bit
          bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
          break;
        default:  // repeat a piece
          bytes.insert(at, bytes.substr(at, random() % 24));
          break;
      }
    }
    SCOPED_TRACE(run);
    ParseAnything(bytes);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
