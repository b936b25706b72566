/*
 * Runs a staged search from typed destination to ranked route points. The collector resolves the
 * ZIP or city to places; each place's record is then fetched and its area searched, looping
 * between states 3 and 5 while all hits gather in hits_. State 6 sorts and trims them, completes
 * one address after another and appends a RoutePoint for each usable hit to the caller's list.
 * Finish sorts, cuts and title-cases that list. workDest_ carries the normalized city for
 * searching, upperDest_ the upper-cased texts for scoring.
 */
#include "search/PlaceSearchJob.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/RoutePoint.h"
#include "foundation/TextFunctions.h"
#include "search/AreaCityTask.h"
#include "search/CityRecord.h"
#include "search/NearbySearchJob.h"
#include "search/PhoneNumberFormat.h"
#include "search/names/NameEditDistance.h"
#include "search/names/NameNormalizer.h"

namespace {

// Adds in 64 bits and clamps, so a place at the largest distance stays last: INT_MAX + 10 gives
// INT_MAX, not a negative score that would sort first.
int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

int Distance(std::uint16_t* table, const char* pattern, const char* text) {
  // The unsigned distance is capped before the cast, since a value above INT_MAX would turn
  // negative and count as a perfect match.
  return static_cast<int>(std::min<unsigned>(NameEditDistance(table, pattern, text), INT_MAX));
}

std::string Upper(const char* text) {
  char buffer[DestinationRecord::kTextSize] = {};
  // Copies at most size - 1 bytes into the zeroed buffer, so longer text is cut but stays
  // terminated; null becomes an empty string.
  std::strncpy(buffer, text != nullptr ? text : "", sizeof buffer - 1);
  UpperCaseExpandSharpS(buffer, sizeof buffer);
  return buffer;
}

// The last spelling of the whole name (folded to base letters).
std::string Normalized(int country, const char* text) {
  NavStringArray variants;
  NormalizeStreetName(country, text, variants);
  // Without any variant the text is used as typed.
  if (variants.GetSize() == 0) return text;
  return variants.GetAt(variants.GetSize() - 1).CStr();
}

}  // namespace

PlaceSearchJob::PlaceSearchJob(CityCandidateTasks* tasks, std::uint16_t* workTable)
    : tasks_(tasks), workTable_(workTable) {
  if (workTable_ == nullptr) {
    ownTable_.assign(kNameDistanceSize * kNameDistanceSize, 0);
    FillNameDistanceBorders(ownTable_.data());
    workTable_ = ownTable_.data();
  }
}

PlaceSearchJob::~PlaceSearchJob() = default;

