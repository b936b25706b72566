/*
 * Builds the destination records shown for place matches. PageSource lists what can be shown, and
 * BuildRecords turns each item whose record was read into one DestinationRecord: BuildPlace for a
 * place or one of its parts, BuildKeys for a record that only names parts by key. Both decode the
 * raw bytes through CityRecord and PartTable, put the names in title case and collect postcodes
 * before handing the record over to the list.
 */
#include "search/CityLevel.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "search/CityRecord.h"
#include "search/MultiMapLevelRoot.h"

namespace {

// Countries whose place parts are shown without the place's name.
bool PartsStandAlone(int countryCode) { return countryCode == 10 || countryCode == 100 || countryCode == 102; }

}  // namespace

int CityLevel::BuildRoot() { return StartLevelRoot(std::make_unique<CityLevelRoot>()); }

std::vector<const SearchMatch*> CityLevel::PageSource(const std::vector<SearchMatch>& matches) {
  std::vector<const SearchMatch*> all = PlaceLevel::PageSource(matches);
  // Pointers to the elements themselves are kept, so the parts list must not change while the page
  // is in use.
  for (const SearchMatch& m : GetWorkSpace().parts) all.push_back(&m);
  return all;
}

void CityLevel::BuildRecords(std::vector<std::unique_ptr<PlaceItemReads>>& items, DestinationList& out) {
  for (auto& item : items) {
    // A place record the index does not find gives no item.
    if (item->fetch.GetRecord() == nullptr) continue;
    if (item->keys) {
      BuildKeys(*item, out);
    } else {
      BuildPlace(*item, out);
    }
  }
}

void CityLevel::BuildPlace(PlaceItemReads& item, DestinationList& out) {
  const CityRecord record(item.fetch.GetRecord(), item.fetch.GetRecordSize());
  const PartTable table(record, item.fetch.GetTrailing(), item.fetch.GetTrailingSize());
  const std::uint32_t p = item.match.hit.entry.number;

  // The postcodes of the part and of the parts below it (all of the place's for the place).
  std::set<std::uint32_t> parts = {p};
  for (std::uint32_t i = 1; p != 0 && i < record.GetPartCount(); ++i) {
    if (record.GetPartEntry(i).GetParentPart() == p) parts.insert(i);
  }
  std::vector<std::string> postcodes;
  std::unique_ptr<DestinationRecord> r(NewRecord(item.match));
  // Bounded by the smaller count, so GetEntry is not asked beyond the table when the names count
  // is higher.
  const std::uint32_t entries = std::min<std::uint32_t>(table.GetCount(), item.names.GetCount());
  for (std::uint32_t e = 0; e < entries; ++e) {
    const PartTableEntry entry = table.GetEntry(e);
    if (!entry.IsValid() || (p != 0 && parts.count(entry.GetPartNumber()) == 0)) continue;
    char postcode[PartTableEntry::kPostcodeCapacity] = {};
    if (entry.GetPostcode(postcode) && postcode[0] != 0) postcodes.emplace_back(postcode);
    // The entry number goes above the 16 bits of the record number: entry 3 of record 0x12 gives
    // 0x00030012. It is added even when the entry has no postcode.
    r->sguNumbers.Add((e << 16) | item.record);
  }
  SetPartPosition(*r, record, p);

  const std::string main = TitleCased(item.names.GetMainName());
  r->SetCityName(main.c_str());
  const std::string typed = GetText();
  // The typed text begins a name (upper case, separators as blanks, as typed).
  auto begins = [&](const char* name) {
    // The pair tells whether the name starts with the typed text and whether it holds it anywhere:
    // for BERG, Bergen gives true and true, Heidelberg false and true. A null name folds to an
    // empty string.
    std::string folded;
    for (const char* c = name; c != nullptr && *c != 0; ++c) folded.push_back(static_cast<char>(MapChar(static_cast<std::uint8_t>(*c))));
    return std::pair{folded.rfind(typed, 0) == 0, folded.find(typed) != std::string::npos};
  };
  if (p != 0) {
    const NameList names = record.GetPartEntry(p).GetNameList();
    const std::string part = TitleCased(names.First());
    r->SetCitySuburbName(part.c_str());
    const char* exonym = nullptr;
    if (!begins(names.First()).first) {
      for (const char* n = names.Next(names.First()); n != nullptr && exonym == nullptr; n = names.Next(n)) {
        if (begins(n).second) exonym = n;
      }
    }
    const bool alone = PartsStandAlone(item.match.countryCode) || main == part;
    // Main name A and part B show as A/B, or as B when the part stands alone or both names are
    // equal. An exonym C goes in front: C (A/B).
    std::string shown = alone ? part : main + "/" + part;
    if (exonym != nullptr) {
      const std::string other = TitleCased(exonym);
      r->SetCityExonymName(other.c_str());
      shown = other + " (" + shown + ")";
    }
    r->SetCity(shown.c_str());
  } else {
    const char* exonym = nullptr;
    if (!begins(item.names.GetMainName()).first) {
      // n must stay a reference: exonym points into the string and is read after the loop, where a
      // copy would be gone.
      for (const std::string& n : item.names.GetOtherNames()) {
        if (exonym == nullptr && begins(n.c_str()).second) exonym = n.c_str();
      }
    }
    if (exonym != nullptr) {
      const std::string other = TitleCased(exonym);
      r->SetCityExonymName(other.c_str());
      r->SetCity((other + " (" + main + ")").c_str());
    } else {
      r->SetCity(main.c_str());
    }
  }
  r->SetOrder1(TitleCased(item.names.GetTopAreaName()).c_str());
  r->cityClusterId = static_cast<std::uint16_t>(item.record);
  r->cityAdminNumber = static_cast<std::uint16_t>(p);
  r->SetZip(MergePostcodes(postcodes).c_str());
  out.Add(r.release());
}

