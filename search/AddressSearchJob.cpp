/*
 * Turns a typed address into scored route points, in resumable steps. Start prepares three
 * spellings and picks the entry state: the candidate search, a city known by its id, or straight
 * to the end when nothing can be searched. Step lets collector_ find the places, then runs one
 * street or city job per candidate, with candidate_ as the cursor into resolved_ and candidates_.
 * The score methods put the points into the caller's vector, a lower rank being better, and Finish
 * sorts, thins and cuts that vector.
 */
#include "search/AddressSearchJob.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/RoutePoint.h"
#include "engine/map/MapFileEntry.h"
#include "engine/mapserver/MapDataServer.h"
#include "foundation/TextFunctions.h"
#include "search/AreaCityTask.h"
#include "search/names/CountryNameRules.h"
#include "search/names/NameEditDistance.h"
#include "search/names/NameNormalizer.h"

namespace {

std::string Upper(const char* text) {
  char buffer[DestinationRecord::kTextSize] = {};
  std::strncpy(buffer, text != nullptr ? text : "", sizeof buffer - 1);
  UpperCaseExpandSharpS(buffer, sizeof buffer);
  return buffer;
}

// The last spelling of the whole name.
std::string Normalized(int country, const char* text) {
  NavStringArray variants;
  NormalizeStreetName(country, text, variants);
  if (variants.GetSize() == 0) return text;
  return variants.GetAt(variants.GetSize() - 1).CStr();
}

// Saturates at INT_MAX, so a Distance already clamped to that value plus a penalty of 10 stays the
// worst score instead of wrapping to a negative one that would look best.
int Add(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

bool StartsWith(const char* text, const std::string& prefix) { return std::strncmp(text, prefix.c_str(), prefix.size()) == 0; }

}  // namespace

AddressSearchJob::AddressSearchJob(CityCandidateTasks* tasks, std::uint16_t* workTable)
    : tasks_(tasks), table_(workTable) {
  if (table_ == nullptr) {
    ownTable_.assign(kNameDistanceSize * kNameDistanceSize, 0);
    FillNameDistanceBorders(ownTable_.data());
    table_ = ownTable_.data();
  }
}

AddressSearchJob::~AddressSearchJob() {
  streetJob_.reset();
  cityJob_.reset();
  collector_.reset();
}

int AddressSearchJob::Distance(const char* pattern, const char* text) const {
  return static_cast<int>(std::min<unsigned>(NameEditDistance(table_, pattern, text), INT_MAX));
}

// Keeps workDest_ as the normalized spelling to search for, upperDest_ as the typed one in
// capitals for scoring, and countryDest_ with a second street spelling for scoring. Points already
// in results are not cleared but sorted and cut along with the new ones.
void AddressSearchJob::Start(const DestinationRecord& destination, MapDataServer* server,
                             std::vector<RoutePoint*>* results) {
  Restart();
  NavJob::Start(server);
  results_ = results;
  workDest_ = destination;
  upperDest_ = destination;
  candidate_ = 0;
  progress_ = 10;
  budget_ = -1;
  streetGiven_ = cityGiven_ = zipFound_ = zipPoints_ = zipOnly_ = finishing_ = streetMissed_ = idListMode_ = false;
  creep_ = 0;
  resolved_.clear();
  candidates_.clear();
  collector_.reset();
  cityJob_.reset();
  streetJob_.reset();
  houseNumber_ = destination.GetHouseNumber();
  upperDest_.SetCity(Upper(destination.GetCity()).c_str());
  upperDest_.SetStreet(Upper(destination.GetStreet()).c_str());
  upperDest_.SetSideStreet(Upper(destination.GetSideStreet()).c_str());
  upperDest_.SetZip(Upper(destination.GetZip()).c_str());
  countryDest_ = upperDest_;
  std::string street = countryDest_.GetStreet();
  NormalizeForCountry(street, destination.countryCode);
  countryDest_.SetStreet(street.c_str());
  std::string side = workDest_.GetSideStreet();
  NormalizeForCountry(side, destination.countryCode);
  workDest_.SetSideStreet(side.c_str());
  const int country = destination.countryCode;
  const bool street0 = *upperDest_.GetStreet() != 0;
  // A known city needs no place search. The id list counts only together with a street; without
  // one the ordinary search below takes over.
  if (destination.cityClusterId != 0) {
    idListMode_ = destination.sguNumbers.GetSize() != 0;
    if (street0) {
      workDest_.SetStreet(Normalized(country, workDest_.GetStreet()).c_str());
      streetGiven_ = true;
      if (*upperDest_.GetCity() != 0) {
        workDest_.SetCity(Normalized(country, workDest_.GetCity()).c_str());
        cityGiven_ = true;
      }
      SetStep5();
      return;
    }
    idListMode_ = false;
  }
  const std::string zip = upperDest_.GetZip();
  zipOnly_ = !zip.empty() && !street0;
  // The closing state is the default; a postcode search or a typed city below moves the job back
  // to the started one.
  SetStep4();
  // A postcode of up to two characters is searched only when the city has fewer than two: "10"
  // with "GRAZ" goes by the city name, "10" with no city by postcode.
  if (tasks_ != nullptr && (zip.size() > 2 || (!zip.empty() && std::strlen(upperDest_.GetCity()) < 2))) {
    collector_ = std::make_unique<SearchResultCollector>(*tasks_);
    SetStarted();
    workDest_.SetZip(zip.c_str());
    collector_->Start(workDest_, &upperDest_, SearchResultCollector::kZip, table_, server);
  }
  if (*upperDest_.GetCity() != 0) {
    SetStarted();
    workDest_.SetCity(Normalized(country, workDest_.GetCity()).c_str());
    cityGiven_ = true;
  }
  if (street0) {
    workDest_.SetStreet(Normalized(country, workDest_.GetStreet()).c_str());
    streetGiven_ = true;
  }
  if (*workDest_.GetSideStreet() != 0) workDest_.SetSideStreet(Normalized(country, workDest_.GetSideStreet()).c_str());
}

void AddressSearchJob::Restart() {
  if (streetJob_) streetJob_->Restart();
  if (cityJob_) cityJob_->Restart();
  if (collector_) collector_->Restart();
  SetStarted();
}

// While creep_ runs, the value depends on how often it is asked for: creep_ starts at 1, so calls
// 1, 9, 17 and so on raise it by one.
int AddressSearchJob::GetProgress() {
  if (creep_ != 0) {
    const int before = creep_++;
    if (before % 8 == 1 && progress_ < 91) ++progress_;
  }
  return progress_ & 0xFF;
}

void AddressSearchJob::Step() {
  if (IsStarted()) {
    if (collector_) {
      collector_->Step();
      if (!collector_->IsDone()) return;
      zipFound_ = !collector_->GetResolvedHits().empty();
    }
    if (!zipFound_ && cityGiven_ && tasks_ != nullptr) {
      collector_ = std::make_unique<SearchResultCollector>(*tasks_);
      collector_->Start(workDest_, &upperDest_, SearchResultCollector::kCityName, table_, GetBoundServer());
    }
    SetStep2();
  }
  if (IsStep2()) {
    if (!collector_) {
      SetDone();
      return;
    }
    if (!zipFound_ && cityGiven_ && !collector_->IsDone()) {
      collector_->Step();
      if (!collector_->IsDone()) return;
    }
    resolved_ = collector_->GetResolvedHits();
    candidates_ = collector_->GetCandidates();
    const std::size_t n = collector_->GetDistinctResolvedHits().size();
    if (n > 0) {
      // Shares 400 among the distinct places, at least 1 each: 3 places give 133, 500 places give
      // 0 and so 1. A known city keeps the -1 from Start.
      budget_ = std::max(1, static_cast<int>(400 / n));
      if (StartNextCandidate()) {
        SetStep3();
      } else {
        SetStep4();
      }
    } else {
      SetStep4();
    }
  }
  if (IsStep5()) {
    StartKnownCity();
    if (!IsStep3()) return;
  }
  if (IsStep3()) {
    if (streetGiven_) {
      if (!streetJob_) {
        Finish(false);
        return;
      }
      streetJob_->Step();
      if (!streetJob_->IsDone()) return;
      // Must be read before ScoreStreetResults, which takes the points out of the job.
      const bool none = streetJob_->GetResults().empty();
      ScoreStreetResults();
      // With candidate_ at 4, the decrement here and the increment below leave 4, and the cleared
      // streetGiven_ makes StartNextCandidate choose a city job. A known city gets no such retry.
      if (none && !(workDest_.cityClusterId != 0)) {
        // No street there: the same candidate again, as a place.
        streetMissed_ = true;
        streetGiven_ = false;
        --candidate_;
      }
      ++candidate_;
      if (idListMode_ && candidate_ < workDest_.sguNumbers.GetSize()) {
        SetStep5();
        return;
      }
      if (results_->size() > kMaxResults || workDest_.cityClusterId != 0 || !StartNextCandidate()) Finish(false);
      return;
    }
    if (!cityJob_) {
      Finish(true);
      return;
    }
    cityJob_->Step();
    if (!cityJob_->IsDone()) return;
    ScoreCityResults();
    // Cleared only after ScoreCityResults, which adds kMissingStreet while the flag is set; the
    // next candidate is searched for the street again.
    if (streetMissed_) {
      streetGiven_ = true;
      streetMissed_ = false;
    }
    ++candidate_;
    zipPoints_ = cityJob_->IsZipPoints();
    creep_ = 0;
    if (zipPoints_ || results_->size() > kMaxResults || !StartNextCandidate()) Finish(true);
    return;
  }
  if (IsStep4()) {
    // The first pass only shows 100 percent and the next one ends the job, so a caller polling
    // between steps sees the full value.
    if (!finishing_) {
      finishing_ = true;
      progress_ = 100;
      return;
    }
    SetDone();
  }
}

void AddressSearchJob::StartKnownCity() {
  const std::uint8_t* country =
      FindFileCountry(GetBoundServer(), workDest_.slot, static_cast<std::uint8_t>(workDest_.countryCode));
  if (country == nullptr || workDest_.countryCode < 0) {
    SetDone();
    return;
  }
  std::uint32_t key = 0;
  std::uint16_t admin = 0;
  // An id holds the key in its low half and the admin number in its high half: 0x00030012 splits
  // into 0x12 and 3, which are joined again below.
  if (idListMode_) {
    const std::uint32_t id = workDest_.sguNumbers[candidate_];
    key = id & 0xFFFF;
    admin = static_cast<std::uint16_t>(id >> 16);
  } else {
    key = workDest_.cityClusterId;
    admin = workDest_.cityAdminNumber;
  }
  key |= std::uint32_t{admin} << 16;
  streetJob_ = std::make_unique<StreetSearchJob>();
  streetJob_->Start(workDest_.GetStreet(), workDest_.GetSideStreet(), houseNumber_.c_str(), workDest_.forceSideStreet,
                    budget_, key, admin, idListMode_, static_cast<int>(workDest_.slot),
                    static_cast<std::uint8_t>(workDest_.countryCode), GetBoundServer());
  SetStep3();
}

// Starts the street or city job of candidate_; false when none is left. The key comes from
// candidates_ where it has an entry at that index, but map file and country come from resolved_.
bool AddressSearchJob::StartNextCandidate() {
  if (results_ != nullptr) results_->reserve(results_->size() + 300);
  const int h = static_cast<int>(resolved_.size());
  if (h > 0) progress_ = std::max(progress_, 90 * candidate_ / h + 10);
  if (streetGiven_) {
    if (candidate_ >= h || candidate_ > 1000) return false;
    const SearchHit& hit = candidates_.size() > static_cast<std::size_t>(candidate_) ? candidates_[candidate_] : resolved_[candidate_];
    const SearchHit& at = resolved_[static_cast<std::size_t>(candidate_)];
    streetJob_ = std::make_unique<StreetSearchJob>();
    streetJob_->Start(workDest_.GetStreet(), workDest_.GetSideStreet(), houseNumber_.c_str(), workDest_.forceSideStreet,
                      budget_, hit.key, 0, false, at.mapFile, at.countryCode, GetBoundServer());
    return true;
  }
  if (candidate_ >= h) return false;
  cityJob_ = std::make_unique<CitySearchJob>(tasks_);
  std::uint32_t key =
      candidates_.size() > static_cast<std::size_t>(candidate_) ? candidates_[candidate_].key : resolved_[candidate_].key;
  const SearchHit& at = resolved_[static_cast<std::size_t>(candidate_)];
  const bool points = zipFound_ && zipOnly_;
  if (zipOnly_) {
    // The first candidate of a postcode alone is resolved twice: its postcode points, then the place.
    --candidate_;
    creep_ = 1;
    key &= 0xFFFF;
  }
  cityJob_->Start(workDest_, key, static_cast<std::uint16_t>(at.key & 0xFFFF), workDest_.GetZip(), points, at.mapFile,
                  at.countryCode, GetBoundServer());
  // Cleared after its first use, so the second pass over index 0 asks for the place and moves on:
  // candidate_ goes from 0 to -1, then back to 0 by Step's increment.
  zipOnly_ = false;
  return true;
}

// Weighs the result's city, its map city text and suburb at 10 more each, and the part names. Must
// run before DisplayCity, which overwrites the city compared here.
int AddressSearchJob::CityDistance(const RoutePoint& r, const std::vector<std::string>* partNames, RoutePoint* setPart) {
  const char* c = upperDest_.GetCity();
  int d = std::min(Distance(c, Upper(r.GetCity()).c_str()), Add(Distance(c, Upper(r.GetMapCityText()).c_str()), 10));
  const int a = Add(Distance(c, Upper(r.GetSuburb()).c_str()), 10);
  // A close suburb wins even when it is farther: d 5 and a 30 are both under 40 and give 30.
  // Otherwise the smaller one counts.
  if ((a < 40 && d < 40) || a < d) d = a;
  if (*c != 0 && partNames != nullptr) {
    for (const std::string& p : *partNames) {
      const int pd = Distance(c, p.c_str());
      if (pd < d) {
        d = pd;
        if (setPart != nullptr) setPart->SetCityPart(p.c_str());
      }
    }
  }
  return d;
}

// Builds one text from the distinct names: city "Graz" with the same map city text, suburb "Gries"
// and part "Au" becomes "Graz/Gries (Au)", cut to fit the text field.
void AddressSearchJob::DisplayCity(RoutePoint& r) const {
  std::string city = r.GetCity();
  if (*r.GetMapCityText() != 0 && city != r.GetMapCityText()) {
    city += (city.empty() ? "" : "/") + std::string(r.GetMapCityText());
  }
  if (*r.GetSuburb() != 0 && city != r.GetSuburb()) {
    city += "/" + std::string(r.GetSuburb());
    r.SetAltCityName("");
  }
  if (*r.GetCityPart() != 0) city += " (" + std::string(r.GetCityPart()) + ")";
  r.SetCity(city.substr(0, RoutePoint::kTextSize - 1).c_str());
}

// The postcode's share of a result's score: the typed postcode against the one the map gives the
// result. Where the map holds no postcode (places of some countries have none) nothing contradicts
// the typed one, so it counts as a postcode left untyped does; a postcode the map does hold and that
// differs still rules the result out.
int AddressSearchJob::PostcodeScore(const char* mapZip) const {
  if (*mapZip == 0) return Distance("", mapZip);
  const int z = Distance(upperDest_.GetZip(), mapZip);
  return z <= 200 ? z : 10000;
}

void AddressSearchJob::ScoreStreetResults() {
  std::vector<RoutePoint*> points = streetJob_->TakeResults();
  const std::string c = upperDest_.GetCity();
  const std::string street = upperDest_.GetStreet();
  for (std::size_t k = points.size(); k-- > 0;) {
    RoutePoint& r = *points[k];
    int d = CityDistance(r, streetJob_->GetPartNames(k), &r);
    // The limit grows with the typed name: four characters allow 60 * 5 = 300, and no typed city
    // allows 60.
    if (d > 60 * (static_cast<int>(c.size()) + 1)) d = Add(d, 10000);
    int score = Add(d, PostcodeScore(r.GetZip()));
    const bool prefix = StartsWith(r.GetCity(), c + " ") || StartsWith(Upper(r.GetStreet()).c_str(), street + " ");
    // The 50 is spared if city or street matches whole, or goes on after a blank, as "HAUPTSTRASSE
    // NORD" does for a typed "HAUPTSTRASSE".
    if (c != Upper(r.GetCity()) && street != Upper(r.GetStreet()) && !prefix &&
        !(!c.empty() && c == Upper(r.GetMapCityText()))) {
      score = Add(score, 50);
    }
    // The nearer of the two typed spellings counts. Over 350 the side street is no longer
    // compared, as 10000 is already far over the 600 that CutResults allows.
    const int s = std::min(Distance(street.c_str(), Upper(r.GetStreet()).c_str()),
                           Distance(countryDest_.GetStreet(), Upper(r.GetStreet()).c_str()));
    if (s > 350) {
      score = Add(score, 10000);
    } else {
      const int t = Distance(upperDest_.GetSideStreet(), Upper(r.GetSideStreet()).c_str());
      score = Add(score, Add(s, t <= 350 ? t : 10000));
    }
    DisplayCity(r);
    r.SetName(workDest_.GetName());
    r.rank = Add(r.rank, score);
    results_->push_back(&r);
  }
}

void AddressSearchJob::ScoreCityResults() {
  std::vector<RoutePoint*> points = cityJob_->TakeResults();
  const std::vector<std::string>& names = cityJob_->GetNames();
  const std::string c = upperDest_.GetCity();
  for (std::size_t k = points.size(); k-- > 0;) {
    RoutePoint* r = points[k];
    int d = CityDistance(*r, &names, r);
    if (c != Upper(r->GetCity()) && !StartsWith(Upper(r->GetCity()).c_str(), c + " ") &&
        !(!c.empty() && c == Upper(r->GetMapCityText()))) {
      d = Add(d, 50);
    }
    DisplayCity(*r);
    r->rank = Add(Add(d, PostcodeScore(r->GetZip())), streetMissed_ ? kMissingStreet : 0);
    // TakeResults hands the points over, so one that is not passed on must be deleted here; both
    // coordinates must differ from zero for it to stay.
    if (std::fabs(r->latitude) > 1e-10 && std::fabs(r->longitude) > 1e-10) {
      results_->push_back(r);
    } else {
      delete r;
    }
  }
}

// Expects the better result first: the later one of a pair is deleted. Going from the back keeps
// the indices still to be visited valid after erase.
void AddressSearchJob::RemoveDuplicateResults(std::vector<RoutePoint*>& results, bool zipPoints) {
  for (std::size_t i = results.size(); i-- > 1;) {
    const RoutePoint& later = *results[i];
    bool duplicate = false;
    for (std::size_t j = 0; j < i && !duplicate; ++j) {
      const RoutePoint& earlier = *results[j];
      duplicate = (std::strcmp(earlier.GetCity(), later.GetCity()) == 0 &&
                   std::strcmp(earlier.GetStreet(), later.GetStreet()) == 0 &&
                   std::strcmp(earlier.GetZip(), later.GetZip()) == 0) ||
                  (earlier.latitude == later.latitude && earlier.longitude == later.longitude && !zipPoints &&
                   *later.GetSideStreet() == 0);
    }
    if (duplicate) {
      delete results[i];
      results.erase(results.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void AddressSearchJob::CutResults(std::vector<RoutePoint*>& results, bool cityResults) {
  if (results.size() >= 2) {
    const int first = results[0]->rank, second = results[1]->rank;
    // Ranks 120 and 221 leave one result. Place ranks 95 and 105 also leave one, though only 10
    // apart. The wide type keeps the difference from overflowing.
    const bool apart = static_cast<long long>(second) - first > 100;
    if (apart || (cityResults && first < 100 && second > 100)) {
      for (std::size_t i = 1; i < results.size(); ++i) delete results[i];
      results.resize(1);
    }
  }
  std::size_t keep = 0;
  bool any = false;
  for (std::size_t k = results.size(); k-- > 0;) {
    const int score = results[k]->rank;
    // Finds the last result that may stay; everything before it is kept too. Ranks 20, 90 and 700
    // give keep = 2, a single rank of 10000 gives 0. From index 51 a street result needs 150 or
    // less, from 41 a place 100 or less.
    if (k <= 1000 && score <= 600 && (k <= (cityResults ? 40u : 50u) || score <= (cityResults ? 100 : 150))) {
      keep = k + 1;
      any = true;
      break;
    }
  }
  if (!any) keep = 0;
  for (std::size_t i = keep; i < results.size(); ++i) delete results[i];
  results.resize(keep);
}

void AddressSearchJob::Finish(bool cityResults) {
  std::vector<RoutePoint*>& results = *results_;
  const bool sort = !(cityResults && zipPoints_);
  if (sort) {
    std::stable_sort(results.begin(), results.end(),
                     [](const RoutePoint* a, const RoutePoint* b) { return RoutePoint::CompareForSort(a, b) < 0; });
  }
  // Duplicates go before the cut, so a copy of the best result cannot count as the second one that
  // CutResults compares with.
  RemoveDuplicateResults(results, zipPoints_);
  CutResults(results, cityResults);
  for (RoutePoint* r : results) r->TitleCaseTexts();
  // Orders the leading run of nearly equal ranks by city: ranks starting 0, 0, 1, 2, 9 give a run
  // of 4, of which place results sort only the first 3.
  if (sort && results.size() > 100) {
    std::size_t j = 1;
    while (j < results.size() && std::abs(results[j]->rank - results[j - 1]->rank) <= 1) ++j;
    if (cityResults && j > 0) --j;
    std::stable_sort(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(j),
                     [](const RoutePoint* a, const RoutePoint* b) { return std::strcmp(a->GetCity(), b->GetCity()) < 0; });
  }
  SetStep4();
}
