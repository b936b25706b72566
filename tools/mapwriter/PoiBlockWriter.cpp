/*
 * Lays out POI records behind a head and four tables, and packs phone numbers into nibbles. Build
 * sorts the POIs into category order, sizes and fills the tables, then appends one record per POI
 * and notes its offset. Optional fields carry no tags of their own, so the flags byte and the
 * order of writing together define a record. Object reference tables go after the last record, and
 * the offsets to them are patched in once their places are known.
 */
#include "tools/mapwriter/PoiBlockWriter.h"

#include <algorithm>

#include "engine/map/MapBytes.h"
#include "engine/map/PoiRecordReader.h"
#include "tools/mapwriter/ObjectReferenceWriter.h"

// Each character becomes its position in kCharacters, 0 to 14, which leaves 15 free as the end
// mark. "12" gives the nibbles 1, 2, 15 and so the bytes 0x21 and 0x0F, the spare high nibble
// being 0. An unknown character returns false before anything is added to out.
bool PackPhoneNumber(const std::string& number, std::vector<std::uint8_t>& out) {
  static const std::string kCharacters = "0123456789()+- ";
  std::vector<std::uint8_t> nibbles;
  for (char c : number) {
    const std::size_t at = kCharacters.find(c);
    if (at == std::string::npos) return false;
    nibbles.push_back(static_cast<std::uint8_t>(at));
  }
  nibbles.push_back(15);
  for (std::size_t i = 0; i < nibbles.size(); i += 2) {
    const std::uint8_t high = i + 1 < nibbles.size() ? nibbles[i + 1] : 0;
    out.push_back(static_cast<std::uint8_t>(nibbles[i] | (high << 4)));
  }
  return true;
}

