/*
 * Gathers the address texts of one POI record from the record itself and from up to four lookup
 * tasks. Start decodes the record and prepares the city record task; Step then runs link name,
 * area city, city record and street search in that order, leaving out those the record does not
 * need. The getters choose between the decoded texts and the task answers once the job is done.
 */
#include "search/PoiAddressJob.h"

#include "engine/RoutePoint.h"
#include "engine/mapserver/MapDataServer.h"

PoiAddressJob::~PoiAddressJob() { FreeStreets(); }

// The job owns the points the street search puts into streets_, so they are deleted here, both on
// a new Start and on destruction.
void PoiAddressJob::FreeStreets() {
  for (RoutePoint* p : streets_) delete p;
  streets_.clear();
}

void PoiAddressJob::Start(const std::uint8_t* record, std::uint32_t categoryId, const PoiBlock& block,
                          std::uint32_t fileIndex, MapDataServer* server) {
  Restart();
  linkName_.reset();
  areaCity_.reset();
  cityRecord_.reset();
  // The street search was given a pointer to streets_, so it is dropped before the list is freed.
  streetSearch_.reset();
  FreeStreets();
  NavJob::Start(server);
  block_ = block;
  fileIndex_ = fileIndex;
  categoryId_ = categoryId;
  countryCode_ = block.CountryCode();
  reader_.SetRecord(record, block_);
  reader_.Decode();
  const std::uint8_t* data = block.Data();
  // The flag byte is read only if the record starts inside the block's data. Otherwise the flags
  // are 0 and the record counts as having no texts of its own.
  flags_ = record != nullptr && data != nullptr && record >= data && record < data + block.Size() ? record[0] : 0;
  hasLink_ = reader_.GetLinkId(linkId_);
  std::uint16_t cityRecord = 0, part = 0;
  // Only an index that names an entry of the city table has a place to read: 255 stands for the
  // record's own city text.
  if (!CityEntry(cityRecord, part)) return;
  const std::uint8_t* country = FindFileCountry(server, fileIndex, countryCode_);
  if (country == nullptr) return;
  // The task is only started here and is not stepped until state 4.
  cityRecord_ = std::make_unique<CityRecordTask>();
  cityRecord_->Start(cityRecord, fileIndex, country, server);
}

bool PoiAddressJob::HasTexts() const { return (flags_ & PoiRecordReader::kFlagStreetCity) != 0; }

bool PoiAddressJob::CityEntry(std::uint16_t& record, std::uint16_t& part) const {
  const std::uint8_t index = reader_.GetCityIndex();
  return index != PoiRecordReader::kExtraTextMarker && block_.GetCity(index, record, part);
}

// Each state sets the next and falls through to its test, so a call goes on until a task is still
// working. Tasks that were not created are passed over.
void PoiAddressJob::Step() {
  MapDataServer* server = GetBoundServer();
  if (IsStarted()) {
    // A record with its own street and ZIP texts needs neither link task, and one without a link
    // id has nothing to look up.
    if (!HasTexts() && hasLink_) {
      linkName_ = std::make_unique<LinkNameTask>();
      linkName_->Start(linkId_, server);
    }
    SetStep2();
  }
  if (IsStep2()) {
    if (linkName_ && !linkName_->IsDone()) {
      linkName_->Step();
      if (!linkName_->IsDone()) return;
    }
    std::uint16_t record = 0, part = 0;
    if (CityEntry(record, part)) {
      areaCity_ = std::make_unique<AreaCityTask>();
      // The key holds the record number in the low 16 bits and the part above: record 5, part 2
      // gives 0x20005.
      areaCity_->Start(record | (static_cast<std::uint32_t>(part) << 16), countryCode_, fileIndex_, server);
    }
    SetStep3();
  }
  if (IsStep3()) {
    if (areaCity_ && !areaCity_->IsDone()) {
      areaCity_->Step();
      if (!areaCity_->IsDone()) return;
    }
    SetStep4();
  }
  if (IsStep4()) {
    if (cityRecord_ && !cityRecord_->IsDone()) {
      cityRecord_->Step();
      if (!cityRecord_->IsDone()) return;
    }
    if (!HasTexts() && hasLink_) {
      streetSearch_ = std::make_unique<LinkAddressJob>();
      streetSearch_->Start(linkId_, server, &streets_);
    }
    SetStep5();
  }
  if (IsStep5()) {
    if (streetSearch_ && !streetSearch_->IsDone()) {
      streetSearch_->Step();
      if (!streetSearch_->IsDone()) return;
    }
    SetDone();
  }
}

void PoiAddressJob::Restart() {
  if (linkName_) linkName_->Restart();
  if (areaCity_) areaCity_->Restart();
  if (cityRecord_) cityRecord_->Restart();
  if (streetSearch_) streetSearch_->Restart();
  SetStarted();
}

// A record's own street wins over the link's name. Use the answers before the next Start, which
// destroys the tasks and streets behind them.
const char* PoiAddressJob::GetStreet() const {
  if (!IsDone()) return "";
  if (HasTexts()) return reader_.street;
  return linkName_ ? linkName_->GetName() : nullptr;
}

const char* PoiAddressJob::GetCity() const {
  if (!IsDone()) return "";
  if (reader_.GetCityIndex() == PoiRecordReader::kExtraTextMarker) return reader_.extraText;
  return areaCity_ ? areaCity_->GetCityName() : nullptr;
}

const char* PoiAddressJob::GetZip() const {
  if (!IsDone()) return "";
  // The first street found supplies the ZIP. A record with its own texts starts no street search,
  // so its ZIP comes from the reader's city field.
  if (!streets_.empty()) return streets_.front()->GetZip();
  return HasTexts() ? reader_.city : "";
}

const char* PoiAddressJob::GetAreaName() const {
  if (!IsDone()) return "";
  if (reader_.GetCityIndex() == PoiRecordReader::kExtraTextMarker) return "";
  return areaCity_ ? areaCity_->GetAreaName() : nullptr;
}

const char* PoiAddressJob::GetOrder1() const {
  if (!IsDone()) return "";
  const char* top = cityRecord_ ? cityRecord_->GetTopAreaName() : nullptr;
  // Unlike the street, city and area answers, a missing name becomes an empty string here.
  return top != nullptr ? top : "";
}
