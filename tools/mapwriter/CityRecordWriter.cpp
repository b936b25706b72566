/*
 * Turns one CityRecordSpec into the bytes of its main, middle and trailing parts. For a record of
 * parts, Encode builds the part table in the trailing part before the part entries, because entry
 * 0 stores where each table entry ends. PlaceIndex collects the street indexes in the middle part
 * and notes in slots_ where each offset belongs; the offsets are filled in last, once the main
 * part's length is final. A failed check ends the encoding with a text for Error, and the output
 * is then incomplete.
 */
#include "tools/mapwriter/CityRecordWriter.h"

#include <cstdio>

#include "engine/map/MapBytes.h"
#include "tools/mapwriter/ByteAppend.h"
#include "tools/mapwriter/ObjectReferenceWriter.h"

namespace {

void PutRect(std::vector<std::uint8_t>& out, const IntRect& r) {
  for (int v : {r.left, r.bottom, r.right, r.top}) PutU32(out, static_cast<std::uint32_t>(v));
}

constexpr std::size_t kEntryIndexAt = 12;    // street index pair of a part entry
constexpr std::size_t kKeysIndexAt = 13;     // of a record of part keys
constexpr std::size_t kTableIndexAt = 4;     // of a part table entry

}  // namespace

// Picks the smallest form that gives the same text back: 17033 fits 16 bits and becomes 20 89 42
// (hex), while 01067 starts with a zero that a number would lose and is stored as text with first
// byte 53. An empty postcode is text of length 0.
bool CityRecordWriter::EncodePostcode(const std::string& postcode, std::vector<std::uint8_t>& out) {
  bool digits = !postcode.empty() && postcode.size() <= 10 && (postcode[0] != '0' || postcode.size() == 1);
  for (char c : postcode) digits = digits && c >= '0' && c <= '9';
  // The limit of 10 digits keeps stoull in range; a 10-digit value above 4294967295 falls through
  // to the text form.
  const unsigned long long value = digits ? std::stoull(postcode) : 0;
  if (digits && value <= 0xFFFFFFFFull) {
    const int form = value <= 0xFFFF ? 0 : value <= 0xFFFFFF ? 1 : 2;
    const int length = form + 2;
    out.push_back(static_cast<std::uint8_t>(form | (length << 4)));
    for (int i = 0; i < length; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return true;
  }
  if (postcode.size() > 15) return false;
  out.push_back(static_cast<std::uint8_t>(3 | (postcode.size() << 4)));
  out.insert(out.end(), postcode.begin(), postcode.end());
  return true;
}

bool CityRecordWriter::PutNames(const std::vector<CityName>& names, bool numbers, std::vector<std::uint8_t>& out) {
  for (const CityName& n : names) {
    // An empty name would read as the end of the list, and a NUL inside a name would cut it short.
    if (n.text.empty() || n.text.find('\0') != std::string::npos) return Fail("an empty name or one with a NUL");
    out.insert(out.end(), n.text.begin(), n.text.end());
    out.push_back(0);
    if (!numbers) continue;
    // 300 is written as AC 02 (hex): the low seven bits 2C with bit 7 set, then 300 >> 7 = 2.
    std::uint32_t v = n.number;
    while (v >= 0x80) {
      out.push_back(static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
      v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
  }
  out.push_back(0);
  return true;
}

bool CityRecordWriter::PlaceIndex(const std::vector<std::uint8_t>& index, const std::vector<std::uint8_t>& pages,
                                  std::vector<std::uint8_t>& part, std::size_t slot, EncodedCityRecord& out) {
  // The slot keeps the zeros written by the caller, so offset 0 and size 0 mean no index; the
  // pages are then left out too.
  if (index.empty()) return true;
  if (index.size() > 0xFFFF) return Fail("a street index beyond 65535 bytes");
  // The part is kept as a vector pointer and a position, since later appends can move its bytes.
  slots_.push_back({&part, slot, static_cast<std::uint32_t>(out.middle.size())});
  // Only the index block counts towards the size, not the sub-blocks behind it.
  WriteU16Le(part.data() + slot + 4, static_cast<std::uint16_t>(index.size()));
  out.middle.insert(out.middle.end(), index.begin(), index.end());
  out.middle.insert(out.middle.end(), pages.begin(), pages.end());
  return true;
}

bool CityRecordWriter::Encode(const CityRecordSpec& spec, EncodedCityRecord& out) {
  out = EncodedCityRecord();
  error_.clear();
  slots_.clear();
  if (spec.number == 0) return Fail("record number 0");
  std::vector<std::uint8_t>& m = out.main;
  m.push_back(static_cast<std::uint8_t>((spec.trailingNumbers ? 1 : 0) | (spec.flagBit1 ? 2 : 0) |
                                        (spec.partKeys ? 4 : 0)));
  if (spec.partKeys) {
    if (spec.keys.size() > 0xFFFF) return Fail("more than 65535 part keys");
    PutU16(m, spec.parentPart);
    PutU16(m, spec.parentRecord);
    PutU32(m, static_cast<std::uint32_t>(spec.x));
    PutU32(m, static_cast<std::uint32_t>(spec.y));
    PutU32(m, 0);
    PutU16(m, 0);
    PutRect(m, spec.rect);
    PutU16(m, static_cast<std::uint32_t>(spec.keys.size()));
    for (std::uint32_t k : spec.keys) PutU32(m, k);
    if (!PutNames(spec.names, spec.trailingNumbers, m) || !PlaceIndex(spec.streetIndex, {}, m, kKeysIndexAt, out)) {
      return false;
    }
  } else {
    if (spec.parts.empty() || spec.parts[0].kind != 2) return Fail("a record of parts needs part entry 0 of kind 2");
    if (spec.parts.size() > 0xFFFF || spec.partTable.size() > 0xFFFF) return Fail("more than 65535 parts");
    PutU16(m, static_cast<std::uint32_t>(spec.parts.size()));
    const std::size_t offsetsAt = m.size();
    // Room for the offsets, filled in as each entry starts. With two parts the table takes bytes 3
    // to 6, so entry 0 starts at 7 and its offset is stored as 6.
    m.resize(offsetsAt + 2 * spec.parts.size());
    // The part table first: entry 0's sized table holds its entries' ends.
    std::vector<std::uint8_t>& t = out.trailing;
    // The zeros in front make a position in t the same as its offset in the trailing part.
    t.assign(spec.partTable.empty() ? 0 : spec.partTableBase, 0);
    std::vector<std::uint32_t> ends;
    std::vector<std::size_t> tableSlots;
    for (const PartTableEntrySpec& e : spec.partTable) {
      if (e.streets.size() > kMaxStreets) return Fail("more than 255 streets in a part table entry");
      const std::size_t at = t.size();
      PutU16(t, e.cityRecord);
      PutU16(t, e.partNumber);
      PutU32(t, 0);
      PutU16(t, 0);
      tableSlots.push_back(at);
      if (!EncodePostcode(e.postcode, t)) return Fail("a postcode beyond 15 bytes");
      std::vector<ObjectReference> streets = e.streets;
      ObjectReferenceWriter references;
      std::vector<std::uint8_t> table;
      std::vector<std::uint32_t> indexes;
      if (!references.Fit(streets) || !references.Encode(streets, table, indexes)) return Fail(references.Error());
      t.insert(t.end(), table.begin(), table.end());
      out.streetIndexes.push_back(std::move(indexes));
      if (t.size() - spec.partTableBase > 0xFFFFFF) return Fail("a part table beyond 24-bit offsets");
      ends.push_back(static_cast<std::uint32_t>(t.size() - spec.partTableBase));
    }
    for (std::size_t i = 0; i < spec.parts.size(); ++i) {
      const CityPartSpec& p = spec.parts[i];
      if (p.kind > 3 || p.parentPart > 0x3FFF) return Fail("a part kind above 3 or a parent part above 16383");
      if (p.x == 0 && p.y == 0) return Fail("a part without a position");
      const std::size_t at = m.size();
      if (at - 1 > 0xFFFF) return Fail("a main part beyond 65535 bytes");
      WriteU16Le(m.data() + offsetsAt + 2 * i, static_cast<std::uint16_t>(at - 1));
      PutU16(m, static_cast<std::uint32_t>(p.kind | (p.parentPart << 2)));
      PutU16(m, p.parentRecord);
      PutU32(m, static_cast<std::uint32_t>(p.x));
      PutU32(m, static_cast<std::uint32_t>(p.y));
      PutU32(m, 0);
      PutU16(m, 0);
      if (p.kind == 2) {
        PutRect(m, p.rect);
        // Only entry 0 lists the table's ends; another part of kind 2 gets a count of 0 and no
        // base.
        const std::size_t n = i == 0 ? ends.size() : 0;
        PutU16(m, static_cast<std::uint32_t>(n));
        if (n > 0) {
          PutU32(m, spec.partTableBase);
          for (std::uint32_t end : ends) {
            for (int k = 0; k < 3; ++k) m.push_back(static_cast<std::uint8_t>(end >> (8 * k)));
          }
        }
      }
      if (!PutNames(p.names, spec.trailingNumbers, m)) return false;
      if (!PlaceIndex(p.streetIndex, p.streetIndexPages, m, at + kEntryIndexAt, out)) return false;
    }
    // In the middle part the table's indexes come after those of the parts; tableSlots remembers
    // where each table entry began.
    for (std::size_t i = 0; i < spec.partTable.size(); ++i) {
      if (!PlaceIndex(spec.partTable[i].streetIndex, spec.partTable[i].streetIndexPages, t, tableSlots[i] + kTableIndexAt, out)) return false;
    }
  }
  // Street index offsets count from the record's first byte: the middle part follows the main.
  for (const IndexSlot& s : slots_) {
    // With a main part of 200 bytes, an index 50 bytes into the middle part gets offset 250, also
    // when its slot lies in the trailing part.
    WriteU32Le(s.part->data() + s.slot, static_cast<std::uint32_t>(m.size()) + s.middleOffset);
  }
  return true;
}
