/*
 * Finds the stored point of one address by reading nearby POI blocks and comparing their records
 * with the wanted street and number. Start lists the blocks of a search rectangle into blocks_,
 * Step then reads them one after another, and Scan updates the best match after each. Step returns
 * whenever a read is unfinished, so it has to be called until the job is done.
 */
#include "search/AddressPointJob.h"

#include <cmath>

#include "engine/map/PoiRecordReader.h"
#include "foundation/TextFunctions.h"
#include "search/NearbySearchJob.h"

namespace {

std::string UpperCased(const char* text) {
  std::string out = text != nullptr ? text : "";
  StrToUpperInPlace(out.data());
  return out;
}

}  // namespace

void AddressPointJob::Start(const MapPoint& near, const char* street, const char* number, MapDataServer* server) {
  Restart();
  NavJob::Start(server);
  near_ = near;
  street_ = UpperCased(street);
  number_ = UpperCased(number);
  found_ = false;
  blocks_.clear();
  // Without a street, number or server the job is done at once, with found_ already false.
  if (street_.empty() || number_.empty() || server == nullptr) {
    SetDone();
    return;
  }
  blockList_.Start(NearbySearchJob::SearchRect(near_, kRadiusKm), &blocks_, GetBoundServer());
}

void AddressPointJob::Restart() {
  if (!blockList_.IsDone()) blockList_.Restart();
  blockRead_.Restart();
  SetStarted();
}

void AddressPointJob::Step() {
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
  // A read that finishes at once lets the loop go on to the next block within the same call; an
  // invalid block is passed over.
  while (IsStep2()) {
    blockRead_.Step();
    if (!blockRead_.IsDone()) return;
    const PoiBlock block(blockRead_.GetData(), blockRead_.GetSize());
    if (block.IsValid()) Scan(block);
    if (++blockIndex_ >= blocks_.size()) {
      SetDone();
      return;
    }
    blockRead_.Start(blocks_[blockIndex_], GetBoundServer());
  }
}

void AddressPointJob::Scan(const PoiBlock& block) {
  PoiRecordReader reader;
  for (std::uint32_t g = 0; g < block.CategoryCount(); ++g) {
    if (block.CategoryCode(g) != kCategory) continue;
    const std::uint32_t first = block.CategoryFirstRecord(g);
    for (std::uint32_t r = first; r < first + block.CategoryRecordCount(g); ++r) {
      const std::uint8_t* record = block.GetRecord(r);
      if (record == nullptr) continue;
      reader.SetRecord(record, block);
      if ((reader.GetFlags() & PoiRecordReader::kFlagHidden) != 0 || !reader.Decode()) continue;
      if (UpperCased(reader.houseNumber) != number_ || UpperCased(reader.street) != street_) continue;
      const MapPoint at(reader.GetX(), reader.GetY());
      const double d = std::hypot(double(at.x) - near_.x, double(at.y) - near_.y);
      // best_ counts only once found_ is set, as Start leaves its old value. At equal distance the
      // earlier record stays.
      if (found_ && d >= best_) continue;
      found_ = true;
      best_ = d;
      position_ = at;
    }
  }
}
