/*
 * Turns matched postcode entries into destination records. A match has one of two forms: a single
 * leaf gives one record with its own postcode and position, and the other form gives one record
 * for each distinct postcode of the place that begins with the matched text. Both go through the
 * place's part table and store the numbers of the matching entries, which narrow the later street
 * search.
 */
#include "search/PostcodeLevel.h"

#include <algorithm>
#include <set>

#include "search/CityRecord.h"
#include "search/MultiMapLevelRoot.h"

int PostcodeLevel::BuildRoot() { return StartLevelRoot(std::make_unique<PostcodeLevelRoot>()); }

void PostcodeLevel::BuildRecords(std::vector<std::unique_ptr<PlaceItemReads>>& items, DestinationList& out) {
  for (auto& item : items) {
    // A place whose record was not found or not read gives no item.
    if (item->fetch.GetRecord() == nullptr) continue;
    const CityRecord record(item->fetch.GetRecord(), item->fetch.GetRecordSize());
    const std::string main = TitleCased(item->names.GetMainName());
    const LeafEntry& leaf = item->match.hit.entry;
    if (leaf.single) {
      // One postcode of the place, with its own position.
      DestinationRecord* r = NewRecord(item->match);
      r->SetZip(item->match.text.c_str());
      r->SetCity(main.c_str());
      r->SetCityName(main.c_str());
      SetPosition(*r, leaf.x, leaf.y);
      r->cityClusterId = leaf.cityRecord;
      r->cityAdminNumber = leaf.part;
      // The place's part table entries of that postcode, so that the street level searches them
      // only (the single form names the place, not its entries).
      const PartTable table(record, item->fetch.GetTrailing(), item->fetch.GetTrailingSize());
      for (std::uint32_t e = 0; e < table.GetCount(); ++e) {
        const PartTableEntry entry = table.GetEntry(e);
        char postcode[PartTableEntry::kPostcodeCapacity] = {};
        if (entry.IsValid() && entry.GetPostcode(postcode) && item->match.text == postcode) {
          // Entry index in the high half, place record in the low half: entry 3 of place 0x0120
          // becomes 0x00030120.
          r->sguNumbers.Add((e << 16) | leaf.cityRecord);
        }
      }
      out.Add(r);
      continue;
    }
    // Every postcode of the part table that begins with the matched text, once, in table order.
    struct Group {
      std::string postcode;
      IdList ids;
      std::set<std::uint32_t> parts;
    };
    std::vector<Group> groups;
    const PartTable table(record, item->fetch.GetTrailing(), item->fetch.GetTrailingSize());
    // Both counts bound the walk: entries past the shorter of the two are ignored.
    const std::uint32_t entries = std::min<std::uint32_t>(table.GetCount(), item->names.GetCount());
    for (std::uint32_t e = 0; e < entries; ++e) {
      const PartTableEntry entry = table.GetEntry(e);
      char postcode[PartTableEntry::kPostcodeCapacity] = {};
      // Searching backwards from position 0 can match only at the start, so rfind serves as a
      // prefix test.
      if (!entry.IsValid() || !entry.GetPostcode(postcode) || std::string(postcode).rfind(item->match.text, 0) != 0) {
        continue;
      }
      auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.postcode == postcode; });
      if (group == groups.end()) {
        // For the text 80 and the entries 80331, 80333, 80331 this makes two groups, the first
        // holding entries 0 and 2.
        groups.emplace_back();
        groups.back().postcode = postcode;
        group = groups.end() - 1;
      }
      group->ids.Add((e << 16) | item->record);
      group->parts.insert(entry.GetPartNumber());
    }
    for (const Group& g : groups) {
      DestinationRecord* r = NewRecord(item->match);
      r->SetZip(g.postcode.c_str());
      r->SetOrder1(TitleCased(item->names.GetTopAreaName()).c_str());
      r->SetCityName(main.c_str());
      r->SetCity(main.c_str());
      SetPartPosition(*r, record, 0);
      // Only a postcode confined to one part takes that part's position and name; with several
      // parts, or part 0, the position set above stays.
      const std::uint32_t part = g.parts.size() == 1 ? *g.parts.begin() : 0;
      if (part != 0) {
        SetPartPosition(*r, record, part);
        const std::string name = TitleCased(record.GetPartEntry(part).GetNameList().First());
        if (!name.empty() && name != main) {
          r->SetCitySuburbName(name.c_str());
          r->SetCity((main + "/" + name).c_str());
        }
      }
      r->sguNumbers = g.ids;
      r->cityClusterId = static_cast<std::uint16_t>(item->record);
      r->cityAdminNumber = 0;
      out.Add(r);
    }
  }
}
