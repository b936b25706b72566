// The record views over records encoded by the writer: part entries, names, part tables with
// postcodes and street references, records of part keys; and damaged records, which read as
// absent items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/map/MapBytes.h"
#include "engine/map/ObjectReference.h"
#include "search/CityRecord.h"
#include "support/SearchMap.h"
#include "tools/mapwriter/CityRecordWriter.h"
#include "tools/mapwriter/ObjectReferenceWriter.h"

namespace {

// Checks the byte layout of place records by encoding specs with the writer and reading them back
// through the views. An encoded record comes in three runs of bytes: main holds the entries and
// names, middle the street indexes and trailing the part table. Offsets into the middle run count
// from the first byte of main, while the part table needs both main and trailing. The views point
// into these bytes, so the encoded record must outlive them. Later tests cut or patch the bytes,
// and the last two check what the writers refuse or shorten.
EncodedCityRecord Encode(const CityRecordSpec& spec) {
  CityRecordWriter writer;
  EncodedCityRecord out;
  EXPECT_TRUE(writer.Encode(spec, out)) << writer.Error();
  return out;
}

// Copies the names until the list returns null, which is also how a damaged or absent list ends,
// so callers can pass any list without checking it first.
std::vector<std::string> Names(const NameList& list) {
  std::vector<std::string> names;
  for (const char* n = list.First(); n != nullptr; n = list.Next(n)) names.emplace_back(n);
  return names;
}

TEST(CityRecordTest, PartEntriesOfARecordOfParts) {
  const CityRecordSpec spec = SearchMap::Record(SearchMap::kCity, false);
  const EncodedCityRecord e = Encode(spec);
  const CityRecord record(e.main.data(), static_cast<std::uint32_t>(e.main.size()));
  ASSERT_TRUE(record.IsValid());
  const RecordFlags flags = record.ReadFlags();
  EXPECT_TRUE(flags.trailingNumbers);
  EXPECT_FALSE(flags.partKeys);
  ASSERT_EQ(record.GetPartCount(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CityPartSpec& p = spec.parts[i];
    const CityPartEntry entry = record.GetPartEntry(i);
    ASSERT_TRUE(entry.IsValid());
    EXPECT_EQ(entry.GetKind(), p.kind);
    EXPECT_EQ(entry.GetParentRecord(), p.parentRecord);
    EXPECT_EQ(entry.GetParentPart(), p.parentPart);
    EXPECT_EQ(entry.GetX(), p.x);
    EXPECT_EQ(entry.GetY(), p.y);
    // Only an entry of kind 2 carries a rectangle; the other kinds must give the default one,
    // whatever the spec holds.
    EXPECT_EQ(entry.GetRect(), p.kind == 2 ? p.rect : IntRect());
    std::vector<std::string> expected;
    for (const CityName& n : p.names) expected.push_back(n.text);
    EXPECT_EQ(Names(entry.GetNameList()), expected);
  }
  // The count itself is the first index out of range and gives an invalid entry.
  EXPECT_FALSE(record.GetPartEntry(3).IsValid());
  // The street index lies in the middle part, counted from the record's first byte.
  std::uint32_t offset = 0;
  std::uint16_t size = 0;
  record.GetPartEntry(0).GetStreetIndex(offset, size);
  ASSERT_EQ(size, 3);
  // An offset equal to the size of main is the first byte of middle, because the middle part is
  // counted as following main directly.
  EXPECT_EQ(offset, e.main.size());
  EXPECT_EQ(e.middle[0], 0xA0);
}

// Names of a kind-2 entry follow its sized table: at 36 with n = 0, at 46 with n = 2.
TEST(CityRecordTest, KindTwoNamesFollowTheSizedTable) {
  for (std::uint16_t number : {SearchMap::kNoTable, SearchMap::kOffsetTable}) {
    const EncodedCityRecord e = Encode(SearchMap::Record(number, false));
    const CityRecord record(e.main.data(), static_cast<std::uint32_t>(e.main.size()));
    const CityPartEntry entry = record.GetPartEntry(0);
    // The 16-bit offset of entry 0 lies at byte 3, behind the part count at byte 1, and counts
    // from byte 1 and not from the start of the record; hence the added 1.
    const std::uint8_t* entryAt = e.main.data() + 1 + ReadU16Le(e.main.data() + 3);
    // The table takes a two-byte field at 34, and if it has entries, a four-byte base at 36 and
    // three bytes for each entry. Two entries thus give 36 + 4 + 2 * 3 = 46. The subtraction works
    // because the names are pointers into the record and not copies.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(entry.GetNameList().First()) - entryAt,
              number == SearchMap::kNoTable ? 36 : 46);
    EXPECT_EQ(entry.GetTableCount(), number == SearchMap::kNoTable ? 0 : 2);
    EXPECT_EQ(e.trailing.empty(), number == SearchMap::kNoTable);
  }
}

TEST(CityRecordTest, TrailingNumbersAreSkipped) {
  // An empty name ends the list, which is why both arrays close with an extra 0. In the numbered
  // form a number follows the 0 of each name, and a set high bit means that another byte belongs
  // to it: 0x85 0x03 is one number of two bytes, 0x01 one of a single byte.
  const std::uint8_t plain[] = {'A', 'B', 'C', 0, 'D', 0, 0};
  const std::uint8_t numbered[] = {'A', 'B', 'C', 0, 0x85, 0x03, 'D', 0, 0x01, 0};
  EXPECT_EQ(Names(NameList(plain, plain + sizeof plain, false)), (std::vector<std::string>{"ABC", "D"}));
  EXPECT_EQ(Names(NameList(numbered, numbered + sizeof numbered, true)), (std::vector<std::string>{"ABC", "D"}));
  // A number running off the end ends the list.
  EXPECT_EQ(Names(NameList(numbered, numbered + 5, true)), (std::vector<std::string>{"ABC"}));
}

TEST(CityRecordTest, PartTableEntriesWithPostcodesAndStreets) {
  const CityRecordSpec spec = SearchMap::Record(SearchMap::kCity, false);
  const EncodedCityRecord e = Encode(spec);
  const CityRecord record(e.main.data(), static_cast<std::uint32_t>(e.main.size()));
  // The position of the part table is stored in entry 0 of the main part, so the view needs the
  // record as well as the trailing bytes.
  const PartTable table(record, e.trailing.data(), static_cast<std::uint32_t>(e.trailing.size()));
  ASSERT_EQ(table.GetCount(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const PartTableEntrySpec& s = spec.partTable[i];
    const PartTableEntry entry = table.GetEntry(i);
    ASSERT_TRUE(entry.IsValid());
    EXPECT_EQ(entry.GetCityRecord(), s.cityRecord);
    EXPECT_EQ(entry.GetPartNumber(), s.partNumber);
    char postcode[PartTableEntry::kPostcodeCapacity];
    ASSERT_TRUE(entry.GetPostcode(postcode));
    EXPECT_EQ(postcode, s.postcode);
    std::uint32_t size = 0;
    const std::uint8_t* streets = entry.GetStreets(size);
    ASSERT_NE(streets, nullptr);
    // Stops the test before the loop below indexes the writer's list with the street numbers of
    // the spec.
    ASSERT_EQ(e.streetIndexes[i].size(), s.streets.size());
    for (std::size_t k = 0; k < s.streets.size(); ++k) {
      ObjectReference decoded;
      // Street k is looked up by the index the writer reported for it, so the test does not depend
      // on the order of the references in the table.
      ASSERT_TRUE(DecodeObjectReference(streets, size, e.streetIndexes[i][k], decoded));
      EXPECT_EQ(decoded.elements, s.streets[k].elements);
    }
    std::uint32_t offset = 0;
    std::uint16_t indexSize = 0;
    entry.GetStreetIndex(offset, indexSize);
    EXPECT_EQ(indexSize, s.streetIndex.size());
    // An entry may have no street index; its size is then 0 and its offset is not used. Otherwise
    // the size of main is taken off to get the position in middle: an offset of main's size + 3 is
    // middle[3].
    if (indexSize != 0) {
      EXPECT_EQ(e.middle[offset - e.main.size()], 0xB0);
    }
  }
  EXPECT_FALSE(table.GetEntry(3).IsValid());
  // A part table that starts behind a gap in the trailing part.
  const EncodedCityRecord offset = Encode(SearchMap::Record(SearchMap::kOffsetTable, false));
  const CityRecord r2(offset.main.data(), static_cast<std::uint32_t>(offset.main.size()));
  const PartTable t2(r2, offset.trailing.data(), static_cast<std::uint32_t>(offset.trailing.size()));
  char postcode[PartTableEntry::kPostcodeCapacity];
  ASSERT_TRUE(t2.GetEntry(1).GetPostcode(postcode));
  EXPECT_STREQ(postcode, "LI-9496");
  EXPECT_EQ(t2.GetEntry(0).GetCityRecord(), SearchMap::kOffsetTable);
}

// The four postcode forms: numbers without a leading zero in 2, 3 or 4 bytes, everything else as
// text; byte 10's length nibble is set for every form.
TEST(CityRecordTest, PostcodeForms) {
  struct Case {
    const char* postcode;
    std::uint8_t formByte;
  };
  // The low nibble of the form byte is the form and the high nibble the length in bytes. 17033
  // fits 16 bits and gives 0x20, 94490 needs three bytes and gives 0x31, and 4294967295 is the
  // largest number that fits four. One more is stored as ten characters, 0xA3. "09496" has to be
  // text, 0x53, because a number would lose its leading zero.
  for (const Case& c : {Case{"17033", 0x20}, Case{"94490", 0x31}, Case{"4294967295", 0x42}, Case{"09496", 0x53},
                        Case{"LI-9496", 0x73}, Case{"0", 0x20}, Case{"", 0x03}, Case{"4294967296", 0xA3}}) {
    SCOPED_TRACE(c.postcode);
    // Ten zero bytes take the place of the fields before the postcode, so the encoder appends the
    // form byte at index 10, where the view looks for it.
    std::vector<std::uint8_t> entry(10, 0);
    ASSERT_TRUE(CityRecordWriter::EncodePostcode(c.postcode, entry));
    EXPECT_EQ(entry[10], c.formByte);
    char text[PartTableEntry::kPostcodeCapacity];
    entry.push_back(0);  // an empty reference table
    ASSERT_TRUE(PartTableEntry(entry.data(), static_cast<std::uint32_t>(entry.size())).GetPostcode(text));
    EXPECT_STREQ(text, c.postcode);
  }
  std::vector<std::uint8_t> out;
  // The length has only a nibble, so 15 characters are the most a text can have; this one has 16.
  EXPECT_FALSE(CityRecordWriter::EncodePostcode("SIXTEEN BYTES!!!", out));
}

TEST(CityRecordTest, RecordOfPartKeys) {
  const CityRecordSpec spec = SearchMap::Record(SearchMap::kKeys, false);
  const EncodedCityRecord e = Encode(spec);
  const CityRecord record(e.main.data(), static_cast<std::uint32_t>(e.main.size()));
  ASSERT_TRUE(record.ReadFlags().partKeys);
  ASSERT_EQ(record.GetPartCount(), 2u);
  EXPECT_EQ(record.GetPartKey(0), spec.keys[0]);
  EXPECT_EQ(record.GetPartKey(1), spec.keys[1]);
  EXPECT_EQ(record.GetParentRecord(), SearchMap::kRegion);
  EXPECT_EQ(record.GetParentPart(), 1u);
  EXPECT_EQ(record.GetX(), spec.x);
  EXPECT_EQ(record.GetY(), spec.y);
  EXPECT_EQ(record.GetRect(), spec.rect);
  EXPECT_EQ(Names(record.GetNameList()), std::vector<std::string>{"NEUBRANDENBURG-MITTE"});
  // A record of part keys has no entries of its own. Its parent, position, rectangle, names and
  // street index belong to the record as a whole and are read from the record view.
  EXPECT_FALSE(record.GetPartEntry(0).IsValid());
  std::uint32_t offset = 0;
  std::uint16_t size = 0;
  record.GetStreetIndex(offset, size);
  EXPECT_EQ(offset, e.main.size());
  EXPECT_EQ(size, 1);
}

// Every prefix of every record reads without leaving its bytes (the sanitizers watch), and
// damaged counts and offsets make their items absent.
TEST(CityRecordDamageTest, TruncatedAndDamagedRecordsReadAsAbsent) {
  // Visits the items of a record through the views, whatever state the bytes are in. The loops
  // over parts, table entries and postcodes go one index beyond the count, so the first index out
  // of range is tried as well.
  auto readAll = [](const std::vector<std::uint8_t>& main, const std::vector<std::uint8_t>& trailing) {
    // Copies, so that a read past the end is a heap overflow.
    const std::unique_ptr<std::uint8_t[]> m(new std::uint8_t[main.size() + 1]);
    // An empty vector may return a null pointer, which memcpy must not be given even for a size of
    // 0.
    if (!main.empty()) std::memcpy(m.get(), main.data(), main.size());
    const std::unique_ptr<std::uint8_t[]> t(new std::uint8_t[trailing.size() + 1]);
    if (!trailing.empty()) std::memcpy(t.get(), trailing.data(), trailing.size());
    const CityRecord record(m.get(), static_cast<std::uint32_t>(main.size()));
    std::size_t seen = 0;
    record.ReadFlags();
    for (std::uint32_t i = 0; i < record.GetPartCount() + 1; ++i) {
      const CityPartEntry entry = record.GetPartEntry(i);
      seen += Names(entry.GetNameList()).size();
      entry.GetRect();
      std::uint32_t b = 0, e = 0;
      for (std::uint32_t k = 0; k <= std::uint32_t{entry.GetTableCount()}; ++k) entry.GetTableEntry(k, b, e);
      record.GetPartKey(i);
    }
    seen += Names(record.GetNameList()).size();
    const PartTable table(record, t.get(), static_cast<std::uint32_t>(trailing.size()));
    for (std::uint32_t i = 0; i < table.GetCount() + 1; ++i) {
      const PartTableEntry entry = table.GetEntry(i);
      char postcode[PartTableEntry::kPostcodeCapacity];
      entry.GetPostcode(postcode);
      std::uint32_t size = 0;
      const std::uint8_t* streets = entry.GetStreets(size);
      ObjectReference r;
      // An entry without a readable reference table gives null, which skips the loop. Otherwise
      // eight indexes are tried whether or not the table has that many.
      for (std::uint32_t k = 0; streets != nullptr && k < 8; ++k) DecodeObjectReference(streets, size, k, r);
    }
    return seen;
  };
  for (std::uint16_t number : {SearchMap::kCity, SearchMap::kKeys, SearchMap::kOffsetTable}) {
    SCOPED_TRACE(number);
    const EncodedCityRecord e = Encode(SearchMap::Record(number, false));
    // Only one of the two parts is cut at a time and the other stays whole, so the views meet
    // offsets that are sound in themselves but lead past the shortened bytes. The lengths run from
    // 0 to the full size.
    for (std::size_t n = 0; n <= e.main.size(); ++n) readAll({e.main.begin(), e.main.begin() + n}, e.trailing);
    for (std::size_t n = 0; n <= e.trailing.size(); ++n) readAll(e.main, {e.trailing.begin(), e.trailing.begin() + n});
  }
  const EncodedCityRecord city = Encode(SearchMap::Record(SearchMap::kCity, false));
  const std::uint32_t entry0 = 1 + ReadU16Le(city.main.data() + 3);
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so the position of entry 0 is
    // handed in as an argument.
    void (*patch)(std::vector<std::uint8_t>& main, std::vector<std::uint8_t>& trailing, std::uint32_t entry0);
  };
  // The patches rely on the layout of the place record: part count at byte 1, offset of entry 0 at
  // byte 3, and within the entry the table field at 34, the base at 36 and the three-byte ends
  // from 40. The end of the third table entry starts at 34 + 6 + 3 * 2 = 46, and its highest byte,
  // two further on, becomes 0x7F. The form byte 0xF3 claims a text of 15 characters.
  const Case cases[] = {
      {"part count beyond the record", [](auto& m, auto&, std::uint32_t) { WriteU16Le(m.data() + 1, 0xFFFF); }},
      {"entry offset beyond the record", [](auto& m, auto&, std::uint32_t) { WriteU16Le(m.data() + 3, 0xFFF0); }},
      {"sized table beyond the entry", [](auto& m, auto&, std::uint32_t e) { WriteU16Le(m.data() + e + 34, 0x7000); }},
      {"part table end beyond the trailing part", [](auto& m, auto&, std::uint32_t e) { m[e + 34 + 6 + 3 * 2 + 2] = 0x7F; }},
      {"part table base beyond the trailing part", [](auto& m, auto&, std::uint32_t e) { WriteU32Le(m.data() + e + 36, 0xFFFFFF00); }},
      {"postcode length beyond the entry", [](auto&, auto& t, std::uint32_t) { t[10] = 0xF3; }},
      {"names without their end", [](auto& m, auto&, std::uint32_t) { m.back() = 'X'; m[m.size() - 2] = 'Y'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case patches fresh copies, so it shows the effect of one damage alone.
    std::vector<std::uint8_t> main = city.main;
    std::vector<std::uint8_t> trailing = city.trailing;
    c.patch(main, trailing, entry0);
    readAll(main, trailing);
  }
  // The damaged part table is absent, not misread.
  std::vector<std::uint8_t> main = city.main;
  // A base this close to 2^32 wraps round to a small offset if 0x100 or more is added in 32 bits.
  // A bounds check made on such a sum would accept it, so the reader has to reject the base
  // without relying on the wrapped value.
  WriteU32Le(main.data() + entry0 + 36, 0xFFFFFF00);
  const CityRecord record(main.data(), static_cast<std::uint32_t>(main.size()));
  EXPECT_FALSE(PartTable(record, city.trailing.data(), static_cast<std::uint32_t>(city.trailing.size())).GetEntry(0).IsValid());
  // A count that cannot fit the record is read as 0 and not cut down to what would fit, so loops
  // over the parts do not run at all.
  WriteU16Le(main.data() + 1, 0xFFFF);
  EXPECT_EQ(CityRecord(main.data(), static_cast<std::uint32_t>(main.size())).GetPartCount(), 0u);
}

TEST(CityRecordWriterTest, RefusesWhatItCannotWrite) {
  struct Case {
    const char* name;
    void (*change)(CityRecordSpec& spec);
  };
  // Each change spoils one thing in a spec that encodes well otherwise. An empty name would read
  // back as the end of the list, a position of 0, 0 counts as none, 256 streets are one more than
  // the 255 accepted below, and the postcode of 19 characters exceeds the 15 its length nibble can
  // hold.
  const Case cases[] = {
      {"number 0", [](CityRecordSpec& s) { s.number = 0; }},
      {"no parts", [](CityRecordSpec& s) { s.parts.clear(); }},
      {"entry 0 not of kind 2", [](CityRecordSpec& s) { s.parts[0].kind = 1; }},
      {"a part without a position", [](CityRecordSpec& s) { s.parts[1].x = s.parts[1].y = 0; }},
      {"an empty name", [](CityRecordSpec& s) { s.parts[0].names.push_back({""}); }},
      {"256 streets", [](CityRecordSpec& s) { s.partTable[0].streets.resize(256, s.partTable[0].streets[0]); }},
      {"a long postcode", [](CityRecordSpec& s) { s.partTable[0].postcode = "A POSTCODE TOO LONG"; }},
  };
  for (const Case& c : cases) {
    CityRecordSpec spec = SearchMap::Record(SearchMap::kCity, false);
    c.change(spec);
    CityRecordWriter writer;
    EncodedCityRecord out;
    EXPECT_FALSE(writer.Encode(spec, out)) << c.name;
  }
  // 255 streets fit, even with more distinct blocks than a table holds: further links are dropped.
  CityRecordSpec spec = SearchMap::Record(SearchMap::kCity, false);
  spec.partTable[0].streets.clear();
  for (std::uint32_t s = 0; s < 255; ++s) {
    ObjectReference r;
    // The low byte of an element is kept apart from the block number above it, so street 1 starts
    // with 0x100101. The three ranges do not overlap, which makes 255 * 3 = 765 distinct blocks.
    r.elements = {((0x1000 + s) << 8) | 1, ((0x2000 + s) << 8) | 2, ((0x3000 + s) << 8) | 3};
    spec.partTable[0].streets.push_back(r);
  }
  const EncodedCityRecord e = Encode(spec);
  const CityRecord record(e.main.data(), static_cast<std::uint32_t>(e.main.size()));
  const PartTable table(record, e.trailing.data(), static_cast<std::uint32_t>(e.trailing.size()));
  std::uint32_t size = 0;
  const std::uint8_t* streets = table.GetEntry(0).GetStreets(size);
  ASSERT_NE(streets, nullptr);
  for (std::uint32_t s = 0; s < 255; ++s) {
    ObjectReference r;
    ASSERT_TRUE(DecodeObjectReference(streets, size, e.streetIndexes[0][s], r));
    ASSERT_FALSE(r.elements.empty());
    // Only the first link is compared, because that one has to survive for each street while the
    // later ones may have been dropped.
    EXPECT_EQ(r.elements[0], spec.partTable[0].streets[s].elements[0]) << s;
  }
}

TEST(ObjectReferenceFitTest, KeepsFirstLinksAndWhatFits) {
  // A chain that starts beyond offset 127 of the continuation area keeps the first link only.
  std::vector<ObjectReference> refs;
  for (std::uint32_t s = 0; s < 40; ++s) {
    ObjectReference r;
    // The 40 chains of four share block 0x10 and differ in the low byte, which runs from 0 to 159
    // and so never spills into the block number. The last chain starts with 0x109C.
    for (std::uint32_t k = 0; k < 4; ++k) r.elements.push_back((0x10u << 8) | (4 * s + k));
    refs.push_back(r);
  }
  // Fit shortens the chains in place, so the originals are kept for the comparison and for the
  // last check.
  std::vector<ObjectReference> fitted = refs;
  ObjectReferenceWriter writer;
  ASSERT_TRUE(writer.Fit(fitted));
  std::vector<std::uint8_t> table;
  std::vector<std::uint32_t> indexes;
  ASSERT_TRUE(writer.Encode(fitted, table, indexes)) << writer.Error();
  for (std::size_t s = 0; s < refs.size(); ++s) {
    EXPECT_EQ(fitted[s].elements[0], refs[s].elements[0]);
    ObjectReference decoded;
    ASSERT_TRUE(DecodeObjectReference(table.data(), static_cast<std::uint32_t>(table.size()), indexes[s], decoded));
    // The decoded chain must equal the fitted one and not the original: Fit decides what is
    // dropped, and encoding loses nothing more.
    EXPECT_EQ(decoded.elements, fitted[s].elements) << s;
  }
  // The first chain lies at the start of the continuation area and keeps its four links, while the
  // last lies too far in and is cut to one.
  EXPECT_EQ(fitted.front().elements.size(), 4u);
  EXPECT_EQ(fitted.back().elements.size(), 1u);
  // Encode does not shorten chains on its own. The same references without Fit are refused, so
  // callers have to fit them first.
  EXPECT_FALSE(writer.Encode(refs, table, indexes));
}

}  // namespace
