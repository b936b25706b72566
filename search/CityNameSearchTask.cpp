/*
 * Runs one name search in two stages: a block read of the index header, then a search of the index
 * pages that collects hits. Start picks the index by mode, Step drives both stages and may pass
 * from the first to the second in one call, and TakeMatches turns the hits into keys and, for mode
 * 2, postcode matches. The results are there once the job is done; Restart clears them.
 */
#include "search/CityNameSearchTask.h"

#include "engine/map/MapBytes.h"
#include "engine/map/MapCountryTable.h"

void CityNameSearchTask::Start(const char* text, int mode, int fileIndex, int divisor,
                               const std::uint8_t* countryEntry, MapDataServer* server) {
  Restart();
  NavJob::Start(server);
  // Only the pointer is kept, and the page search gets it later from Step, so the caller's text
  // must stay in place at least until then.
  text_ = text;
  mode_ = mode;
  fileIndex_ = fileIndex;
  countryEntry_ = countryEntry;
  const int pairs = divisor & 0xFF;
  // A divisor of 3 gives each pair 66 matches; a low byte of 0 counts as one pair and gives 200.
  limit_ = mode == 0 ? kCityMatchBudget / (pairs > 0 ? pairs : 1) : kZipMatchLimit;
  // An empty text would list the whole index.
  if (countryEntry == nullptr || fileIndex < 0 || text == nullptr || *text == 0) {
    header_.Start(BlockKey(), server);  // no index: finishes with no data
    return;
  }
  const std::uint32_t at = mode == 0 ? MapCountryTable::kPlaceNameIndexAt : MapCountryTable::kPostcodeIndexAt;
  header_.Start(BlockKey(static_cast<std::uint32_t>(fileIndex), ReadU32Le(countryEntry + at),
                         ReadU16Le(countryEntry + at + 4)),
                server);
}

void CityNameSearchTask::Step() {
  if (IsStarted()) {
    header_.Step();
    if (!header_.IsDone()) return;
    if (header_.GetData() == nullptr) {
      SetDone();
      return;
    }
    // Place names tolerate spelling differences; postcodes are taken as typed.
    const bool zip = mode_ != 0;
    pages_.Start(text_, limit_, header_.GetData(), header_.GetSize(), header_.GetKey(), zip, !zip, &LeafEntrySize,
                 GetBoundServer(), mode_ == 2);
    SetStep2();
  }
  if (IsStep2()) {
    pages_.Step();
    if (!pages_.IsDone()) return;
    TakeMatches();
    SetDone();
  }
}

void CityNameSearchTask::TakeMatches() {
  const HitBuffer& hits = pages_.GetHits();
  const int kind = mode_ == 0 ? 0 : 2;
  firstClass_ = static_cast<int>(pages_.GetFirstMatchCount());
  twoClass_ = static_cast<int>(pages_.GetPassOneCount());
  const std::vector<std::string>& names = pages_.GetNames();
  std::vector<LeafEntry> entries;
  for (int i = 0; i < hits.GetCount(); ++i) {
    // A hit whose leaf can't be read adds no key, and a leaf with several entries adds several, so
    // positions in keys_ need not equal hit numbers.
    if (!hits.ReadLeaf(kind, i, entries)) continue;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      keys_.push_back(entries[e].Key(kind));
      if (mode_ != 2) continue;
      PostcodeMatch match;
      // Of three entries under one postcode, the first two get kMore and the last doesn't.
      match.flags = static_cast<std::uint8_t>((entries[e].single ? PostcodeMatch::kPosition : 0) |
                                              (e + 1 < entries.size() ? PostcodeMatch::kMore : 0));
      match.x = entries[e].x;
      match.y = entries[e].y;
      match.cityRecord = entries[e].cityRecord;
      if (static_cast<std::size_t>(i) < names.size()) match.text = names[static_cast<std::size_t>(i)];
      postcodes_.push_back(std::move(match));
    }
  }
}

const char* CityNameSearchTask::GetMatchText(int i) const {
  const std::vector<std::string>& names = pages_.GetNames();
  const auto at = static_cast<std::size_t>(i & 0xFF);
  return at < names.size() ? names[at].c_str() : "";
}

void CityNameSearchTask::Restart() {
  header_.Restart();
  pages_.Restart();
  keys_.clear();
  postcodes_.clear();
  firstClass_ = 0;
  twoClass_ = 0;
  SetStarted();
}
