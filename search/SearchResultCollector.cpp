/*
 * Turns a typed city name or postcode into resolved place hits, a piece of work per Step. Start
 * pairs the open map files with their countries and makes a name search for each pair. Once these
 * have run one after another, their keys are divided into three classes, the third may be checked
 * by name, the classes are trimmed and joined, and the key of each remaining candidate is fetched.
 * candidates_ and current_ carry the position between steps, so an unfinished sub-task just makes
 * Step return and the next call resumes there.
 */
#include "search/SearchResultCollector.h"

#include <algorithm>

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "routing/DestinationRecord.h"
#include "search/names/NameEditDistance.h"

namespace {
// Flags of the country record: bit 1 turns the name check off, bit 4 keeps every candidate.
constexpr std::uint8_t kNoNameCheck = MapCountryTable::kFlagNoNameCheck;
constexpr std::uint8_t kKeepAll = 0x10;
// Trims: a third class beyond 350 goes when 100 second-class candidates exist, else keeps its
// places among the first 50; a second class beyond 400 keeps its places among the first 400.
constexpr std::size_t kThirdClassMax = 350;
constexpr std::size_t kSecondClassEnough = 100;
constexpr std::size_t kThirdClassKept = 50;
constexpr std::size_t kSecondClassMax = 400;
constexpr std::size_t kCityCandidatesMax = 400;

bool Holds(const std::vector<SearchHit>& list, const SearchHit& hit) {
  return std::find(list.begin(), list.end(), hit) != list.end();
}

// Keeps the entries up to the last whole place (part 0) among the first `below`.
void RetainUpToLastPlace(std::vector<SearchHit>& list, std::size_t below) {
  // With part numbers 0, 0, 3, 0, 7 and below 5, the last place is at index 3 and four entries
  // stay. Without a place in that range keep stays 0 and the list is emptied.
  std::size_t keep = 0;
  for (std::size_t i = 0; i < std::min(below, list.size()); ++i) {
    if (list[i].PartNumber() == 0) keep = i + 1;
  }
  list.resize(keep);
}

// The part number is left out: key 0x00020007 (record 7, part 2) counts as the same record as key
// 7, the whole place, if file and country agree.
bool SamePlaceRecord(const SearchHit& a, const SearchHit& b) {
  return a.RecordNumber() == b.RecordNumber() && a.mapFile == b.mapFile && a.countryCode == b.countryCode;
}
}  // namespace

SearchResultCollector::~SearchResultCollector() {
  nameTask_.reset();
  keyTask_.reset();
  tasks_.clear();
}

void SearchResultCollector::Start(const DestinationRecord& workDest, const DestinationRecord* searchDest, int mode,
                                  std::uint16_t* workTable, MapDataServer* server) {
  NavJob::Start(server);
  mode_ = mode;
  // Only the pointers of searchDest and workTable are kept, and CheckNames reads them in a later
  // step, so both must outlive the name check.
  searchDest_ = searchDest;
  workTable_ = workTable;
  text_ = mode == kCityName ? workDest.GetCity() : workDest.GetZip();
  tasks_.clear();
  candidates_.clear();
  secondClass_.clear();
  firstClass_.clear();
  resolved_.clear();
  distinctResolved_.clear();
  distinctMade_ = false;
  classesBuilt_ = false;
  current_ = 0;
  taskIndex_ = 0;

  // Pairs from the last file to the first; the tasks run in the reverse, ascending file order.
  std::vector<Pair> pairs;
  const MapFilesInfo* files = GetMapFiles();
  const std::uint32_t count = files != nullptr && files->IsUsable() ? files->GetEntries().GetCount() : 0;
  const std::int16_t code = workDest.countryCode;
  for (std::uint32_t row = count; row-- > 0;) {
    const MapFileEntry* file = files->GetEntries().GetAt(row);
    if (file == nullptr || !file->IsOpen() || file->GetCountryTable() == nullptr) continue;
    std::vector<std::int32_t> codes;
    // A code of -1 stands for no chosen country: every country of each file is searched.
    if (code != -1) {
      codes.push_back(code);
    } else {
      MapCountryTable::CollectCodes(file->GetCountryTable(), file->GetCountryTableSize(), codes);
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
      // Tested before the cast to eight bits, in which 256 would become 0 and name another
      // country.
      if (codes[i] < 0 || codes[i] > 255) continue;
      // Looks only at the codes before this one, so the first of several equal codes stays: 5, 9,
      // 5 gives two pairs.
      if (std::find(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(i), codes[i]) !=
          codes.begin() + static_cast<std::ptrdiff_t>(i)) {
        continue;
      }
      const auto mapCode = static_cast<std::uint8_t>(codes[i]);
      const std::uint8_t* entry =
          MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), mapCode);
      if (entry == nullptr) continue;
      Pair pair;
      pair.file = static_cast<int>(row);
      pair.entry = entry;
      pair.code = mapCode;
      pairs.push_back(std::move(pair));
    }
  }
  // Each search is told the number of all pairs, so the list must be complete before the first one
  // starts; hence two loops.
  const int divisor = static_cast<int>(pairs.size());
  for (std::size_t i = pairs.size(); i-- > 0;) {
    Pair& pair = pairs[i];
    pair.task = factory_.CreateNameSearch();
    pair.task->Start(text_.c_str(), mode_, pair.file, divisor, pair.entry, server);
    tasks_.push_back(std::move(pair));
  }
}

