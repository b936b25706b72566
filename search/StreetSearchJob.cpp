/*
 * Resolves a street with a state machine over sub-jobs: a state steps its jobs, returns while they
 * are pending and otherwise picks the next state. The place record leads either to one index or to
 * a list of part keys. Step 10 opens a part's index, steps 2 and 3 read and search it, steps 5 to
 * 7 turn one match at a time into a placed point, and step 9 goes on to the next part or ends. The
 * record named by heldRecord_ must be loaded before a part is opened. results_ owns its points
 * until TakeResults, and partNames_ runs parallel to it.
 */
#include "search/StreetSearchJob.h"

#include <algorithm>
#include <cstring>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "foundation/TextFunctions.h"
#include "search/AreaCityTask.h"
#include "search/CityRecord.h"
#include "search/MapObjectReference.h"
#include "search/NameIndexRecord.h"

namespace {

std::string Upper(const char* text) {
  char buffer[RoutePoint::kTextSize] = {};
  std::strncpy(buffer, text != nullptr ? text : "", sizeof buffer - 1);
  UpperCaseExpandSharpS(buffer, sizeof buffer);
  return buffer;
}

}  // namespace

StreetSearchJob::~StreetSearchJob() { ClearResults(); }

void StreetSearchJob::ClearResults() {
  for (RoutePoint* p : results_) delete p;
  results_.clear();
  partNames_.clear();
}

// The bounds are exclusive: 50001 bytes give class 0, 50000 give 1, and 300 or fewer give 14.
int StreetSearchJob::SizeClass(std::uint32_t size) {
  if (size > 50000) return 0;
  if (size > 20000) return 1;
  if (size > 15000) return 3;
  if (size > 10000) return 4;
  if (size > 5000) return 6;
  if (size > 1000) return 9;
  if (size > 300) return 12;
  return 14;
}

int StreetSearchJob::MinimumWanted(std::uint32_t size) {
  if (size > 100000) return 40;
  if (size > 50000) return 30;
  if (size > 20000) return 15;
  if (size > 10000) return 10;
  if (size > 5000) return 5;
  return 2;
}

// "12a" gives 12, while text without leading digits, such as "a12", gives 0 and not -1. The bound
// is tested before each multiplication, so at most eight significant digits are taken and n cannot
// overflow.
int StreetSearchJob::HouseNumberOf(const char* text) {
  if (text == nullptr || *text == 0) return -1;
  int n = 0;
  for (const char* c = text; *c >= '0' && *c <= '9' && n < 10000000; ++c) n = n * 10 + (*c - '0');
  return n;
}

void StreetSearchJob::Start(const char* street, const char* sideStreet, const char* houseNumber, bool crossing, int budget,
                            std::uint32_t cityKey, std::uint16_t adminNumber, bool idListMode, int mapFile,
                            std::uint8_t countryCode, MapDataServer* server) {
  // Must come before the fields below are set: Restart uses the previous run's crossing_ to choose
  // which placing task to withdraw. It also precedes ClearResults because those tasks were given
  // pointers to the results deleted there.
  Restart();
  ClearResults();
  NavJob::Start(server);
  street_ = street != nullptr ? street : "";
  sideStreet_ = sideStreet != nullptr ? sideStreet : "";
  std::memset(houseNumberText_, 0, sizeof houseNumberText_);
  std::strncpy(houseNumberText_, houseNumber != nullptr ? houseNumber : "", sizeof houseNumberText_ - 1);
  houseNumber_ = HouseNumberOf(houseNumberText_);
  // A side street makes this a crossing search even if the caller did not ask for one.
  crossing_ = crossing || !sideStreet_.empty();
  budget_ = budget;
  cityKey_ = cityKey;
  admin_ = adminNumber;
  idListMode_ = idListMode;
  mapFile_ = mapFile;
  countryCode_ = countryCode;
  multiPart_ = keysRecord_ = false;
  streetFound_ = true;
  sizeClass_ = 14;
  partIndex_ = 0;
  partCount_ = 1;
  partKeys_.clear();
  searched_.clear();
  matches_.clear();
  // An id list search has exactly one key, built from the admin number and not from the part in
  // cityKey: admin 5 with cityKey 0x00030012 gives 0x00050012. NextPart later reads the high half
  // as a part table index.
  if (idListMode_) partKeys_.push_back((std::uint32_t{adminNumber} << 16) | (cityKey & 0xFFFF));
  countryEntry_ = mapFile >= 0 ? FindFileCountry(server, static_cast<std::uint32_t>(mapFile), countryCode) : nullptr;
  if (countryEntry_ == nullptr) {
    streetFound_ = false;
    SetDone();
    return;
  }
  StartPlace(cityKey & 0xFFFF);
  SetStarted();
}