void PlaceSearchJob::Start(const DestinationRecord& destination, MapDataServer* server,
                           std::vector<RoutePoint*>* results) {
  Restart();
  NavJob::Start(server);
  results_ = results;
  workDest_ = destination;
  upperDest_ = destination;
  upperDest_.SetCity(Upper(destination.GetCity()).c_str());
  upperDest_.SetName(Upper(destination.GetName()).c_str());
  upperDest_.SetZip(Upper(destination.GetZip()).c_str());
  recordFetch_ = std::make_unique<RecordFetchJob>();
  poiBlocks_.clear();
  hits_.clear();
  cities_.clear();
  cityNames_.clear();
  cityGiven_ = zipFound_ = cityKnown_ = false;
  progress_ = 0;
  collector_.reset();
  areaSearch_.reset();
  addresses_.Clear();
  // A place given by its id: its record, in the file of the destination's slot.
  if (destination.cityClusterId != 0) {
    const std::uint8_t* country = FindFileCountry(server, destination.slot, static_cast<std::uint8_t>(destination.countryCode));
    // The lookup above narrows the code to 8 bits, so -1 would be looked up as 255. A negative
    // code is therefore rejected even when an entry was found.
    if (country == nullptr || destination.countryCode < 0) {
      SetDone();
      return;
    }
    cityKnown_ = true;
    if (*destination.GetCity() != 0) workDest_.SetCity(Normalized(destination.countryCode, destination.GetCity()).c_str());
    // Packs the place key with the record number in the low half and the part number above it:
    // record 5, part 2 gives 0x20005.
    const std::uint32_t key = destination.cityClusterId | (static_cast<std::uint32_t>(destination.cityAdminNumber) << 16);
    cityHit_ = SearchHit(key, static_cast<int>(destination.slot), country, static_cast<std::uint8_t>(destination.countryCode));
    cities_.assign(1, cityHit_);
    cityIndex_ = 0;
    FetchCity();
    return;
  }
  const bool zip = *destination.GetZip() != 0;
  cityGiven_ = *destination.GetCity() != 0;
  if (cityGiven_) workDest_.SetCity(Normalized(destination.countryCode, destination.GetCity()).c_str());
  // A place can only be resolved from a ZIP or a city, and the collector cannot be built without
  // tasks_, so the job ends here with no results.
  if ((!zip && !cityGiven_) || tasks_ == nullptr) {
    SetDone();
    return;
  }
  collector_ = std::make_unique<SearchResultCollector>(*tasks_);
  if (zip) {
    collector_->Start(workDest_, &upperDest_, SearchResultCollector::kZip, workTable_, server);
    SetStarted();
  } else {
    collector_->Start(workDest_, &upperDest_, SearchResultCollector::kCityName, workTable_, server);
    SetStep2();
  }
}

void PlaceSearchJob::Restart() {
  if (areaSearch_) areaSearch_->Restart();
  addresses_.Restart();
  if (collector_) collector_->Restart();
  if (recordFetch_) recordFetch_->Restart();
  SetStarted();
}

// Starts reading the record of cityHit_, which the caller must have set. State 3 waits for it.
void PlaceSearchJob::FetchCity() {
  recordFetch_->Start(cityHit_.RecordNumber(), static_cast<std::uint32_t>(cityHit_.mapFile), cityHit_.countryEntry,
                      GetBoundServer());
  SetStep3();
}

void PlaceSearchJob::Step() {
  if (IsStarted()) {
    if (!collector_) return;
    collector_->Step();
    if (!collector_->IsDone()) return;
    zipFound_ = !collector_->GetResolvedHits().empty();
    // A ZIP that resolves to no place falls back to the typed city. The new collector is stepped
    // in state 2; one that already succeeded is done and passes straight through.
    if (!zipFound_ && cityGiven_) {
      collector_ = std::make_unique<SearchResultCollector>(*tasks_);
      collector_->Start(workDest_, &upperDest_, SearchResultCollector::kCityName, workTable_, GetBoundServer());
    }
    SetStep2();
  }
  if (IsStep2()) {
    if (collector_ && !collector_->IsDone()) {
      collector_->Step();
      if (!collector_->IsDone()) return;
    }
    cities_ = collector_ ? collector_->GetDistinctResolvedHits() : std::vector<SearchHit>();
    if (cities_.empty()) {
      Finish();
      return;
    }
    cityIndex_ = 0;
    cityHit_ = cities_[0];
    progress_ = 10;
    FetchCity();
  }
  // Runs on through the states until a subtask has to wait, so one call may finish several places
  // or hits. After state 5 the job is in state 3 for another place, in state 6 for the addresses,
  // or done.
  while (!IsDone()) {
    if (IsStep3()) {
      recordFetch_->Step();
      if (!recordFetch_->IsDone()) return;
      StartAreaSearch();
    }
    if (IsStep4()) {
      areaSearch_->Step();
      if (!areaSearch_->IsDone()) return;
      SetStep5();
    }
    if (IsStep5()) {
      NextCityOrHits();
      if (IsStep3()) continue;
    }
    if (IsStep6()) {
      const PoiHitAddresses::Result step = addresses_.Step();
      if (step == PoiHitAddresses::kWorking) return;
      if (step == PoiHitAddresses::kFinished) {
        Finish();
        return;
      }
      MakeResult();
      addresses_.Next();
      if (addresses_.Index() >= hits_.size()) {
        // Duplicates go while the new results are still in hit order, so of two equal ones the one
        // from the better-sorted hit survives.
        if (results_ != nullptr) RemoveDuplicateResults(*results_);
        progress_ = 100;
      }
      continue;
    }
    return;
  }
}

