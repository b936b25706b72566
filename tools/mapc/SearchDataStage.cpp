/*
 * Turns the search areas and places into city records and builds the indexes that lead to them.
 * Run writes the area records first, then one record per place, and meanwhile gathers city names
 * and postcodes by country. A place with a part table is encoded once ahead of writing, because
 * its street indexes need codes that only the encoding gives. The country indexes come last, when
 * all places have been added. The first failure ends the run with a message in error.
 */
#include "tools/mapc/SearchDataStage.h"

#include <map>
#include <vector>

#include "search/names/NameNormalizer.h"
#include "tools/mapwriter/NameIndexWriter.h"

namespace {

std::string IndexKey(const std::string& name, std::uint8_t country) {
  return MakeNameIndexKey(name.c_str(), country).CStr();
}

struct BuiltIndex {
  std::vector<std::uint8_t> block;
  std::vector<std::uint8_t> pages;
};

// With no names added it succeeds and leaves out empty, so callers can attach or pass on the
// result without a special case. The size is added to bytes only when the build succeeds.
bool Build(NameIndexWriter& w, BuiltIndex& out, std::string& error, std::uint64_t& bytes) {
  if (w.NameCount() == 0) return true;
  if (!w.Build(out.block, out.pages)) {
    error = w.Error();
    return false;
  }
  bytes += out.block.size() + out.pages.size();
  return true;
}

// A part's parent is looked for in its own record, except for kind 2, which gets parent record 0.
// For places, Run later replaces the parent of part 0.
CityPartSpec PartSpec(const SearchPart& p, std::uint16_t record) {
  CityPartSpec spec;
  spec.kind = p.kind;
  spec.parentPart = p.parent;
  spec.parentRecord = p.kind == 2 ? 0 : record;
  spec.x = p.point.x;
  spec.y = p.point.y;
  if (!p.name.empty()) spec.names.push_back({p.name, 0});
  return spec;
}

}  // namespace

std::vector<NameIndexEntry> PostcodeLeaf(const std::vector<NameIndexEntry>& singles) {
  // Room left in a node area for the key's own character records and the list records of longer
  // keys below it.
  constexpr std::size_t kLeafBytes = NameIndexWriter::kMaxNodeArea - 128;
  constexpr std::size_t kSingleBytes = 13, kPlaceBytes = 4;
  if (singles.size() * kSingleBytes <= kLeafBytes) return singles;
  std::vector<NameIndexEntry> places;
  for (const NameIndexEntry& s : singles) {
    // Counts the entry about to be added, so the list stops before it would pass the limit.
    if ((places.size() + 1) * kPlaceBytes > kLeafBytes) break;
    // The position is dropped here; only the part and the record number remain.
    places.push_back({.number = s.part, .value = s.cityRecord});
  }
  return places;
}

// Groups the links with a union-find whose elements are positions in links, not link indexes. With
// links of nodes 1-2, 5-6 and 2-3, the third meets the first at node 2 and joins its group, so the
// result is the first and second links.
std::vector<std::uint32_t> StreetStretchStarts(const std::vector<RoadLink>& roadLinks, const std::vector<std::uint32_t>& links) {
  std::vector<std::uint32_t> stretch(links.size());
  for (std::size_t i = 0; i < links.size(); ++i) stretch[i] = static_cast<std::uint32_t>(i);
  const auto root = [&](std::uint32_t i) {
    while (stretch[i] != i) i = stretch[i] = stretch[stretch[i]];
    return i;
  };
  // One link per node is enough: every later link at that node is joined to it, and so to the
  // others there.
  std::map<std::uint32_t, std::uint32_t> atNode;  // a node and the first link met there
  for (std::size_t i = 0; i < links.size(); ++i) {
    for (const std::uint32_t node : {roadLinks[links[i]].firstNode, roadLinks[links[i]].lastNode}) {
      const auto [it, added] = atNode.emplace(node, static_cast<std::uint32_t>(i));
      if (!added) stretch[root(static_cast<std::uint32_t>(i))] = root(it->second);
    }
  }
  std::vector<std::uint32_t> starts;
  std::vector<bool> seen(links.size(), false);
  for (std::size_t i = 0; i < links.size(); ++i) {
    const std::uint32_t r = root(static_cast<std::uint32_t>(i));
    if (seen[r]) continue;
    seen[r] = true;
    // Takes the first link of the group in list order, which need not be its root. This keeps the
    // street's central link at the front.
    starts.push_back(links[i]);
  }
  return starts;
}

