/*
 * Searches the POI blocks under a rectangle in stages kept in state_ and loadState_. BeginSearch
 * turns down a scale at which no category is shown, or else clears what the last search left.
 * StepSearch then runs Load, which lists the blocks and requests them, and Scan, which turns their
 * records into items and hands over to the address completion. A stage that has to wait returns
 * false, and OnDataReady wakes the worker to run it again. The number given to each listing tells
 * its end from block arrivals and from older listings.
 */
#include "search/PoiAreaSearchWorker.h"

#include <cstring>
#include <string>

#include "engine/GeoCoord.h"
#include "engine/LockFactory.h"
#include "engine/MapPoint.h"
#include "engine/NameCodec.h"
#include "engine/PoiTypeCatalog.h"
#include "engine/RoutePoint.h"
#include "engine/ScopedLock.h"
#include "engine/map/BlockCache.h"
#include "engine/map/MapFeature.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/PoiRecordReader.h"

namespace {

// User values tell the callbacks apart: a block answers with 5, listings with 17, 18 and so on, so
// no block arrival can pass for a listing's end.
constexpr std::uintptr_t kBlockValue = 5;
constexpr std::uintptr_t kCursorValue = 16;  // listings are numbered from here on
constexpr BlockLoadTag kPoiTag{0, 5};
constexpr std::uint32_t kLastLevel = 255;

// Text longer than the buffer is cut; the copy leaves the zeroed last byte alone, so the result
// stays terminated. Null gives an empty string.
std::string TitleCased(const char* text) {
  char buffer[DestinationRecord::kPoiTextSize] = {};
  std::strncpy(buffer, text != nullptr ? text : "", sizeof buffer - 1);
  TitleCaseName(buffer);
  return buffer;
}

// Holds the catalogue so that a reload cannot delete a type while it is read.
class CatalogHold {
 public:
  explicit CatalogHold(PoiTypeCatalog* catalog) : catalog_(catalog) { catalog_->Lock(); }
  ~CatalogHold() { catalog_->Unlock(); }
  // A copy would unlock the catalogue a second time.
  CatalogHold(const CatalogHold&) = delete;
  CatalogHold& operator=(const CatalogHold&) = delete;

 private:
  PoiTypeCatalog* catalog_;
};

}  // namespace

PoiAreaSearchWorker::PoiAreaSearchWorker(BlockCache* cache, LockFactory* locks, WorkerFactory* workers,
                                         const MapFilesInfo* files, PoiTypeCatalog* categories,
                                         RoutePointResolver* resolver)
    : MapItemWorker(cache, locks, workers, files, resolver, kCompleting), categories_(categories) {}

// Called here because the base destructor could no longer reach this class's overrides and
// members.
PoiAreaSearchWorker::~PoiAreaSearchWorker() { Shutdown(); }

bool PoiAreaSearchWorker::InitJobs() {
  cursorLock_.reset(lockFactory_->CreateLock());
  if (!cursorLock_) return false;
  cursor_.Bind(cache_, files_);
  cursor_.SetLock(cursorLock_.get());
  return true;
}

void PoiAreaSearchWorker::WithdrawJobs() {
  cursor_.Cancel();
  ReleaseBlocks();
  // Back to the start, so that the next Load makes a new listing instead of waiting for the
  // cancelled one.
  loadState_ = 0;
}

void PoiAreaSearchWorker::AwaitWithdrawnJobs() { cursor_.AwaitWithdrawnCalls(); }

void PoiAreaSearchWorker::OnDataReady(std::uintptr_t, std::uintptr_t value, std::uintptr_t) {
  // A listing abandoned for a newer one may still report (it finished on the reader's thread while
  // it was being cancelled): only the current listing's end counts.
  if (value >= kCursorValue && value == listing_.load()) listed_ = true;
  // Wakes after the flag is set, so that the woken Load finds it. A block's arrival sets nothing
  // here, as Load asks the request itself.
  Wake();
}

bool PoiAreaSearchWorker::WantsAddress(const DynMapItem& item) const { return item.destination.GetStreet()[0] == 0; }

void PoiAreaSearchWorker::TakeAddress(DynMapItem& item, const RoutePoint& found) {
  DestinationRecord& d = item.destination;
  d.SetCity(found.GetCity());
  d.SetZip(found.GetZip());
  d.SetStreet(found.GetStreet());
  d.SetOrder1(found.GetOrder1Area());
}

bool PoiAreaSearchWorker::IsScaleShown(std::uint16_t scale) {
  if (scale > kMaxScale || categories_ == nullptr) return false;
  CatalogHold hold(categories_);
  const std::int32_t count = categories_->GetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const PoiTypeInfo* type = categories_->GetTypeAt(i);
    if (type != nullptr && type->GetZoomMin() <= scale && scale <= type->GetZoomMax()) return true;
  }
  return false;
}

bool PoiAreaSearchWorker::StepSearch(Report&) {
  switch (state_.load()) {
    case kLoading:
      return Load();
    case kScanning:
      Scan();
      return true;
    default:
      return false;
  }
}

void PoiAreaSearchWorker::BeginSearch(Report& report) {
  if (!IsScaleShown(active_.scale.metresPerPixel)) {
    Finish(report, MapItemListener::kNotShown);
    return;
  }
  keys_.clear();
  ReleaseBlocks();
  listed_ = false;
  loadState_ = 0;
  state_ = kLoading;
}