// Takes names and rectangle from the fetched record and starts the POI search with them. A missing
// or invalid record goes straight to state 5, which skips this place and leaves the others to be
// searched.
void PlaceSearchJob::StartAreaSearch() {
  cityNames_.clear();
  const CityRecord record(recordFetch_->GetRecord(), recordFetch_->GetRecordSize());
  if (recordFetch_->GetRecord() == nullptr || !record.IsValid()) {
    SetStep5();
    return;
  }
  areaSearch_ = std::make_unique<PlacePoiSearchJob>();
  areaSearch_->SetWorkTable(workTable_);
  IntRect rect;
  NameList names;
  if (record.ReadFlags().partKeys) {
    names = record.GetNameList();
    rect = record.GetRect();
  } else {
    const CityPartEntry part = record.GetPartEntry(cityHit_.PartNumber());
    names = part.GetNameList();
    // Only a part of kind 2 supplies its own rectangle; the other kinds are searched in the
    // rectangle of part 0.
    rect = part.GetKind() == 2 ? part.GetRect() : record.GetPartEntry(0).GetRect();
    areaSearch_->SetPlaceById(cityKnown_);
  }
  for (const char* n = names.First(); n != nullptr; n = names.Next(n)) cityNames_.emplace_back(n);
  areaSearch_->Start(rect, &poiBlocks_, &cityNames_, cityHit_, &workDest_, &upperDest_, GetBoundServer(), &hits_);
  SetStep4();
}

void PlaceSearchJob::NextCityOrHits() {
  // The limit is tested between places, so one place may carry hits_ beyond kMaxCollected. A place
  // given by id has no collector and is the only one searched.
  if (collector_ && cityIndex_ + 1 < cities_.size() && hits_.size() < kMaxCollected) {
    ++cityIndex_;
    // With 4 places progress goes 25, 50, 75. With 20 the second place would give 5, and the
    // maximum holds it at the 10 already shown.
    progress_ = std::max(progress_, static_cast<int>(100 * cityIndex_ / cities_.size()));
    cityHit_ = cities_[cityIndex_];
    FetchCity();
    return;
  }
  collector_.reset();
  if (hits_.empty()) {
    Finish();
    return;
  }
  std::stable_sort(hits_.begin(), hits_.end(), PlaceCandidate::Compare);
  TrimHits(hits_);
  addresses_.Start(&hits_, &poiBlocks_, GetBoundServer());
  SetStep6();
}

