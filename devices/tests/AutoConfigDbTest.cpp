// The auto-configuration database reader over databases written by the test writer: which record
// a pair of networks finds, what a record holds, and malformed files that must read as "not found".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "devices/connection/INetAutoConfigDb.h"
#include "tools/autoconfdb/AutoConfigDbWriter.h"

namespace {

using Table = INetAutoConfigDb::Table;

// Builds an index entry whose user name and password derive from the address, so that a lookup
// mixing the texts of two records shows up. A current key of -1 stands for any network.
AutoConfigDbEntry Entry(std::int32_t home, std::int32_t current, const std::string& address) {
  AutoConfigDbEntry entry;
  entry.homeKey = home;
  entry.currentKey = current;
  entry.address = address;
  entry.userName = address + "-user";
  entry.password = address + "-pw";
  return entry;
}

// Nine GPRS records, sorted as the writer sorts them:
//   0-2 home 10001 (current 10050, 10051, any)   3-4 home 26201 (any, then 26203)
//   5-6 home 26202 (23415, then any)             7 home 30000 without record   8 home 40000 (40001)
// and three dial-up records: 26201 (any), 26210 (any), 50000 (the long and the valued record).
AutoConfigDbContent Operators() {
  AutoConfigDbContent content;
  content.version = 7;
  // The home network is listed in the index but has no record behind it; its lookup must fail
  // although the key is found.
  AutoConfigDbEntry noRecord = Entry(30000, -1, "none");
  noRecord.hasRecord = false;
  // Deliberately not in order of home network, so the writer has to sort. Within one home network
  // the order given here must survive, because it decides which record wins: 26201 lists any
  // network before 26203, 26202 lists 23415 before any.
  content.gprs = {Entry(26201, -1, "web.first"), Entry(26201, 26203, "roam.second"),
                  Entry(26202, 23415, "uk.only"), Entry(26202, -1, "any.second"),
                  Entry(40000, 40001, "x.only"),  noRecord,
                  Entry(10001, 10050, "a0"),      Entry(10001, 10051, "a1"),
                  Entry(10001, -1, "a2")};
  AutoConfigDbEntry valued = Entry(50000, -1, std::string(100, 'n'));
  valued.flags = 0x07;
  valued.valueA = 11;
  valued.valueB = 22;
  valued.valueC = 33;
  content.dialUp = {Entry(26201, -1, "+49 800 1234"), Entry(26210, -1, "+49 800 5678"), valued};
  return content;
}

// Records every range it is asked for.
class RecordingSource : public AutoConfigDbSource {
 public:
  explicit RecordingSource(std::vector<std::uint8_t> bytes) : inner_(std::move(bytes)) {}
  std::uint32_t Size() const override { return inner_.Size(); }
  bool ReadAt(std::uint32_t offset, void* buffer, std::uint32_t length) override {
    // Noted before the read is tried, so a read that the inner source refuses is recorded too.
    reads.emplace_back(offset, length);
    return inner_.ReadAt(offset, buffer, length);
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;

 private:
  MemoryDbSource inner_;
};

// Within a home network the first entry that fits wins, not the closest one: 26201 with 26203
// gives "web.first", although a record for exactly 26203 follows it. For 10001 with 10050 the
// reader must start at the first of three entries; starting at the third, which fits any network,
// would give "a2" instead of "a0".
TEST(AutoConfigDbTest, LookupsFindTheFirstMatchingRecordOfTheHomeNetwork) {
  const std::vector<std::uint8_t> bytes = WriteAutoConfigDb(Operators());
  struct Case {
    const char* what;
    Table table;
    std::int32_t home;
    std::int32_t current;
    const char* address;  // null: not found
  } cases[] = {
      {"any network listed first wins over the current one", Table::kGprs, 26201, 26203, "web.first"},
      {"the current network listed first wins over any", Table::kGprs, 26202, 23415, "uk.only"},
      {"any network matches another current network", Table::kGprs, 26202, 20801, "any.second"},
      {"first record of the table, found from the middle", Table::kGprs, 10001, 10050, "a0"},
      {"second record of the same home network", Table::kGprs, 10001, 10051, "a1"},
      {"any network after two others", Table::kGprs, 10001, 10099, "a2"},
      {"last record of the table", Table::kGprs, 40000, 40001, "x.only"},
      {"no record for that current network", Table::kGprs, 40000, 40002, nullptr},
      {"offset 0 is no record", Table::kGprs, 30000, 30000, nullptr},
      {"unknown home network", Table::kGprs, 26203, 26203, nullptr},
      {"below every home network", Table::kGprs, 1, 1, nullptr},
      {"dial-up table", Table::kDialUp, 26201, 99999, "+49 800 1234"},
      {"dial-up table, last record", Table::kDialUp, 26210, 26210, "+49 800 5678"},
      {"a home network of the GPRS table only", Table::kDialUp, 26202, 23415, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDbSource source(bytes);
    AutoConfigRecord record;
    const bool found = INetAutoConfigDb::Lookup(source, c.table, c.home, c.current, record);
    ASSERT_EQ(found, c.address != nullptr);
    // A case that expects nothing has a null address, which must not reach the string comparisons
    // below.
    if (!found) continue;
    EXPECT_STREQ(record.address, c.address);
    EXPECT_EQ(std::string(record.userName), std::string(c.address) + "-user");
    EXPECT_EQ(std::string(record.password), std::string(c.address) + "-pw");
  }
  MemoryDbSource source(bytes);
  std::uint32_t version = 0;
  EXPECT_TRUE(INetAutoConfigDb::ReadVersion(source, version));
  EXPECT_EQ(version, 7u);
}

// Flag 0x01 announces value A and 0x02 value B. Value C needs 0x04 together with 0x02: 0x04 alone
// reads as 0, 0x06 gives 22 and 33. The entry carries 11, 22 and 33 in each case, so a zero in the
// record means that the value was not announced.
TEST(AutoConfigDbTest, RecordTextsAreCutAt63BytesAndFlagsAnnounceTheValues) {
  struct Case {
    std::uint8_t flags;
    std::uint32_t a, b, c;
  } cases[] = {{0x00, 0, 0, 0}, {0x01, 11, 0, 0}, {0x02, 0, 22, 0}, {0x04, 0, 0, 0}, {0x06, 0, 22, 33},
               {0x07, 11, 22, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    AutoConfigDbContent content;
    AutoConfigDbEntry entry = Entry(50000, -1, std::string(100, 'n'));
    // Exactly 63 bytes, the longest text that comes back whole, beside the address of 100 bytes
    // that is cut.
    entry.password = std::string(63, 'p');
    entry.flags = c.flags;
    entry.valueA = 11;
    entry.valueB = 22;
    entry.valueC = 33;
    content.dialUp = {entry};
    MemoryDbSource source(WriteAutoConfigDb(content));
    AutoConfigRecord record;
    // The entry is for any network, so the current network 1 matches it.
    ASSERT_TRUE(INetAutoConfigDb::Lookup(source, Table::kDialUp, 50000, 1, record));
    EXPECT_EQ(std::string(record.address), std::string(63, 'n'));
    EXPECT_EQ(std::string(record.userName), std::string(63, 'n'));  // "nnn...-user" cut
    EXPECT_EQ(std::string(record.password), std::string(63, 'p'));
    EXPECT_EQ(record.flags, c.flags);
    EXPECT_EQ(record.valueA, c.a);
    EXPECT_EQ(record.valueB, c.b);
    EXPECT_EQ(record.valueC, c.c);
  }
}

// The homes cover a hit (26201), two networks that only the GPRS table lists (26202, 10001) and
// one in neither table (99999). Whether the lookup succeeds does not matter here, just where it
// reads.
TEST(AutoConfigDbTest, DialUpLookupNeverReadsTheGprsIndex) {
  const AutoConfigDbContent content = Operators();
  // A header of 16 bytes and 16 bytes per index entry: with nine GPRS entries the index ends at 16
  // + 144 = 160.
  const std::uint32_t gprsIndexEnd = 16 + 16 * static_cast<std::uint32_t>(content.gprs.size());
  for (std::int32_t home : {26201, 26202, 10001, 99999}) {
    SCOPED_TRACE(home);
    RecordingSource source(WriteAutoConfigDb(content));
    AutoConfigRecord record;
    INetAutoConfigDb::Lookup(source, Table::kDialUp, home, 26201, record);
    for (const auto& [offset, length] : source.reads) {
      if (offset == 0 && length == 16) continue;  // the header
      EXPECT_GE(offset, gprsIndexEnd) << "read of " << length << " bytes at " << offset;
    }
  }
}

// Overwrites four bytes with the value, lowest byte first: 0x0FFFFFFF is stored as FF FF FF 0F.
// There is no bounds check, so at + 4 must not exceed the size.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(AutoConfigDbTest, MalformedDatabasesReadAsNotFound) {
  AutoConfigDbContent content;
  AutoConfigDbEntry valued = Entry(26201, -1, "web");
  valued.flags = 0x07;
  content.gprs = {valued};
  content.dialUp = {Entry(26201, -1, "+49")};
  // The GPRS texts "web", "web-user" and "web-pw" take 17 bytes and a length byte each, 20 in all,
  // which puts the flags at 48 + 20 = 68.
  const std::vector<std::uint8_t> good = WriteAutoConfigDb(content);
  // Layout: GPRS index at 16 (its offset word at 24), dial-up index at 32 (offset word at 40), the
  // GPRS record at 48 (texts, flags at 68, values A to C at 69 to 80), the dial-up record at 81,
  // 102 bytes in all.
  ASSERT_EQ(good.size(), 102u);
  using Bytes = std::vector<std::uint8_t>;
  // The counts are chosen at the edges. Six GPRS entries would end at 16 + 96 = 112, past the 102
  // bytes, while five would still fit. With 0x0FFFFFFF entries the dial-up index would start at
  // 2^32, which is 0 in 32 bits. Cutting the file to 79 bytes leaves the GPRS texts and flags
  // whole but ends inside value C.
  struct Case {
    const char* what;
    void (*spoil)(Bytes&);
    bool gprsFound;  // the spoilt part belongs to the dial-up table only
  } cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, false},
      {"header cut", [](Bytes& b) { b.resize(15); }, false},
      {"index cut", [](Bytes& b) { b.resize(40); }, false},
      {"huge GPRS count", [](Bytes& b) { PutWord(b, 8, 0xFFFFFFFFu); }, false},
      {"GPRS count one past the file", [](Bytes& b) { PutWord(b, 8, 6); }, false},
      {"GPRS count whose dial-up start wraps 32 bits", [](Bytes& b) { PutWord(b, 8, 0x0FFFFFFFu); }, false},
      {"huge dial-up count", [](Bytes& b) { PutWord(b, 12, 0x7FFFFFFFu); }, true},
      {"record offsets past the end",
       [](Bytes& b) {
         // So close to 2^32 that adding 16 wraps to 0; a bounds check on the wrapped sum would let
         // the read through.
         PutWord(b, 24, 0xFFFFFFF0u);
         PutWord(b, 40, 0xFFFFFFF0u);
       },
       false},
      {"record offsets at the last byte",
       [](Bytes& b) {
         // Offset 101 itself lies inside the file, so a check of the start alone passes, but there
         // is room for one byte and not for a record.
         PutWord(b, 24, 101);
         PutWord(b, 40, 101);
       },
       false},
      {"texts running past the end",
       [](Bytes& b) {
         // The first length byte of each record now claims 250 bytes, more than the whole file
         // holds.
         b[48] = 250;
         b[81] = 250;
       },
       false},
      {"values cut off", [](Bytes& b) { b.resize(79); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case spoils a fresh copy, so the damage does not add up.
    Bytes bytes = good;
    c.spoil(bytes);
    for (Table table : {Table::kGprs, Table::kDialUp}) {
      MemoryDbSource source(bytes);
      AutoConfigRecord record;
      const bool expected = table == Table::kGprs && c.gprsFound;
      EXPECT_EQ(INetAutoConfigDb::Lookup(source, table, 26201, 26201, record), expected);
      if (!expected) {
        // A failed lookup must not leave a partly read address behind.
        EXPECT_STREQ(record.address, "");
      }
    }
  }
  // One byte short of the 16-byte header.
  std::vector<std::uint8_t> header(15, 0);
  MemoryDbSource shortHeader(header);
  std::uint32_t version = 5;
  EXPECT_FALSE(INetAutoConfigDb::ReadVersion(shortHeader, version));
}

}  // namespace