// When this returns false, out may be partly filled and bounds may already have changed.
bool PoiBlockWriter::Build(std::vector<std::uint8_t>& out, IntRect& bounds) {
  out.clear();
  error_.clear();
  // Record and link counts are single bytes in the head. The category count needs no check, as
  // there cannot be more categories than records.
  if (pois_.size() > 255) return Fail("more than 255 records");
  if (links_.size() > 255) return Fail("more than 255 links");
  std::vector<std::uint16_t> categories;
  for (const PoiSpec& p : pois_) {
    if (std::find(categories.begin(), categories.end(), p.category) == categories.end()) categories.push_back(p.category);
  }
  std::vector<const PoiSpec*> order;
  // Keeps the order of adding within a category, but a record's index can differ from the POI's
  // place in pois_.
  for (std::uint16_t c : categories) {
    for (const PoiSpec& p : pois_) {
      if (p.category == c) order.push_back(&p);
    }
  }
  const std::size_t records = order.size();
  // After the head come 2 bytes per record for its offset, 3 per category, 3 per link and 4 per
  // city; the records start behind them.
  const std::size_t linksAt = PoiBlock::kHeadSize + 2 * records + 3 * categories.size();
  const std::size_t citiesAt = linksAt + 3 * links_.size();
  out.assign(citiesAt + 4 * cities_.size(), 0);
  WriteI32Le(out.data(), originX_);
  WriteI32Le(out.data() + 4, originY_);
  WriteU16Le(out.data() + 8, step_);
  out[10] = static_cast<std::uint8_t>(links_.size());
  out[11] = countryCode_;
  for (std::size_t i = 0; i < links_.size(); ++i) {
    // Link id 0x12345678 is stored as the bytes 56 34 12; the record's linkLow has to supply the
    // 0x78.
    const std::uint32_t high = links_[i] >> 8;
    for (int k = 0; k < 3; ++k) out[linksAt + 3 * i + k] = static_cast<std::uint8_t>(high >> (8 * k));
  }
  for (std::size_t i = 0; i < cities_.size(); ++i) {
    WriteU16Le(out.data() + citiesAt + 4 * i, cities_[i].cityRecord);
    WriteU16Le(out.data() + citiesAt + 4 * i + 2, cities_[i].partNumber);
  }
  out[12] = static_cast<std::uint8_t>(categories.size());
  out[13] = static_cast<std::uint8_t>(records);
  for (std::size_t i = 0; i < categories.size(); ++i) {
    std::uint8_t* entry = out.data() + PoiBlock::kHeadSize + 2 * records + 3 * i;
    WriteU16Le(entry, categories[i]);
    entry[2] = static_cast<std::uint8_t>(std::count_if(pois_.begin(), pois_.end(),
                                                       [&](const PoiSpec& p) { return p.category == categories[i]; }));
  }
  bounds = IntRect();
  bool first = true;
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> referenceFixups;  // offset slot, table
  for (std::size_t i = 0; i < records; ++i) {
    const PoiSpec& p = *order[i];
    // 255 in the city byte announces a text of the POI's own, so as a plain index it would promise
    // a text that is not written.
    if (!p.extraText && p.cityIndex == PoiRecordReader::kExtraTextMarker) {
      return Fail("city index 255 without the POI's own city text");
    }
    const std::int64_t sx = (static_cast<std::int64_t>(p.x) - originX_) / step_;
    const std::int64_t sy = (static_cast<std::int64_t>(p.y) - originY_) / step_;
    // The remainder test also catches small negative offsets: with step 4 an offset of -2 divides
    // to 0 and passes the range test, but leaves a remainder. POIs with an object id are exempt,
    // since their x and y are not stored.
    if (!p.objectId && (sx < 0 || sy < 0 || sx > 0xFFFF || sy > 0xFFFF || (p.x - originX_) % step_ != 0 ||
                        (p.y - originY_) % step_ != 0)) {
      return Fail("a POI outside the block's coordinate range or grid");
    }
    // Only POIs with a position count for the extent. The first one replaces the default
    // rectangle, so that rectangle does not take part in the union; with object POIs alone it is
    // returned as it is.
    if (!p.objectId) {
      if (first) bounds = IntRect(p.x, p.y, p.x, p.y);
      bounds.Union(IntRect(p.x, p.y, p.x, p.y));
      first = false;
    }
    // Checked before the size is cut to 16 bits for the record's offset.
    if (out.size() > 0xFFFF) return Fail("a POI block beyond 65535 bytes");
    WriteU16Le(out.data() + PoiBlock::kHeadSize + 2 * i, static_cast<std::uint16_t>(out.size()));
    // The house number form fills bits 2 and 3 as its enum value, 0 to 3, so reordering
    // HouseNumber changes the format.
    std::uint8_t flags = static_cast<std::uint8_t>((p.hidden || p.objectId ? PoiRecordReader::kFlagHidden : 0) |
                                                   (p.phone.empty() ? 0 : PoiRecordReader::kFlagPhone) |
                                                   (static_cast<int>(p.houseForm) << 2) |
                                                   (p.hasStreetCity ? PoiRecordReader::kFlagStreetCity : 0) |
                                                   (p.value ? PoiRecordReader::kFlagValue : 0) |
                                                   (p.references.empty() ? 0 : PoiRecordReader::kFlagObjectReference));
    out.push_back(flags);
    out.push_back(p.extraText ? PoiRecordReader::kExtraTextMarker : p.cityIndex);
    // The same 4 bytes hold either the object id or x and y as two u16 values.
    const std::size_t at = out.size();
    out.resize(at + 4);
    if (p.objectId) {
      WriteU32Le(out.data() + at, *p.objectId);
    } else {
      WriteU16Le(out.data() + at, static_cast<std::uint16_t>(sx));
      WriteU16Le(out.data() + at + 2, static_cast<std::uint16_t>(sy));
    }
    // A record has either these two link bytes or the street and city texts further down, chosen
    // by the street and city flag.
    if (!p.hasStreetCity) {
      out.push_back(p.linkIndex);
      out.push_back(p.linkLow);
    }
    auto text = [&out](const std::string& t) {
      out.insert(out.end(), t.begin(), t.end());
      out.push_back(0);
    };
    text(p.name);
    switch (p.houseForm) {
      case PoiSpec::HouseNumber::kU8:
        out.push_back(static_cast<std::uint8_t>(p.houseValue));
        break;
      case PoiSpec::HouseNumber::kU16:
        out.push_back(static_cast<std::uint8_t>(p.houseValue));
        out.push_back(static_cast<std::uint8_t>(p.houseValue >> 8));
        break;
      case PoiSpec::HouseNumber::kText:
        text(p.houseText);
        break;
      default:
        break;
    }
    if (!p.phone.empty() && !PackPhoneNumber(p.phone, out)) return Fail("a phone number with a character it cannot hold");
    if (p.hasStreetCity) {
      text(p.street);
      text(p.city);
    }
    if (p.extraText) text(*p.extraText);
    if (p.value) {
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(*p.value >> (8 * k)));
    }
    if (!p.references.empty()) {
      ObjectReferenceWriter writer;
      std::vector<std::uint8_t> table;
      std::vector<std::uint32_t> indexes;
      if (!writer.Encode(p.references, table, indexes)) return Fail(writer.Error());
      // Remembers the slot as an index, because out may reallocate while it grows. The three zero
      // bytes hold the place of the offset.
      referenceFixups.emplace_back(out.size(), std::move(table));
      out.push_back(0);
      out.push_back(0);
      out.push_back(0);
    }
  }
  // The reference tables follow the records.
  for (const auto& [slot, table] : referenceFixups) {
    const std::size_t offset = out.size();
    if (offset > 0xFFFFFF) return Fail("a reference table beyond 24-bit offsets");
    out[slot] = static_cast<std::uint8_t>(offset);
    out[slot + 1] = static_cast<std::uint8_t>(offset >> 8);
    out[slot + 2] = static_cast<std::uint8_t>(offset >> 16);
    out.insert(out.end(), table.begin(), table.end());
  }
  if (out.size() > 0xFFFF) return Fail("a POI block beyond 65535 bytes");  // record offsets are u16
  return true;
}