void StreetSearchJob::StartPlace(std::uint32_t record) {
  heldRecord_ = record;
  fetch_.Start(record, static_cast<std::uint32_t>(mapFile_), countryEntry_, GetBoundServer());
  names_.Start(record, static_cast<std::uint32_t>(mapFile_), countryEntry_, GetBoundServer());
}

// The offset counts from the start of the place record, so the record's own position in the file
// is added. fetch_ must therefore still hold the record the offset came from.
void StreetSearchJob::ReadIndex(std::uint32_t offset, std::uint16_t size) {
  const BlockKey key(static_cast<std::uint32_t>(mapFile_), fetch_.GetLookup().GetLocation().offset + offset, size);
  index_.Start(key, GetBoundServer());
}

// Passes through at most 64 states per call. A pending job ends the call sooner, and the next call
// resumes in the same state.
void StreetSearchJob::Step() {
  for (int guard = 0; guard < 64 && !IsDone(); ++guard) {
    const int state = GetState();
    switch (state) {
      case kStarted: {
        fetch_.Step();
        if (!fetch_.IsDone()) return;
        const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
        if (fetch_.GetRecord() == nullptr || !record.IsValid()) {
          streetFound_ = false;
          SetDone();
          return;
        }
        if (record.ReadFlags().partKeys) {
          // The entries its keys name, in key order.
          keysRecord_ = multiPart_ = true;
          if (!idListMode_) {
            partKeys_.clear();
            for (std::uint32_t k = 0; k < record.GetPartCount(); ++k) partKeys_.push_back(record.GetPartKey(k));
            // The part index is the high half, so keys sort by it first and by record second:
            // 0x00010009 comes before 0x00020005. Keys of one record need not be neighbours, and
            // NextPartOrDone reloads whenever the record changes.
            std::sort(partKeys_.begin(), partKeys_.end());
          }
          // Kept at 1 or more because StartSearch divides by it.
          partCount_ = static_cast<std::uint32_t>(std::max<std::size_t>(partKeys_.size(), 1));
          if (partKeys_.empty()) {
            streetFound_ = false;
            SetDone();
            return;
          }
          // The record of keys gives way to the record its first key names. Going on at step 4
          // instead of the start state means that this record's own flags are not expanded again.
          StartPlace(partKeys_.front() & 0xFFFF);
          SetStep4();
          break;
        }
        if (idListMode_) {
          multiPart_ = true;
          SetStep4();
          break;
        }
        std::uint32_t offset = 0;
        std::uint16_t size = 0;
        // The part from the key's high half is tried first, then entry 0 for the whole place. If
        // neither yields an index size, step 8 lists the parts to search them one by one.
        CityPartEntry part = record.GetPartEntry(cityKey_ >> 16);
        if (part.IsValid()) part.GetStreetIndex(offset, size);
        if (offset == 0) record.GetPartEntry(0).GetStreetIndex(offset, size);
        if (size != 0) {
          ReadIndex(offset, size);
          SetStep4();
        } else {
          multiPart_ = true;
          SetStep8();
        }
        break;
      }
      case kStep8:
        names_.Step();
        if (!names_.IsDone()) return;
        partKeys_.clear();
        // One key per part table entry, all in the held record: entry 2 of record 0x12 becomes
        // 0x00020012. With no entries the list stays empty, and steps 10 and 9 end the job.
        for (std::uint32_t i = 0; i < names_.GetCount(); ++i) partKeys_.push_back((i << 16) | heldRecord_);
        partCount_ = static_cast<std::uint32_t>(std::max<std::size_t>(partKeys_.size(), 1));
        SetStep4();
        break;
      case kStep4:
        if (!fetch_.IsDone()) fetch_.Step();
        if (!names_.IsDone()) names_.Step();
        if (!fetch_.IsDone() || !names_.IsDone()) return;
        SetStep10();
        break;
      case kStep10:
        if (!multiPart_) {
          SetStep2();
        } else if (NextPart()) {
          // NextPart also refuses a part that has no usable index; step 9 then either advances or
          // ends.
          SetStep2();
        } else {
          SetStep9();
        }
        break;
      case kStep2:
        index_.Step();
        if (!index_.IsDone()) return;
        if (index_.GetData() == nullptr) {
          streetFound_ = false;
          SetStep9();
          break;
        }
        StartSearch();
        SetStep3();
        break;
      case kStep3:
        search_.Step();
        if (!search_.IsDone()) return;
        CollectMatches();
        matchIndex_ = 0;
        if (matches_.empty()) {
          SetStep9();
        } else {
          // Holds the index of the last match to use, so at most kMaxMatches of them become
          // points; the subtraction needs the non-empty list checked above.
          lastMatch_ = std::min<std::size_t>(matches_.size() - 1, kMaxMatches - 1);
          SetStep5();
        }
        break;
      case kStep5:
        NextMatch();
        break;
      case kStep6:
        record_.Step();
        if (!record_.IsDone()) return;
        TakePoint();
        break;
      case kStep7:
        // Three cases share this state: a crossing, a house number, and the address point sought
        // after the number was found. If no address point is found, the result keeps the position
        // it already has.
        if (placing_) {
          if (crossing_) {
            crossingTask_.Step();
            if (!crossingTask_.IsDone()) return;
          } else if (seeking_) {
            addressPoint_.Step();
            if (!addressPoint_.IsDone()) return;
            seeking_ = false;
            if (addressPoint_.IsFound()) {
              GeoCoord house;
              house.SetFromMapPoint(addressPoint_.GetPosition());
              results_.back()->latitude = house.latitude;
              results_.back()->longitude = house.longitude;
            }
          } else {
            number_.Step();
            if (!number_.IsDone()) return;
            if (number_.IsFound()) {
              // The house's own position, where the map keeps it near the number's place.
              const RoutePoint& p = *results_.back();
              MapPoint onRoad;
              onRoad.SetFromGeoCoord(GeoCoord(p.latitude, p.longitude));
              addressPoint_.Start(onRoad, p.GetStreet(), p.GetHouseNumber(), GetBoundServer());
              seeking_ = true;
              return;
            }
          }
        }
        placing_ = false;
        // A crossing replaced its template by a point per crossing: they carry its part names.
        while (partNames_.size() < results_.size()) {
          partNames_.push_back(partNames_.empty() ? std::vector<std::string>() : partNames_.back());
        }
        partNames_.resize(results_.size());
        ++matchIndex_;
        SetStep5();
        break;
      case kStep9:
        NextPartOrDone();
        break;
      default:
        return;
    }
  }
}