bool SearchDataStage::Run(MapCompilation& c, std::string& error) {
  c.Report("writing search data");
  MapFileWriter& w = c.writer;
  const std::vector<std::uint32_t> linkIds = FullLinkIds(c.roadBlocks, c.links.size());
  for (const SearchAreaRecord& r : c.places.areaRecords) {
    CityRecordSpec spec;
    spec.number = r.record;
    for (const SearchPart& p : r.areas) spec.parts.push_back(PartSpec(p, r.record));
    // An area record needs at least one part. Its rectangle is just the point of part 0, while a
    // place brings a rectangle of its own.
    spec.parts[0].rect = IntRect(spec.parts[0].x, spec.parts[0].y, spec.parts[0].x, spec.parts[0].y);
    if (!w.AddCityRecord(r.country, spec)) {
      error = w.Error();
      return false;
    }
  }
  struct CountryIndexes {
    NameIndexWriter cities{NameIndexWriter::kCities};
    std::map<std::string, std::vector<NameIndexEntry>> postcodes;
  };
  // An entry is made when the first place of a country turns up, so a country without places gets
  // no indexes from this stage.
  std::map<std::uint8_t, CountryIndexes> countries;
  for (const SearchPlace& place : c.places.places) {
    CountryIndexes& indexes = countries[place.country];
    CityRecordSpec spec;
    spec.number = place.record;
    for (std::size_t i = 0; i < place.parts.size(); ++i) {
      const SearchPart& p = place.parts[i];
      spec.parts.push_back(PartSpec(p, place.record));
      const std::string key = IndexKey(p.name, place.country);
      // The index entry leads to the part by its position in the place and the place's record
      // number. A name that gives an empty key is left out of the index, but its part stays in the
      // record.
      if (!key.empty() && !indexes.cities.Add(key, {.number = static_cast<std::uint32_t>(i), .value = place.record})) {
        error = "place " + p.name + ": " + indexes.cities.Error();
        return false;
      }
    }
    // Part 0 stands for the place itself, so its parent comes from the place and overrides what
    // PartSpec set.
    spec.parts[0].parentRecord = place.parentRecord;
    spec.parts[0].parentPart = place.parentPart;
    spec.parts[0].rect = place.rect;
    // Holds the sum of the positions and their count until the division below: entries at x 100
    // and 200 give 150.
    std::map<std::string, std::pair<MapPoint, int>> postcodes;  // mean position of the entries
    for (const SearchPartTableEntry& e : place.partTable) {
      PartTableEntrySpec entry;
      entry.cityRecord = place.record;
      entry.partNumber = e.part;
      entry.postcode = e.postcode;
      for (const SearchStreet& s : e.streets) {
        ObjectReference ref;
        for (std::uint32_t l : StreetStretchStarts(c.links, s.links)) ref.elements.push_back(linkIds[l]);
        entry.streets.push_back(std::move(ref));
      }
      spec.partTable.push_back(std::move(entry));
      if (!e.postcode.empty()) {
        auto& [sum, count] = postcodes[e.postcode];
        sum.x += e.point.x;
        sum.y += e.point.y;
        ++count;
      }
    }
    // A place adds one entry per postcode, however many of its table entries share it. The count
    // is at least 1 here, since a postcode enters the map together with its first position.
    for (const auto& [postcode, at] : postcodes) {
      NameIndexEntry entry{.single = true,
                           .x = at.first.x / at.second,
                           .y = at.first.y / at.second,
                           .cityRecord = place.record,
                           .part = 0};
      indexes.postcodes[postcode].push_back(entry);
    }
    if (!place.partTable.empty()) {
      // The street codes are the reference table's order, known once the record is encoded.
      CityRecordWriter encoder;
      EncodedCityRecord encoded;
      // This encoding serves only to learn the codes; the record written later also carries the
      // indexes built from them.
      if (!encoder.Encode(spec, encoded)) {
        error = "place " + place.parts[0].name + ": " + encoder.Error();
        return false;
      }
      NameIndexWriter streets(NameIndexWriter::kStreets);
      streets.SetNodeAreaLimit(kStreetIndexPage);
      for (std::size_t e = 0; e < place.partTable.size(); ++e) {
        // Every street with a key goes into this entry's own index, and up to the 12-bit limit
        // into the index of the whole place as well.
        NameIndexWriter entryStreets(NameIndexWriter::kPartStreets);
        entryStreets.SetNodeAreaLimit(kStreetIndexPage);
        for (std::size_t s = 0; s < place.partTable[e].streets.size(); ++s) {
          const SearchStreet& street = place.partTable[e].streets[s];
          // The positions e and s fit both sides because spec.partTable was filled in the order of
          // place.partTable, with one reference per street.
          const std::uint32_t code = encoded.streetIndexes[e][s];
          const std::string key = IndexKey(street.name, place.country);
          // Such a street can't be found by name, though its reference stays in the part table.
          if (key.empty()) continue;
          // The street index keeps the entry number in 12 bits; an entry beyond is found through
          // its own index only.
          if ((e <= 0xFFF && !streets.Add(key, {.number = static_cast<std::uint32_t>(e),
                                                .type = static_cast<std::uint8_t>(code),
                                                .value = street.key})) ||
              !entryStreets.Add(key, {.number = code, .value = street.key})) {
            error = "street " + street.name + ": " + streets.Error() + entryStreets.Error();
            return false;
          }
        }
        BuiltIndex built;
        if (!Build(entryStreets, built, error, c.summary.indexBytes)) {
          error = "place " + place.parts[0].name + ", street index of entry " + std::to_string(e) + ": " + error;
          return false;
        }
        spec.partTable[e].streetIndex = std::move(built.block);
        spec.partTable[e].streetIndexPages = std::move(built.pages);
      }
      // Built after the loop, since streets gathers keys from all the entries.
      BuiltIndex built;
      if (!Build(streets, built, error, c.summary.indexBytes)) {
        error = "place " + place.parts[0].name + ", street index: " + error;
        return false;
      }
      spec.parts[0].streetIndex = std::move(built.block);
      spec.parts[0].streetIndexPages = std::move(built.pages);
    }
    // The indexes must be in spec by now. A place without a part table comes straight here.
    if (!w.AddCityRecord(place.country, spec)) {
      error = w.Error();
      return false;
    }
    // Counts references, so a street listed in two entries counts twice.
    for (const PartTableEntrySpec& e : spec.partTable) c.summary.streets += e.streets.size();
  }
  c.summary.places = c.places.places.size();
  for (const StoredRecord& r : w.Records()) c.summary.recordBytes += r.total;
  for (auto& [country, indexes] : countries) {
    NameIndexWriter postcodeIndex(NameIndexWriter::kPostcodes);
    for (const auto& [postcode, entries] : indexes.postcodes) {
      // The form is chosen per postcode from all the country's places that have it, which is why
      // the entries were gathered first. Postcodes serve as keys unchanged, while names go through
      // IndexKey.
      for (const NameIndexEntry& entry : PostcodeLeaf(entries)) {
        if (!postcodeIndex.Add(postcode, entry)) {
          error = "postcode " + postcode + ": " + postcodeIndex.Error();
          return false;
        }
      }
    }
    BuiltIndex cities, postcodes;
    if (!Build(indexes.cities, cities, error, c.summary.indexBytes)) {
      error = "place index of country " + std::to_string(country) + ": " + error;
      return false;
    }
    if (!Build(postcodeIndex, postcodes, error, c.summary.indexBytes)) {
      error = "postcode index of country " + std::to_string(country) + ": " + error;
      return false;
    }
    // Both indexes are handed over together; a country whose places have no postcodes passes an
    // empty postcode block and pages.
    if (!w.SetCountryIndexes(country, cities.block, cities.pages, postcodes.block, postcodes.pages)) {
      error = w.Error();
      return false;
    }
  }
  return true;
}
