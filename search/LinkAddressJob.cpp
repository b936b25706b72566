/*
 * Turns a link id into one route point through a chain of jobs. name_ supplies the code pair and
 * the country, ChooseFile and fetch_ try the files in turn until one yields the place record, then
 * areas_ and detail_ run side by side and MakeRoutePoint joins what they found. The job also ends
 * as done when there is no place, so only the output list shows whether an address was made.
 */
#include "search/LinkAddressJob.h"

#include <string>

#include "engine/GeoCoord.h"
#include "engine/RoutePoint.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "engine/mapserver/MapDataServer.h"
#include "search/CityRecord.h"
#include "search/PlaceLevel.h"

void LinkAddressJob::Start(std::uint32_t linkId, MapDataServer* server, std::vector<RoutePoint*>* output) {
  Restart();
  NavJob::Start(server);
  linkId_ = linkId;
  server_ = server;
  output_ = output;
  file_ = 0;
  name_.StartForLink(linkId, server);
  SetStep2();
}

void LinkAddressJob::Restart() {
  name_.Restart();
  detail_.Restart();
  fetch_.Restart();
  areas_.Restart();
  SetStarted();
}

void LinkAddressJob::Step() {
  switch (GetState()) {
    case kStep2:
      name_.Step();
      if (!name_.IsDone()) return;
      // Without a code pair the link lies in no place: nothing to fetch.
      if (name_.IsEmpty() || !name_.GetCodePair(cityRecord_, tableIndex_) || name_.GetCategoryCode() < 0) {
        SetDone();
        return;
      }
      country_ = static_cast<std::uint8_t>(name_.GetCategoryCode());
      SetStep3();
      return;
    case kStep3:
      ChooseFile();
      return;
    case kStep6:
      fetch_.Step();
      if (!fetch_.IsDone()) return;
      if (fetch_.GetRecord() == nullptr) {
        // Without this step ChooseFile would pick the same file again, as it goes on from file_.
        ++file_;
        SetStep3();
        return;
      }
      areas_.Start(cityRecord_, file_, countryRecord_, server_);
      detail_.StartForLink(linkId_, server_);
      SetStep7();
      return;
    case kStep7:
      // The two jobs may finish in either order; the one already done is not stepped again.
      if (!areas_.IsDone()) areas_.Step();
      if (!detail_.IsDone()) detail_.Step();
      if (!areas_.IsDone() || !detail_.IsDone()) return;
      MakeRoutePoint();
      SetDone();
      return;
    default:
      return;
  }
}

void LinkAddressJob::ChooseFile() {
  const MapFilesInfo* files = server_ != nullptr ? server_->GetMapFiles() : nullptr;
  const std::uint32_t count = files != nullptr && files->IsUsable() ? files->GetEntries().GetCount() : 0;
  for (; file_ < count; ++file_) {
    const MapFileEntry* file = files->GetEntries().GetAt(file_);
    if (file == nullptr || !file->IsOpen() || file->GetCountryTable() == nullptr) continue;
    const std::uint8_t* country = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), country_);
    if (country == nullptr) continue;
    fetch_.Start(cityRecord_, file_, country, server_);
    // Kept past this call, since areas_ needs the country record once the fetch has succeeded.
    countryRecord_ = country;
    SetStep6();
    return;
  }
  // No file holds the place.
  SetDone();
}

// Needs fetch_, areas_ and detail_ finished. A missing postcode, street, area or midpoint leaves
// that field as the new point has it; the point is delivered all the same.
void LinkAddressJob::MakeRoutePoint() {
  if (output_ == nullptr) return;
  const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
  const PartTable table(record, fetch_.GetTrailing(), fetch_.GetTrailingSize());
  const PartTableEntry entry = table.GetEntry(tableIndex_);
  auto* point = new RoutePoint;
  point->slot = static_cast<std::int32_t>(file_);
  point->countryCode = country_;
  point->SetSideStreet("");
  std::uint16_t admin = 0;
  if (entry.IsValid()) {
    point->cityClusterId = static_cast<std::int16_t>(entry.GetCityRecord());
    admin = entry.GetPartNumber();
    point->cityAdminNumber = static_cast<std::int16_t>(admin);
    char postcode[PartTableEntry::kPostcodeCapacity] = {};
    if (entry.GetPostcode(postcode)) point->SetZip(postcode);
  }
  // The place, and the part the link lies in when that has a name of its own.
  const char* main = record.GetPartEntry(0).GetNameList().First();
  std::string city = main != nullptr ? std::string(main).substr(0, 49) : std::string();
  // Number 0 is the place itself and also what an invalid entry leaves; in both cases the place
  // name stands alone.
  const char* part = admin != 0 ? record.GetPartEntry(admin).GetNameList().First() : nullptr;
  // Place "Alpha" with part "Beta" gives "Alpha/Beta"; a part also named "Alpha" adds nothing. The
  // joined text is cut to 49 bytes again.
  if (part != nullptr && std::string(part).substr(0, 50) != city.substr(0, 50)) city = (city + "/" + part).substr(0, 49);
  point->SetCity(PlaceLevel::TitleCased(city.c_str()).c_str());
  const char* street = name_.GetName().CStr();
  if (street != nullptr && *street != 0) point->SetStreet(PlaceLevel::TitleCased(street).c_str());
  if (areas_.GetTopAreaName() != nullptr) point->SetOrder1Area(PlaceLevel::TitleCased(areas_.GetTopAreaName()).c_str());
  GeoCoord middle;
  if (detail_.GetMidpoint(middle)) {
    point->latitude = middle.latitude;
    point->longitude = middle.longitude;
  }
  // The job keeps no hold on the point: whoever owns the output list deletes it.
  output_->push_back(point);
}
