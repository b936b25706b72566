/*
 * Packs object references into a byte table whose links share a list of block values, and trims
 * references to that table's limits. Each link splits into its low byte, stored in place, and the
 * upper 24 bits, stored once and named by index. Encode refuses input that exceeds a limit, while
 * Fit drops later links beforehand by replaying the same layout, so references that Fit accepted
 * can go to Encode unchanged and in the same order.
 */
#include "tools/mapwriter/ObjectReferenceWriter.h"

#include <algorithm>

bool ObjectReferenceWriter::Encode(const std::vector<ObjectReference>& references, std::vector<std::uint8_t>& table,
                                   std::vector<std::uint32_t>& indexes) {
  table.clear();
  indexes.assign(references.size(), 0);
  error_.clear();
  std::vector<std::uint32_t> values;
  // Answers the index of the link's upper 24 bits and appends them when new: 0x00012345 has value
  // 0x000123 and low byte 0x45.
  auto valueIndex = [&values](std::uint32_t elementRef) {
    const std::uint32_t value = elementRef >> 8;
    const auto it = std::find(values.begin(), values.end(), value);
    if (it != values.end()) return static_cast<std::uint32_t>(it - values.begin());
    values.push_back(value);
    return static_cast<std::uint32_t>(values.size() - 1);
  };
  // Registers every value up front in order of first use, so that the later calls only look up and
  // the list is complete before it is written.
  for (const ObjectReference& r : references) {
    for (std::uint32_t e : r.elements) valueIndex(e);
  }
  if (values.size() > 255) {
    error_ = "more than 255 block values";
    return false;
  }
  std::vector<std::size_t> shorts, longs;
  for (std::size_t i = 0; i < references.size(); ++i) {
    const ObjectReference& r = references[i];
    // The short form has no room for attributes, and its value index shares a byte with the flag
    // in bit 4, which limits the index to 0-15.
    const bool isShort = r.elements.size() == 1 && r.attributeA == 0 && r.attributeB == 0 &&
                         valueIndex(r.elements[0]) < 16;
    (isShort ? shorts : longs).push_back(i);
  }
  if (shorts.size() > 255 || longs.size() > 255) {
    error_ = "more than 255 references of a size";
    return false;
  }
  // The three counts let the start of each section be computed: with one short, one long and two
  // values, the values start at 3, the short at 9, the long at 11 and the chains at 16.
  table.push_back(static_cast<std::uint8_t>(shorts.size()));
  table.push_back(static_cast<std::uint8_t>(longs.size()));
  table.push_back(static_cast<std::uint8_t>(values.size()));
  for (std::uint32_t v : values) {
    table.push_back(static_cast<std::uint8_t>(v));
    table.push_back(static_cast<std::uint8_t>(v >> 8));
    table.push_back(static_cast<std::uint8_t>(v >> 16));
  }
  std::uint32_t index = 0;
  // Indexes run through the shorts and then on through the longs, so they can differ from the
  // order of the input; indexes[i] maps back to it.
  for (std::size_t i : shorts) {
    const ObjectReference& r = references[i];
    table.push_back(static_cast<std::uint8_t>(r.elements[0]));
    table.push_back(static_cast<std::uint8_t>(valueIndex(r.elements[0]) | (r.flag ? 0x10 : 0)));
    indexes[i] = index++;
  }
  std::vector<std::uint8_t> continuation;
  for (std::size_t i : longs) {
    const ObjectReference& r = references[i];
    // Attribute A takes bits 0-1, B bits 2-5 and the flag bit 6: A = 2, B = 5 with the flag gives
    // 0x56.
    std::uint8_t head = static_cast<std::uint8_t>((r.attributeA & 3) | ((r.attributeB & 15) << 2) | (r.flag ? 0x40 : 0));
    std::uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0;
    if (!r.elements.empty()) {
      b1 = static_cast<std::uint8_t>(r.elements[0]);
      b2 = static_cast<std::uint8_t>(valueIndex(r.elements[0]));
    }
    if (r.elements.size() == 2) {
      b3 = static_cast<std::uint8_t>(r.elements[1]);
      b4 = static_cast<std::uint8_t>(valueIndex(r.elements[1]));
    } else {
      head |= 0x80;  // no second element, or a chain of the rest
      if (r.elements.size() > 2) {
        // The chain's start must fit the seven bits above the marker in bit 0. Only the start is
        // limited; the links themselves may run past offset 127. By now table already holds bytes,
        // also when this fails.
        if (continuation.size() > 127) {
          error_ = "a chain beyond offset 127";
          return false;
        }
        // A first chain of three links gives 1 and leaves 4 bytes behind, so the next chain gives
        // 4 << 1 | 1 = 9. Without a chain b3 stays 0.
        b3 = static_cast<std::uint8_t>((continuation.size() << 1) | 1);
        for (std::size_t k = 1; k < r.elements.size(); ++k) {
          const std::uint32_t vi = valueIndex(r.elements[k]);
          if (vi > 127) {
            error_ = "a chain value index above 127";
            return false;
          }
          continuation.push_back(static_cast<std::uint8_t>(r.elements[k]));
          // Bit 7 says that another link follows, which leaves seven bits for the value index.
          continuation.push_back(static_cast<std::uint8_t>(vi | (k + 1 < r.elements.size() ? 0x80 : 0)));
        }
      }
    }
    for (std::uint8_t b : {head, b1, b2, b3, b4}) table.push_back(b);
    indexes[i] = index++;
  }
  table.insert(table.end(), continuation.begin(), continuation.end());
  return true;
}