void PlaceSearchJob::TrimHits(std::vector<PlaceCandidate>& hits) {
  // Going backwards keeps the remaining indices valid after an erase, so i is still the position
  // in the sorted list. Index 200 passes the first test and 201 fails it; a score of 550 passes
  // the second and 551 fails it. Class 0 hits are exempt from both and fall only to the final
  // resize.
  for (std::size_t i = hits.size(); i-- > 0;) {
    if ((i > kTrimFrom || hits[i].score > kScoreCut) && hits[i].cityClass != 0) hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (hits.size() > kMaxHits) hits.resize(kMaxHits);
}

void PlaceSearchJob::MakeResult() {
  if (results_ == nullptr) return;
  const PoiRecordReader& reader = addresses_.Job().GetReader();
  if (reader.GetFlags() & PoiRecordReader::kFlagHidden || reader.name[0] == 0) return;
  const PlaceCandidate& hit = hits_[addresses_.Index()];
  // The point passes to the results list, whose entries are owned through raw pointers: the
  // functions that shorten the list delete what they remove.
  auto* point = new RoutePoint;
  FillPoiRoutePoint(addresses_.Job(), *point);
  char phone[kPhoneTextSize];
  FormatPhoneNumber(upperDest_.countryCode, reader.phone, phone);
  point->SetInfo1(phone);
  point->SetInfo2(reader.phone);
  // A place without names keeps its sentinel distance: the sum saturates instead of wrapping.
  point->rank = SaturatingAdd(ScoreResult(workTable_, upperDest_, PlaceScore(hit), *point), hit.score);
  results_->push_back(point);
}

int PlaceSearchJob::PlaceScore(const PlaceCandidate& hit) { return SaturatingAdd(hit.nameDistance, hit.cityClass); }

// The place part is the smallest of the hit's place score and the distances to the result's city,
// map city and suburb. The name can only raise it: place score 120, city distance 0 with the same
// first letter and name distance 60 give 60.
int PlaceSearchJob::ScoreResult(std::uint16_t* table, const DestinationRecord& upperDest, int score,
                                const RoutePoint& r) {
  const char* c = upperDest.GetCity();
  int s = std::min(score, Distance(table, c, r.GetCity()));
  // The 10 points for a different first letter are added before the map city and suburb are
  // compared, so a close match there still replaces the sum.
  if (c[0] != r.GetCity()[0]) s = SaturatingAdd(s, 10);
  if (r.GetMapCityText()[0] != 0) s = std::min(s, Distance(table, c, r.GetMapCityText()));
  if (r.GetSuburb()[0] != 0) s = std::min(s, Distance(table, c, r.GetSuburb()));
  s = std::max(s, Distance(table, upperDest.GetName(), r.GetName() != nullptr ? r.GetName() : ""));
  const char* z = upperDest.GetZip();
  // A ZIP mismatch adds 10000, which lifts the rank far above kScoreCut, so CutResults removes the
  // result. A typed ZIP longer than the result's is not compared.
  if (std::strlen(z) <= std::strlen(r.GetZip()) && Distance(table, z, r.GetZip()) > 200) s = SaturatingAdd(s, 10000);
  return s;
}

void PlaceSearchJob::RemoveDuplicateResults(std::vector<RoutePoint*>& results) {
  auto same = [](const RoutePoint* a, const RoutePoint* b) {
    const char* an = a->GetName() != nullptr ? a->GetName() : "";
    const char* bn = b->GetName() != nullptr ? b->GetName() : "";
    return std::strcmp(a->GetCity(), b->GetCity()) == 0 && std::strcmp(a->GetStreet(), b->GetStreet()) == 0 &&
           std::strcmp(an, bn) == 0 && a->latitude == b->latitude && a->longitude == b->longitude;
  };
  // Stops before index 0, which has nothing earlier to compare with; an empty list ends at once.
  // Positions must be exactly equal.
  for (std::size_t i = results.size(); i-- > 1;) {
    for (std::size_t j = 0; j < i; ++j) {
      if (same(results[j], results[i])) {
        delete results[i];
        results.erase(results.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }
}

// Relies on the sort order: ranks 100, 540, 600, 700 keep two entries. If no rank is below
// kScoreCut, keep stays 0 and the whole list is deleted.
void PlaceSearchJob::CutResults(std::vector<RoutePoint*>& results) {
  std::size_t keep = 0;
  for (std::size_t i = results.size(); i-- > 0;) {
    if (results[i]->rank < kScoreCut) {
      keep = i + 1;
      break;
    }
  }
  for (std::size_t i = keep; i < results.size(); ++i) delete results[i];
  results.resize(keep);
}

void PlaceSearchJob::Finish() {
  hits_.clear();
  if (results_ != nullptr) {
    std::stable_sort(results_->begin(), results_->end(),
                     [](const RoutePoint* a, const RoutePoint* b) { return RoutePoint::CompareForSort(a, b) < 0; });
    CutResults(*results_);
    // Title case comes after the cut, so only the remaining results are converted.
    for (RoutePoint* p : *results_) p->TitleCaseTexts();
  }
  SetDone();
}