void CityLevel::BuildKeys(PlaceItemReads& item, DestinationList& out) {
  const CityRecord record(item.fetch.GetRecord(), item.fetch.GetRecordSize());
  std::unique_ptr<DestinationRecord> r(NewRecord(item.match));
  const std::string name = TitleCased(record.GetNameList().First());
  r->SetCity(name.c_str());
  r->SetCitySuburbName(name.c_str());
  // A zero in either coordinate counts as no position, and the middle of the record's rectangle is
  // used instead.
  if (record.GetX() != 0 && record.GetY() != 0) {
    SetPosition(*r, record.GetX(), record.GetY());
  } else {
    const IntRect rect = record.GetRect();
    // Summed in 64 bits, as two 32-bit edges may overflow: 2000000000 and 1000000000 add up to
    // more than an int32 holds, though their middle, 1500000000, fits.
    SetPosition(*r, static_cast<std::int32_t>((static_cast<std::int64_t>(rect.left) + rect.right) / 2),
                static_cast<std::int32_t>((static_cast<std::int64_t>(rect.top) + rect.bottom) / 2));
  }
  r->cityClusterId = static_cast<std::uint16_t>(item.record);
  r->cityAdminNumber = 0;
  std::set<std::uint32_t> places;
  for (std::uint32_t i = 0; i < record.GetPartCount(); ++i) {
    r->sguNumbers.Add(record.GetPartKey(i));
    // The low half of a key is its place's record number, so the set's size tells below whether
    // the keys all lie in one place.
    places.insert(record.GetPartKey(i) & 0xFFFF);
  }
  // The postcodes of the part table entries the keys name (in the first place named).
  std::vector<std::string> postcodes;
  if (item.keyedFetch.GetRecord() != nullptr) {
    const CityRecord keyed(item.keyedFetch.GetRecord(), item.keyedFetch.GetRecordSize());
    const PartTable table(keyed, item.keyedFetch.GetTrailing(), item.keyedFetch.GetTrailingSize());
    for (std::uint32_t i = 0; i < record.GetPartCount(); ++i) {
      const std::uint32_t key = record.GetPartKey(i);
      // Only the record numbered keyedRecord has been fetched, so keys into other places add no
      // postcode. The high half of a key is the entry number in that place's part table.
      if ((key & 0xFFFF) != item.keyedRecord) continue;
      char postcode[PartTableEntry::kPostcodeCapacity] = {};
      const PartTableEntry entry = table.GetEntry(key >> 16);
      if (entry.IsValid() && entry.GetPostcode(postcode) && postcode[0] != 0 &&
          std::find(postcodes.begin(), postcodes.end(), postcode) == postcodes.end()) {
        postcodes.emplace_back(postcode);
      }
    }
  }
  r->SetOrder1(TitleCased(item.keyedNames.GetTopAreaName()).c_str());
  // The place's name goes in front only when the keys agree on one place: 0x00010012 and
  // 0x00030012 do, while 0x00010012 and 0x00010013 do not. Otherwise the bare name set above
  // stays, and only the first postcode found is shown.
  if (places.size() == 1 && !PartsStandAlone(item.match.countryCode) && item.keyedNames.GetMainName() != nullptr) {
    const std::string main = TitleCased(item.keyedNames.GetMainName());
    r->SetCityName(main.c_str());
    r->SetCity((main + "/" + name).c_str());
    r->SetZip(MergePostcodes(postcodes).c_str());
  } else if (!postcodes.empty()) {
    r->SetZip(postcodes.front().c_str());
  }
  out.Add(r.release());
}