// Tries the part at partIndex_ without advancing it; that is left to NextPartOrDone. False means
// either the end of the list or a part to skip.
bool StreetSearchJob::NextPart() {
  if (partIndex_ >= partKeys_.size()) return false;
  const std::uint32_t key = partKeys_[partIndex_];
  const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
  const PartTableEntry entry = PartTable(record, fetch_.GetTrailing(), fetch_.GetTrailingSize()).GetEntry(key >> 16);
  if (!entry.IsValid()) return false;
  std::uint32_t offset = 0;
  std::uint16_t size = 0;
  entry.GetStreetIndex(offset, size);
  // The admin number filters only parts listed from the place itself. Keys from a record of keys
  // or an id list have already made the choice, and admin number 0 lets every part through.
  const bool ofPart = keysRecord_ || idListMode_ || admin_ == 0 || entry.GetPartNumber() == admin_;
  if (size == 0 || !ofPart) return false;
  currentEntry_ = key >> 16;
  searched_.push_back(key);
  ReadIndex(offset, size);
  return true;
}

void StreetSearchJob::StartSearch() {
  const std::uint8_t* data = index_.GetData();
  const std::uint32_t blockSize = index_.GetSize();
  // The index's size: its block and the pages behind it.
  std::uint32_t size = blockSize;
  const NameIndexBlock block(data, blockSize);
  std::uint32_t begin = 0, end = 0;
  // The end of the last sub-block measures the pages: a block of 2000 bytes with a last end of
  // 14000 counts as 16000, which is class 3 with a minimum of 10. In a search by parts the class
  // is set anew for each index, so it can differ between results.
  if (block.GetSubBlockCount() > 0 && block.GetSubBlock(block.GetSubBlockCount() - 1, begin, end)) size += end;
  sizeClass_ = SizeClass(size);
  const int minimum = MinimumWanted(size);
  // Takes the larger of minimum and budget, except that a budget below 5, negative ones included,
  // always yields the minimum. The limit is three times that, shared among the parts: 20 wanted
  // over 4 parts gives 15 each, and a share below 4 becomes 3.
  const int wanted =
      (static_cast<unsigned>(minimum) > static_cast<unsigned>(budget_) || budget_ < 5) ? minimum : budget_;
  int limit = 3 * wanted / static_cast<int>(partCount_);
  if (limit < 4) limit = 3;
  search_.Start(street_.c_str(), limit, data, blockSize, index_.GetKey(), false, true,
                multiPart_ ? &PartStreetLeafEntrySize : &StreetLeafEntrySize, GetBoundServer(), false);
}