// The country entry of the first search decides for all files and countries.
bool SearchResultCollector::KeepsAll() const {
  return !tasks_.empty() && tasks_.front().entry != nullptr &&
         (tasks_.front().entry[MapCountryTable::kRecordFlagsAt] & kKeepAll) != 0;
}

void SearchResultCollector::Step() {
  switch (GetState()) {
    case kStarted:
      if (taskIndex_ >= tasks_.size()) {
        SetDone();
        return;
      }
      tasks_[taskIndex_].task->Step();
      if (tasks_[taskIndex_].task->IsDone() && ++taskIndex_ == tasks_.size()) {
        current_ = 0;
        SetStep2();
      }
      return;
    case kStep2:
      CheckNames();
      return;
    case kStep3:
      TrimAndMerge();
      return;
    case kStep4:
      NextCandidate();
      return;
    case kStep5:
      keyTask_->Step();
      if (!keyTask_->IsDone()) return;
      // File and key come from the fetch, the country from the candidate, which is still at
      // current_ because nothing changes the list between the two states.
      resolved_.emplace_back(keyTask_->GetKey(), keyTask_->GetFileIndex(), candidates_[current_].countryEntry,
                             candidates_[current_].countryCode);
      keyTask_.reset();
      if (++current_ >= candidates_.size()) {
        SetDone();
      } else {
        SetStep4();
      }
      return;
    default:
      return;
  }
}

void SearchResultCollector::CheckNames() {
  FillClasses();
  // The third class holds the approximate matches: they are checked against the typed place
  // name, unless there are too many or the country turns the check off. Postcodes are not names.
  const bool applies = mode_ == kCityName && !candidates_.empty() && candidates_.size() < kNameCheckBelow &&
                       candidates_.front().countryEntry != nullptr &&
                       (candidates_.front().countryEntry[MapCountryTable::kRecordFlagsAt] & kNoNameCheck) == 0;
  if (applies) {
    std::uint16_t* cells = workTable_;
    // A caller's table is used as it stands; only the collector's own gets its borders filled
    // here.
    if (cells == nullptr) {
      ownTable_.assign(static_cast<std::size_t>(kNameDistanceSize) * kNameDistanceSize, 0);
      FillNameDistanceBorders(ownTable_.data());
      cells = ownTable_.data();
    }
    const char* typed = searchDest_ != nullptr ? searchDest_->GetCity() : "";
    while (current_ < candidates_.size()) {
      const SearchHit& hit = candidates_[current_];
      if (nameTask_ == nullptr) {
        nameTask_ = factory_.CreateNameRead();
        nameTask_->Start(hit.key, hit.mapFile, hit.countryEntry, GetBoundServer());
      }
      nameTask_->Step();
      // nameTask_ and current_ stay as they are, so the next Step goes on with the same candidate.
      if (!nameTask_->IsDone()) return;
      unsigned distance = NameEditDistance(cells, typed, nameTask_->GetMainName());
      // The closest of the place's names counts, so a match on a secondary name is enough to keep
      // it.
      for (const std::string& other : nameTask_->GetOtherNames()) {
        distance = std::min(distance, NameEditDistance(cells, typed, other.c_str()));
      }
      nameTask_.reset();
      if (distance <= kNameCheckDistance) {
        ++current_;
      } else {
        // The next candidate moves into this position, so current_ must not advance.
        candidates_.erase(candidates_.begin() + static_cast<std::ptrdiff_t>(current_));
      }
    }
  }
  SetStep3();
}

