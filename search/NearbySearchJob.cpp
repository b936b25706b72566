/*
 * Runs a POI search around a centre point as a stepped job. Start settles the radius, the optional
 * name and the rectangle; Step then lists the rectangle's blocks, reads them one after another and
 * gathers the passing records in hits_. After the last block the hits are sorted and cut, and the
 * address job goes through them in that order, giving one route point at a time. An empty scan can
 * lead back to the listing state. addresses_ is started with pointers to hits_ and blocks_, so
 * neither may change while it runs.
 */
#include "search/NearbySearchJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/GeoCoord.h"
#include "engine/PositionSample.h"
#include "engine/RoutePoint.h"
#include "foundation/TextFunctions.h"
#include "routing/DestinationRecord.h"
#include "search/PhoneNumberFormat.h"
#include "search/PlacePoiSearchJob.h"
#include "search/names/NameEditDistance.h"

namespace {

// Converting a double outside the 32-bit range is undefined in C++, so such values are pinned to
// the nearest limit: 3e9 becomes 2147483647. Inside the range the fraction is cut towards zero.
std::int32_t ToCoordinate(double value) {
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Both bounds of a range belong to it, and an empty list wants no category at all.
bool Wanted(const DestinationRecord& destination, std::uint32_t category) {
  const PoiTypeRangeList& ranges = destination.GetPoiTypeRanges();
  for (int i = ranges.GetSize() - 1; i >= 0; --i) {
    if (ranges.GetAt(i).lower <= category && category <= ranges.GetAt(i).upper) return true;
  }
  return false;
}

}  // namespace

void FillPoiRoutePoint(const PoiAddressJob& job, RoutePoint& point) {
  const PoiRecordReader& reader = job.GetReader();
  point.SetName(reader.name);
  GeoCoord position;
  position.SetFromMapPoint(MapPoint(reader.GetX(), reader.GetY()));
  point.latitude = position.latitude;
  point.longitude = position.longitude;
  point.poiTypeId = static_cast<std::int32_t>(job.GetCategoryId());
  // Without the flag the point keeps the poiValue it had before the call; the null tests below
  // likewise leave a missing text untouched.
  if (reader.GetFlags() & PoiRecordReader::kFlagValue) point.poiValue = static_cast<std::int32_t>(reader.value);
  point.SetHouseNumber(reader.houseNumber);
  if (const char* street = job.GetStreet()) point.SetStreet(street);
  if (const char* city = job.GetCity()) point.SetCity(city);
  if (const char* zip = job.GetZip()) point.SetZip(zip);
  if (const char* area = job.GetAreaName()) point.SetAltCityName(area);
  if (const char* order1 = job.GetOrder1()) point.SetOrder1Area(order1);
  point.countryCode = job.GetCountryCode();
  point.slot = static_cast<std::int32_t>(job.GetFileIndex());
}

NearbySearchJob::NearbySearchJob() = default;
NearbySearchJob::~NearbySearchJob() = default;

IntRect NearbySearchJob::SearchRect(MapPoint centre, int radiusKm) {
  // Within a hair of the poles the cosine's integer is 0: take the smallest divisor instead.
  const auto divisor = static_cast<std::uint32_t>(std::max(1.0, centre.GetCosLat() * 65536.0));
  // A cosine of 1.0 gives 65536000 / 65536 = 1000 units per kilometre, a cosine of 0.5 gives 2000,
  // so 50 km reach 50000 or 100000 units from the centre. The product is formed as a double
  // because near the poles it outgrows 32 bits; ToCoordinate then pins the edges.
  const std::uint32_t perKm = 65536000u / divisor;
  const double d = static_cast<double>(perKm) * radiusKm;
  return IntRect(ToCoordinate(centre.x - d), ToCoordinate(centre.y + d), ToCoordinate(centre.x + d),
                 ToCoordinate(centre.y - d));
}

void NearbySearchJob::Start(const DestinationRecord* destination, MapDataServer* server,
                            std::vector<RoutePoint*>* results, const PositionSample& centre) {
  // The sub-jobs are restarted before the lists they work on are cleared below.
  Restart();
  NavJob::Start(server);
  destination_ = destination;
  results_ = results;
  centre_ = MapPoint();
  centre_.SetFromGeoCoord(centre.position);
  progress_ = 0;
  searches_ = 0;
  hits_.clear();
  addresses_.Clear();
  if (destination == nullptr) {
    SetDone();
    return;
  }
  name_.clear();
  if (destination->poiSearchType == DestinationRecord::kSearchPlace && *destination->GetName() != 0) {
    // The record's name fills at most the buffer less its terminator, which stays 0.
    char upper[DestinationRecord::kTextSize] = {};
    const char* name = destination->GetName();
    std::memcpy(upper, name, strnlen(name, sizeof upper - 1));
    UpperCaseExpandSharpS(upper, sizeof upper);
    name_ = upper;
    // The table is set up once and kept for later runs; NameMatches passes it to each distance
    // calculation.
    if (nameTable_.empty()) {
      nameTable_.assign(kNameDistanceSize * kNameDistanceSize, 0);
      FillNameDistanceBorders(nameTable_.data());
    }
  }
  // A distance of 0 in the destination asks for the automatic radius, which also permits the one
  // wider search.
  autoRadius_ = destination->poiDistance == 0;
  radiusKm_ = autoRadius_ ? kAutoRadiusKm : destination->poiDistance;
  StartListing();
}

// Begins a listing with the current centre_ and radiusKm_, so both must be set first. Step calls
// it again for the wider radius, which is why the old block keys are dropped here.
void NearbySearchJob::StartListing() {
  ++searches_;
  blocks_.clear();
  rect_ = SearchRect(centre_, radiusKm_);
  blockList_.Start(rect_, &blocks_, GetBoundServer());
  SetStarted();
}

void NearbySearchJob::Restart() {
  if (!blockList_.IsDone()) blockList_.Restart();
  blockRead_.Restart();
  addresses_.Restart();
  SetStarted();
}

void NearbySearchJob::Step() {
  if (IsStarted()) {
    blockList_.Step();
    if (!blockList_.IsDone()) return;
    if (blocks_.empty()) {
      SetDone();
      return;
    }
    blockIndex_ = 0;
    blockRead_.Start(blocks_[0], GetBoundServer());
    SetStep2();
  }
  // Reads that complete at once are handled within the same call; the first one that has to wait
  // returns to the owner.
  while (IsStep2()) {
    blockRead_.Step();
    if (!blockRead_.IsDone()) return;
    const PoiBlock block(blockRead_.GetData(), blockRead_.GetSize());
    // An invalid block is passed over and the search goes on with the next key. The scan comes
    // before blockRead_ is started again, since the block is built on that job's data.
    if (block.IsValid()) ScanBlock(block, blockIndex_, blocks_[blockIndex_].fileIndex);
    if (++blockIndex_ < blocks_.size()) {
      blockRead_.Start(blocks_[blockIndex_], GetBoundServer());
      continue;
    }
    if (hits_.empty()) {
      // Nothing near: with the automatic radius, once more at 200 km.
      if (autoRadius_) {
        // Cleared so that a second empty scan ends the job instead of widening again.
        autoRadius_ = false;
        radiusKm_ = kWiderRadiusKm;
        StartListing();
      } else {
        SetDone();
      }
      return;
    }
    // Equal scores keep their scan order. Sorting before the cut makes the 50 that remain the
    // nearest ones.
    std::stable_sort(hits_.begin(), hits_.end(), PlaceCandidate::Compare);
    if (hits_.size() > kMaxHits) hits_.resize(kMaxHits);
    addresses_.Start(&hits_, &blocks_, GetBoundServer());
    SetStep3();
  }
  while (IsStep3()) {
    const PoiHitAddresses::Result step = addresses_.Step();
    if (step == PoiHitAddresses::kWorking) return;
    if (step == PoiHitAddresses::kFinished) {
      hits_.clear();
      addresses_.Clear();
      // The title-casing runs over the whole vector, including points that were in it before this
      // search.
      if (results_ != nullptr) {
        for (RoutePoint* p : *results_) p->TitleCaseTexts();
      }
      SetDone();
      return;
    }
    // The result is built before Next moves the address job on, because MakeResult takes the score
    // from hits_ at the current Index.
    MakeResult();
    addresses_.Next();
    // An Index of 10 among 50 hits reports 20, and the maximum keeps the figure from falling. The
    // divisor is not 0, as this state is entered with at least one hit.
    progress_ = std::max(progress_, static_cast<int>(100 * addresses_.Index() / hits_.size()));
  }
}

void NearbySearchJob::ScanBlock(const PoiBlock& block, std::uint32_t blockIndex, std::uint32_t fileIndex) {
  PoiRecordReader reader;
  for (std::uint32_t g = 0; g < block.CategoryCount(); ++g) {
    const std::uint32_t category = (3u << 24) | block.CategoryCode(g);
    if (!Wanted(*destination_, category)) continue;
    const std::uint32_t first = block.CategoryFirstRecord(g);
    for (std::uint32_t r = first; r < first + block.CategoryRecordCount(g); ++r) {
      const std::uint8_t* record = block.GetRecord(r);
      if (record == nullptr) continue;
      reader.SetRecord(record, block);
      if (reader.GetFlags() & PoiRecordReader::kFlagHidden) continue;
      if (!name_.empty() && !NameMatches(reader)) continue;
      MapPoint position(reader.GetX(), reader.GetY());
      // The rectangle's corners lie outside the circle, so the distance is tested too. It is
      // compared in whole metres, and a POI at exactly the radius is left out.
      if (position.DistanceCm(centre_) / 100 >= static_cast<std::int64_t>(radiusKm_) * 1000) continue;
      PlaceCandidate hit;
      hit.dx = static_cast<int>((static_cast<double>(position.x) - centre_.x) * 0.01);
      hit.dy = static_cast<int>((static_cast<double>(position.y) - centre_.y) * 0.01);
      const std::int64_t square = std::int64_t{hit.dx} * hit.dx + std::int64_t{hit.dy} * hit.dy;
      // Offsets of 30000 and 40000 units become 300 and 400 and score 250000. Larger squares than
      // an int holds are capped, so very distant hits tie rather than turn negative.
      hit.score = static_cast<int>(std::min<std::int64_t>(square, std::numeric_limits<int>::max()));
      hit.blockNumber = static_cast<int>(blockIndex);
      hit.category = category;
      hit.recordIndex = static_cast<int>(r);
      hit.fileIndex = static_cast<std::uint16_t>(fileIndex);
      hits_.push_back(hit);
    }
  }
}

bool NearbySearchJob::NameMatches(PoiRecordReader& reader) {
  if (!reader.Decode()) return false;
  // The threshold and the penalty for a POI without its own name are the place search's.
  const unsigned penalty = reader.GetFlags() & PlacePoiSearchJob::kFlagNoNamePenalty ? 0 : 50;
  // With the flag set a distance of 199 still matches; without it 149 is the largest that does.
  return NameEditDistance(nameTable_.data(), name_.c_str(), reader.name) + penalty < 200;
}

void NearbySearchJob::MakeResult() {
  if (results_ == nullptr) return;
  const PoiAddressJob& job = addresses_.Job();
  const PoiRecordReader& reader = job.GetReader();
  if (reader.GetFlags() & PoiRecordReader::kFlagHidden) return;
  // The point goes into the vector as a raw pointer and this job does not delete it, so releasing
  // it falls to whoever holds the vector.
  auto* point = new RoutePoint;
  FillPoiRoutePoint(job, *point);
  point->rank = hits_[addresses_.Index()].score;
  // Only the formatted number: the telephone text stays empty in nearby results.
  char phone[kPhoneTextSize];
  FormatPhoneNumber(job.GetCountryCode(), reader.phone, phone);
  point->SetInfo1(phone);
  results_->push_back(point);
}