void StreetSearchJob::CollectMatches() {
  matches_.clear();
  const int kind = multiPart_ ? 3 : 1;
  const HitBuffer& hits = search_.GetHits();
  for (int i = 0; i < hits.GetCount(); ++i) {
    std::vector<LeafEntry> entries;
    if (!hits.ReadLeaf(kind, i, entries)) continue;
    for (const LeafEntry& e : entries) {
      const std::pair<std::uint32_t, std::uint32_t> match =
          kind == 1 ? std::pair{e.number, std::uint32_t{e.type}} : std::pair{currentEntry_, e.number};
      if (std::find(matches_.begin(), matches_.end(), match) == matches_.end()) matches_.push_back(match);
    }
  }
}

void StreetSearchJob::NextMatch() {
  if (matchIndex_ > lastMatch_ || matchIndex_ >= matches_.size()) {
    SetStep9();
    return;
  }
  const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
  const PartTableEntry entry =
      PartTable(record, fetch_.GetTrailing(), fetch_.GetTrailingSize()).GetEntry(matches_[matchIndex_].first);
  if (!entry.IsValid()) {
    // The state stays at step 5, so the loop in Step calls this again for the following match.
    ++matchIndex_;
    return;
  }
  record_.Start(matches_[matchIndex_].second, entry, mapFile_, countryEntry_, GetBoundServer());
  SetStep6();
}