// Shortens the link lists in place and keeps each first link. When the first links alone need too
// many values nothing has changed yet, but a failure at the final count leaves the lists already
// trimmed.
bool ObjectReferenceWriter::Fit(std::vector<ObjectReference>& references) {
  error_.clear();
  // Every first link's block value is kept; further links may add block values while the table's
  // 255 have room for them besides those.
  std::vector<std::uint32_t> firsts;
  for (const ObjectReference& r : references) {
    if (!r.elements.empty() && std::find(firsts.begin(), firsts.end(), r.elements[0] >> 8) == firsts.end()) {
      firsts.push_back(r.elements[0] >> 8);
    }
  }
  if (firsts.size() > 255) {
    error_ = "more than 255 block values";
    return false;
  }
  std::size_t extras = 0;
  // Replays Encode's layout: block values in order of first use over the kept links, and chains
  // appended in the order of the long references.
  std::vector<std::uint32_t> values;
  auto indexOf = [&values](std::uint32_t elementRef) -> std::size_t {
    return static_cast<std::size_t>(std::find(values.begin(), values.end(), elementRef >> 8) - values.begin());
  };
  std::size_t chainBytes = 0;
  std::size_t shorts = 0;
  std::size_t longs = 0;
  for (ObjectReference& r : references) {
    if (r.elements.empty()) {
      ++longs;
      continue;
    }
    std::vector<std::uint32_t> kept{r.elements[0]};
    if (indexOf(r.elements[0]) == values.size()) values.push_back(r.elements[0] >> 8);
    // A reference with more than two links whose chain would start beyond offset 127 falls back to
    // its first link alone.
    const bool chained = r.elements.size() > 2 && chainBytes <= 127;
    for (std::size_t k = 1; k < r.elements.size() && (r.elements.size() <= 2 || chained); ++k) {
      const std::uint32_t value = r.elements[k] >> 8;
      const std::size_t vi = indexOf(r.elements[k]);
      const bool isNew = vi == values.size();
      const bool isExtra = isNew && std::find(firsts.begin(), firsts.end(), value) == firsts.end();
      // A value that some first link uses has its place reserved and is not counted as extra. With
      // 250 such values, five others are admitted and links to a sixth are dropped.
      if ((isExtra && firsts.size() + extras >= 255) || (chained && vi > 127)) continue;
      if (isNew) values.push_back(value);
      if (isExtra) ++extras;
      kept.push_back(r.elements[k]);
    }
    // Judged on the kept links, because dropping some can turn a long reference into a short one,
    // just as Encode will then see it.
    const bool isShort = kept.size() == 1 && r.attributeA == 0 && r.attributeB == 0 && indexOf(kept[0]) < 16;
    // Two kept links fit the long entry itself; only three or more add chain bytes, two for each
    // link after the first.
    if (kept.size() > 2) chainBytes += 2 * (kept.size() - 1);
    (isShort ? shorts : longs) += 1;
    r.elements = std::move(kept);
  }
  if (shorts > 255 || longs > 255) {
    error_ = "more than 255 references of a size";
    return false;
  }
  return true;
}