void SearchResultCollector::TrimAndMerge() {
  if (!KeepsAll()) {
    if (candidates_.size() > kThirdClassMax) {
      // With 351 third-class hits, 100 second-class ones drop them all, while 99 leave those up to
      // the last place among the first 50.
      if (secondClass_.size() >= kSecondClassEnough) {
        candidates_.clear();
      } else {
        RetainUpToLastPlace(candidates_, kThirdClassKept);
      }
    }
    if (secondClass_.size() > kSecondClassMax) {
      // Brings whole places before parts, so the cut takes parts first: of 250 places and 200
      // parts the 250 places stay. The stable sort keeps the found order among equal part numbers.
      std::stable_sort(secondClass_.begin(), secondClass_.end(),
                       [](const SearchHit& a, const SearchHit& b) { return a.PartNumber() < b.PartNumber(); });
      RetainUpToLastPlace(secondClass_, kSecondClassMax);
    }
  }
  std::vector<SearchHit> merged;
  merged.reserve(firstClass_.size() + secondClass_.size() + candidates_.size());
  merged.insert(merged.end(), firstClass_.begin(), firstClass_.end());
  merged.insert(merged.end(), secondClass_.begin(), secondClass_.end());
  merged.insert(merged.end(), candidates_.begin(), candidates_.end());
  candidates_ = std::move(merged);
  // The best classes come first, so the cut falls on the weakest: 30, 300 and 120 hits make 450,
  // and the last 50 of the third class go. This limit holds even when the country keeps every
  // candidate.
  if (mode_ == kCityName && candidates_.size() > kCityCandidatesMax) candidates_.resize(kCityCandidatesMax);
  // NextCandidate reads candidates_[current_] without a check, so an empty list must end the job
  // here.
  if (candidates_.empty()) {
    SetDone();
    return;
  }
  current_ = 0;
  SetStep4();
}

void SearchResultCollector::NextCandidate() {
  // A place listed by several of its names is resolved once: the neighbours that repeat its
  // record go (the whole place, not its parts, which resolve on their own).
  if (!KeepsAll() && candidates_[current_].PartNumber() == 0) {
    // Only direct neighbours are compared; the same record further on, behind another one, stays
    // and is fetched again.
    while (current_ + 1 < candidates_.size() && SamePlaceRecord(candidates_[current_ + 1], candidates_[current_])) {
      candidates_.erase(candidates_.begin() + static_cast<std::ptrdiff_t>(current_) + 1);
    }
  }
  const SearchHit& hit = candidates_[current_];
  keyTask_ = factory_.CreateKeyFetch();
  keyTask_->Start(hit.key, hit.mapFile, hit.countryEntry, GetBoundServer());
  SetStep5();
}

// Sub-tasks still held are restarted before they are freed. The list of searches is empty
// afterwards, and only Start fills it again.
void SearchResultCollector::Restart() {
  if (keyTask_ != nullptr) keyTask_->Restart();
  for (Pair& pair : tasks_) pair.task->Restart();
  tasks_.clear();
  taskIndex_ = 0;
  if (nameTask_ != nullptr) nameTask_->Restart();
  nameTask_.reset();
  keyTask_.reset();
  SetStarted();
}

// The list is made from resolved_ at the first call and kept until the next Start, so hits
// resolved later would not join it: ask once the job is done. Sorting brings equal hits together,
// which unique needs.
std::vector<SearchHit> SearchResultCollector::GetDistinctResolvedHits() {
  if (!distinctMade_) {
    distinctResolved_ = resolved_;
    std::stable_sort(distinctResolved_.begin(), distinctResolved_.end());
    distinctResolved_.erase(std::unique(distinctResolved_.begin(), distinctResolved_.end()), distinctResolved_.end());
    distinctMade_ = true;
  }
  return distinctResolved_;
}

// Before the merge these are the third-class hits alone, after it the joined and trimmed classes.
std::vector<SearchHit> SearchResultCollector::GetCandidates() {
  FillClasses();
  return candidates_;
}

// Runs once per Start and passes over unfinished searches, whose keys then stay out, so the first
// call belongs after the last search has ended.
void SearchResultCollector::FillClasses() {
  if (classesBuilt_) return;
  classesBuilt_ = true;
  // Walks the searches backwards, so hits of the last file come first in each class: files 0, 1, 2
  // are searched in that order and gathered as 2, 1, 0.
  for (std::size_t t = tasks_.size(); t-- > 0;) {
    const Pair& pair = tasks_[t];
    if (!pair.task->IsDone()) continue;
    const std::vector<std::uint32_t>& keys = pair.task->GetKeys();
    const auto first = static_cast<std::size_t>(std::max(0, pair.task->GetFirstClassCount()));
    // An end position, not a size of its own: with first 2, two 5 and eight keys, indexes 0 and 1
    // are first class, 2 to 4 second and 5 to 7 third.
    const auto two = static_cast<std::size_t>(std::max(0, pair.task->GetTwoClassCount()));
    for (std::size_t n = 0; n < keys.size(); ++n) {
      const SearchHit hit(keys[n], pair.file, pair.entry, pair.code);
      if (n < first) {
        if (!Holds(firstClass_, hit)) firstClass_.push_back(hit);
      } else if (n < two) {
        // A key that a search repeats stays in its best class only, as better classes come earlier
        // in the key list.
        if (!Holds(firstClass_, hit) && !Holds(secondClass_, hit)) secondClass_.push_back(hit);
      } else if (!Holds(firstClass_, hit) && !Holds(secondClass_, hit) && !Holds(candidates_, hit)) {
        candidates_.push_back(hit);
      }
    }
  }
}