void StreetSearchJob::TakePoint() {
  std::unique_ptr<RoutePoint> p = record_.TakeRoutePoint();
  if (!p) {
    ++matchIndex_;
    SetStep5();
    return;
  }
  const auto [tableIndex, code] = matches_[matchIndex_];
  const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
  const PartTableEntry entry = PartTable(record, fetch_.GetTrailing(), fetch_.GetTrailingSize()).GetEntry(tableIndex);
  p->SetCity(Upper(names_.GetMainName()).c_str());
  if (names_.GetTopAreaName() != nullptr) p->SetOrder1Area(names_.GetTopAreaName());
  if (names_.GetSecondAreaName() != nullptr) p->SetAreaText2(names_.GetSecondAreaName());
  p->rank = sizeClass_;
  p->cityClusterId = static_cast<std::int16_t>(heldRecord_);
  p->cityAdminNumber = static_cast<std::int16_t>(entry.GetPartNumber());
  p->slot = mapFile_;
  p->countryCode = countryCode_;
  // The names of the place's parts, which the typed city may name (a village of the town): the
  // entry's own part first.
  std::vector<std::string> parts;
  if (entry.GetPartNumber() != 0) {
    const char* part = record.GetPartEntry(entry.GetPartNumber()).GetNameList().First();
    if (part != nullptr) parts.push_back(Upper(part));
  }
  // Entry 0 stands for the whole place and is passed over. A record of part keys is left out
  // altogether, since its entries are keys to parts and not the parts of this place.
  for (std::uint32_t i = 1; !record.ReadFlags().partKeys && i < record.GetPartCount(); ++i) {
    const char* part = record.GetPartEntry(i).GetNameList().First();
    if (part != nullptr && i != entry.GetPartNumber()) parts.push_back(Upper(part));
  }
  // results_ takes ownership here; raw stays usable for the placing tasks, which work on the
  // stored point.
  RoutePoint* raw = p.release();
  results_.push_back(raw);
  partNames_.push_back(std::move(parts));
  placing_ = false;
  // When the reference does not decode or has no elements, the point stays where the record task
  // put it. A crossing takes precedence over a house number, whose text is then not set on the
  // point.
  if (DecodeStreetReference(entry, code, object_) && !object_.elements.empty()) {
    if (crossing_) {
      raw->SetSideStreet(sideStreet_.c_str());
      crossingTask_.Start(&results_, object_, GetBoundServer());
      placing_ = true;
    } else if (houseNumber_ != -1) {
      raw->SetHouseNumber(houseNumberText_);
      number_.Start(static_cast<std::uint32_t>(houseNumber_), object_, raw, GetBoundServer());
      placing_ = true;
    }
  }
  SetStep7();
}

void StreetSearchJob::NextPartOrDone() {
  if (!multiPart_ || idListMode_ || partIndex_ + 1 >= partKeys_.size()) {
    SetDone();
    return;
  }
  matches_.clear();
  ++partIndex_;
  const std::uint32_t record = partKeys_[partIndex_] & 0xFFFF;
  // Parts of the same record reuse the loaded data; only another record costs a new fetch of
  // record and names.
  if (record != heldRecord_) {
    StartPlace(record);
    SetStep4();
    return;
  }
  SetStep10();
}

// Only the placing task that is running is withdrawn. The results are kept; Start and the
// destructor delete them.
void StreetSearchJob::Restart() {
  fetch_.Restart();
  names_.Restart();
  index_.Restart();
  search_.Restart();
  record_.Restart();
  if (placing_) {
    if (crossing_) {
      crossingTask_.Restart();
    } else if (seeking_) {
      addressPoint_.Restart();
    } else {
      number_.Restart();
    }
  }
  placing_ = false;
  seeking_ = false;
  SetStarted();
}

// The swap leaves results_ empty, so the points taken are not deleted later. The part names stay,
// and GetPartNames still answers for the same indexes.
std::vector<RoutePoint*> StreetSearchJob::TakeResults() {
  std::vector<RoutePoint*> out;
  out.swap(results_);
  return out;
}

const std::vector<std::string>* StreetSearchJob::GetPartNames(std::size_t i) const {
  return i < partNames_.size() ? &partNames_[i] : nullptr;
}
