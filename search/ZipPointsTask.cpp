#include "search/ZipPointsTask.h"

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "search/CityRecord.h"

void ZipPointsTask::Start(const char* zip, std::uint32_t key, int fileIndex, const std::uint8_t* countryEntry,
                          MapDataServer* server, std::vector<RoutePoint*>* output) {
  NavJob::Start(server);
  output_ = output;
  zip_ = zip != nullptr ? zip : "";
  record_ = static_cast<std::uint16_t>(key & 0xFFFF);
  search_ = factory_.CreateNameSearch();
  search_->Start(zip_.c_str(), 2, fileIndex, 1, countryEntry, server);
  fetch_.Start(key & 0xFFFF, static_cast<std::uint32_t>(fileIndex), countryEntry, server);
}

void ZipPointsTask::AddPoint(const PostcodeMatch& match) {
  // A postcode shared by several places lists the positions of each: only this place's count.
  if (match.cityRecord != 0 && match.cityRecord != record_) return;
  auto* point = new RoutePoint;
  point->SetZip(match.text.c_str());
  GeoCoord coord;
  coord.SetFromMapPoint(MapPoint(match.x, match.y));
  point->latitude = coord.latitude;
  point->longitude = coord.longitude;
  output_->push_back(point);
}

void ZipPointsTask::Step() {
  if (IsStarted()) {
    search_->Step();
    if (!search_->IsDone()) return;
    // The positions of single postcodes; the walk ends at the first match that is none. A
    // position followed by more of its postcode takes those too.
    const std::vector<PostcodeMatch>& matches = search_->GetPostcodeMatches();
    const std::size_t before = output_ != nullptr ? output_->size() : 0;
    for (std::size_t i = 0; output_ != nullptr && i < matches.size(); ++i) {
      if ((matches[i].flags & PostcodeMatch::kPosition) == 0) break;
      AddPoint(matches[i]);
      while ((matches[i].flags & PostcodeMatch::kMore) != 0) {
        std::size_t next = i + 1;
        while (next < matches.size() && (matches[next].flags & PostcodeMatch::kPosition) == 0) ++next;
        if (next >= matches.size()) break;
        i = next;
        AddPoint(matches[i]);
      }
    }
    // The points made get the place's name from its record.
    if (output_ == nullptr || output_->size() == before) {
      SetDone();
      return;
    }
    SetStep2();
  }
  if (IsStep2()) {
    fetch_.Step();
    if (!fetch_.IsDone()) return;
    const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
    const char* name =
        fetch_.GetRecord() != nullptr && record.IsValid() ? record.GetPartEntry(0).GetNameList().First() : nullptr;
    if (name != nullptr && *name != 0) {
      for (RoutePoint* point : *output_) point->SetCity(name);
    }
    SetDone();
  }
}

void ZipPointsTask::Restart() {
  if (search_ != nullptr) search_->Restart();
  fetch_.Restart();
  SetStarted();
}
