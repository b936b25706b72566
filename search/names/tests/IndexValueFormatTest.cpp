/*
 * Checks the index value formatter, the string joiner and the pair initialiser against tables of
 * expected results. Byte records are built in memory, so cut or malformed values can be tried
 * without a map file. Each table row runs under the same checks, which cover the answer as well as
 * the text written.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search/names/IndexValueFormat.h"

namespace {

// A record with the value's form byte at 10 and the value from 11.
std::vector<std::uint8_t> Record(std::uint8_t formByte, std::vector<std::uint8_t> value) {
  // The ten filler bytes are nonzero, so reading the form or value too early gives a wrong result
  // instead of a plausible zero.
  std::vector<std::uint8_t> r(10, 0xEE);
  r.push_back(formByte);
  r.insert(r.end(), value.begin(), value.end());
  return r;
}

TEST(FormatIndexValueTest, FourFormsAndBadRecords) {
  // In these rows the high four bits of the form byte give the value's length and the low four its
  // kind. Numbers are stored low byte first: 0x89, 0x42 is 0x4289, or 17033. The "past the end"
  // rows promise more bytes than they hold, 0x42 four with three present.
  const struct {
    const char* what;
    std::vector<std::uint8_t> record;
    int capacity;
    const char* text;
  } cases[] = {
      {"u16", Record(0x20, {0x89, 0x42}), 12, "17033"},
      {"u24", Record(0x31, {0x40, 0x42, 0x0F}), 12, "1000000"},
      {"u32", Record(0x42, {0xFF, 0xFF, 0xFF, 0xFF}), 12, "4294967295"},
      {"text", Record(0x53, {'0', '1', '0', '6', '7'}), 12, "01067"},
      // 15 characters into a 12-byte postcode field: cut to 11 and terminated.
      {"long text", Record(0xF3, std::vector<std::uint8_t>(15, 'A')), 12, "AAAAAAAAAAA"},
      {"number cut", Record(0x42, {0xFF, 0xFF, 0xFF, 0xFF}), 5, "4294"},
      {"unknown form", Record(0x24, {1, 2}), 12, ""},
      {"number past the end", Record(0x42, {1, 2, 3}), 12, ""},
      {"text past the end", Record(0x53, {'1', '2'}), 12, ""},
      {"no value byte", std::vector<std::uint8_t>(10, 0), 12, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char buffer[16];
    // Filling with 'Z' exposes a missing terminator or a stray write; capacities must stay below
    // 16 for the check behind them.
    std::memset(buffer, 'Z', sizeof buffer);
    const int written = FormatIndexValue(c.record.data(), static_cast<std::uint32_t>(c.record.size()), buffer, c.capacity);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(written, static_cast<int>(std::strlen(c.text)));
    EXPECT_EQ(buffer[c.capacity], 'Z');  // nothing beyond the capacity
  }
  EXPECT_EQ(FormatIndexValue(nullptr, 0, nullptr, 0), 0);
}

// Only the first string decides on the separator: a null second one still leaves "MAIN ST/".
TEST(ConcatAndFreeTest, SeparatorOnlyAfterANonEmptyFirst) {
  const struct {
    const char* first;
    const char* second;
    const char* separator;
    const char* joined;
  } cases[] = {
      {"MAIN ST", "OAK ST", "/", "MAIN ST/OAK ST"},
      {"", "OAK ST", "/", "OAK ST"},
      {nullptr, "OAK ST", "/", "OAK ST"},
      {"MAIN ST", nullptr, "/", "MAIN ST/"},
      {"A", "B", nullptr, "AB"},
  };
  for (const auto& c : cases) {
    char* first = nullptr;
    if (c.first != nullptr) {
      // The first string is handed over to ConcatAndFree, so it comes from malloc and only the
      // joined result is freed here.
      first = static_cast<char*>(std::malloc(std::strlen(c.first) + 1));
      std::strcpy(first, c.first);
    }
    char* joined = ConcatAndFree(first, c.second, c.separator);
    EXPECT_STREQ(joined, c.joined);
    std::free(joined);
  }
}

TEST(InitIntPairTest, StoresBothAndAnswersTheFirst) {
  IntPair pair;
  EXPECT_EQ(InitIntPair(pair, 7, -3), 7);
  EXPECT_EQ(pair, (IntPair{7, -3}));
}

}  // namespace