// loadState_ lets a woken step resume where it waited: 0 nothing asked yet, 3 listing asked or
// complete, 5 blocks asked, 2 all blocks there.
bool PoiAreaSearchWorker::Load() {
  if (loadState_ == 0) {
    listed_ = false;
    // The number must be stored before the start, since the end may be reported before Start
    // returns and OnDataReady compares against it.
    listing_ = ++listings_ + kCursorValue;
    if (cursor_.Start(active_.rect, &keys_, listing_.load(), this) != 0) {
      loadState_ = 3;
      return false;  // the listing's end wakes the step
    }
    listed_ = true;
    loadState_ = 3;
  }
  if (loadState_ == 3) {
    if (!listed_) return false;
    for (const BlockKey& key : keys_) {
      auto request = std::make_unique<BlockRequest>();
      request->SetListener(this, kBlockValue);
      ++blocksAsked_;
      request->Ask(cache_, key, kPoiTag);
      blocks_.push_back(std::move(request));
    }
    loadState_ = 5;
  }
  for (auto& block : blocks_) {
    // Only a request that is pending and has not arrived holds the step back. Each wake checks the
    // list from its beginning, so the blocks may arrive in any order.
    if (block->IsPending() && !block->Arrived()) return false;  // the block's arrival wakes the step
  }
  loadState_ = 2;
  state_ = kScanning;
  return true;
}

void PoiAreaSearchWorker::ReleaseBlocks() {
  for (auto& block : blocks_) block->Reset();
  blocks_.clear();
}

void PoiAreaSearchWorker::Scan() {
  std::vector<PoiBlock> blocks;
  for (const auto& b : blocks_) {
    const PoiBlock block(b->Data(), b->Size());
    if (block.IsValid()) blocks.push_back(block);
  }
  const std::uint16_t scale = active_.scale.metresPerPixel;
  if (categories_ != nullptr) {
    // Held through all passes, because the type pointers found below stay in use while the records
    // are decoded.
    CatalogHold hold(categories_);
    // One pass per category level, lowest first; each pass finds the next level that occurs.
    std::uint32_t level = 0;
    // With levels 3 and 7 present, the pass for 0 finds next = 3, the pass for 3 adds its POIs and
    // finds 7, and the pass for 7 leaves next at 256, which ends the loop. Types with a level
    // above 255 get no pass.
    for (;;) {
      std::uint32_t next = kLastLevel + 1;
      for (const PoiBlock& block : blocks) {
        for (std::uint32_t g = 0; g < block.CategoryCount(); ++g) {
          const std::uint32_t id = MapItem::kPoiKeyBase + block.CategoryCode(g);
          const PoiTypeInfo* type = categories_->FindByCode(id, 0);
          if (type == nullptr) continue;
          const std::uint32_t typeLevel = type->GetPriority();
          if (typeLevel > level) {
            next = std::min(next, typeLevel);
            continue;
          }
          if (typeLevel < level || scale < type->GetZoomMin() || scale > type->GetZoomMax()) continue;
          const std::uint32_t first = block.CategoryFirstRecord(g);
          for (std::uint32_t r = first; r < first + block.CategoryRecordCount(g); ++r) {
            PoiRecordReader reader;
            reader.SetRecord(block.GetRecord(r), block);
            if ((reader.GetFlags() & PoiRecordReader::kFlagHidden) != 0 || !reader.Decode()) continue;
            const std::int32_t x = reader.GetX(), y = reader.GetY();
            if (!active_.rect.ContainsPoint(x, y)) continue;
            DynMapItem item;
            item.kind = DynMapItem::kPoi;
            item.iconId = type->GetIconId();
            DestinationRecord& d = item.destination;
            d.SetPoiTypeId(id);
            d.poiSearchType = DestinationRecord::kSearchNearVehicle;
            d.geocodeType = 0;
            GeoCoord where;
            where.SetFromMapPoint(MapPoint(x, y));
            d.latitude = where.latitude;
            d.longitude = where.longitude;
            d.SetName(TitleCased(reader.name).c_str());
            d.SetHouseNumber(reader.houseNumber);
            d.countryCode = block.CountryCode();
            if ((reader.GetFlags() & PoiRecordReader::kFlagStreetCity) != 0) {
              d.SetStreet(TitleCased(reader.street).c_str());
              d.SetZip(reader.city);
            } else {
              std::uint32_t link = 0;
              // Without a street of its own the POI keeps its link, from which the completion
              // looks up the address.
              if (reader.GetLinkId(link)) item.SetLinkId(link);
            }
            std::uint16_t cityRecord = 0, part = 0;
            if (reader.GetCityIndex() == PoiRecordReader::kExtraTextMarker) {
              d.SetCity(TitleCased(reader.extraText).c_str());
            } else if (block.GetCity(reader.GetCityIndex(), cityRecord, part)) {
              d.cityAdminNumber = part;
            }
            if (reader.phone[0] != 0) d.SetPoiAdditionalInfo(reader.phone);
            items_.push_back(std::move(item));
          }
        }
      }
      if (next > kLastLevel) break;
      level = next;
    }
  }
  // Not earlier: the views in blocks read the requests' data up to this point.
  ReleaseBlocks();
  StartCompleting();
}
