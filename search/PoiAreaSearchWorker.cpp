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

constexpr std::uintptr_t kBlockValue = 5;
constexpr std::uintptr_t kCursorValue = 16;  // listings are numbered from here on
constexpr BlockLoadTag kPoiTag{0, 5};
constexpr std::uint32_t kLastLevel = 255;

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
  CatalogHold(const CatalogHold&) = delete;
  CatalogHold& operator=(const CatalogHold&) = delete;

 private:
  PoiTypeCatalog* catalog_;
};

}  // namespace

PoiAreaSearchWorker::PoiAreaSearchWorker(BlockCache* cache, LockFactory* locks, WorkerFactory* workers,
                                         const MapFilesInfo* files, PoiTypeCatalog* categories,
                                         RoutePointResolver* resolver)
    : cache_(cache), lockFactory_(locks), workers_(workers), files_(files), categories_(categories), resolver_(resolver) {}

PoiAreaSearchWorker::~PoiAreaSearchWorker() {
  Shutdown();
  for (RoutePoint* p : lookup_) delete p;
}

bool PoiAreaSearchWorker::Init() {
  if (state_ != kOff) return true;
  if (lockFactory_ == nullptr || workers_ == nullptr) return false;
  workerLock_.reset(lockFactory_->CreateLock());
  requestLock_.reset(lockFactory_->CreateLock());
  handleLock_.reset(lockFactory_->CreateLock());
  cursorLock_.reset(lockFactory_->CreateLock());
  if (!workerLock_ || !requestLock_ || !handleLock_ || !cursorLock_) return false;
  cursor_.Bind(cache_, files_);
  cursor_.SetLock(cursorLock_.get());
  std::unique_ptr<WorkerHandle> handle(workers_->CreateWorker(this));
  if (!handle) return false;
  {
    ScopedLock hold(handleLock_.get());
    handle_ = std::move(handle);
  }
  state_ = kIdle;
  if (!handle_->Start()) {
    state_ = kOff;
    ScopedLock hold(handleLock_.get());
    handle_.reset();
    return false;
  }
  return true;
}

void PoiAreaSearchWorker::Shutdown() {
  if (state_ == kOff) return;
  Cancel();
  if (handle_) handle_->Stop();
  std::unique_ptr<WorkerHandle> stopped;
  {
    // A completion may be waking the worker on another thread right now: the handle goes only once
    // no wake holds it.
    ScopedLock hold(handleLock_.get());
    stopped = std::move(handle_);
  }
  stopped.reset();
  {
    ScopedLock hold(workerLock_.get());
    cursor_.Cancel();
    ReleaseBlocks();
    // A link search in work is withdrawn; its report, should it still come, finds the worker off.
    if (lookupPending_ && resolver_ != nullptr) resolver_->Cancel();
    lookupPending_ = false;
    items_.clear();
    state_ = kOff;
  }
  cursor_.AwaitWithdrawnCalls();
}

bool PoiAreaSearchWorker::Search(const IntRect& rect, MapItemScale scale, MapItemListener* listener) {
  if (state_ == kOff || cache_ == nullptr || files_ == nullptr || !files_->IsUsable()) return false;
  {
    ScopedLock hold(requestLock_.get());
    pending_ = Request{rect, scale, listener};
    requestPending_ = true;
    stop_ = true;
  }
  Wake();
  return true;
}

void PoiAreaSearchWorker::Cancel() {
  if (state_ == kOff) return;
  {
    ScopedLock hold(requestLock_.get());
    requestPending_ = false;
    stop_ = true;
  }
  Wake();
}

bool PoiAreaSearchWorker::IsBusy() { return state_ != kIdle || requestPending_; }

void PoiAreaSearchWorker::Wake() {
  ScopedLock hold(handleLock_.get());
  if (handle_) handle_->Wake();
}

void PoiAreaSearchWorker::OnDataReady(std::uintptr_t, std::uintptr_t value, std::uintptr_t) {
  // A listing abandoned for a newer one may still report (it finished on the reader's thread while
  // it was being cancelled): only the current listing's end counts.
  if (value >= kCursorValue && value == listing_.load()) listed_ = true;
  Wake();
}

void PoiAreaSearchWorker::OnResolution(int event, int) {
  if (event == kProgress) return;
  {
    ScopedLock hold(workerLock_.get());
    if (!lookupPending_) return;
    lookupPending_ = false;
    if (!lookup_.empty() && itemCursor_ < items_.size()) {
      const RoutePoint& found = *lookup_.front();
      DestinationRecord& d = items_[itemCursor_].destination;
      d.SetCity(found.GetCity());
      d.SetZip(found.GetZip());
      d.SetStreet(found.GetStreet());
      d.SetOrder1(found.GetOrder1Area());
    }
    for (RoutePoint* p : lookup_) delete p;
    lookup_.clear();
    ++itemCursor_;
  }
  Wake();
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

bool PoiAreaSearchWorker::Step() {
  Report report;
  bool more = false;
  {
    ScopedLock hold(workerLock_.get());
    if (state_ == kOff) return false;
    if (state_ != kIdle && stop_ && !lookupPending_) {
      more = Abandon(report);
    } else {
      switch (state_.load()) {
        case kIdle:
          more = TakeRequest(report);
          break;
        case kLoading:
          more = Load();
          break;
        case kScanning:
          Scan();
          more = true;
          break;
        case kCompleting:
          more = Complete(report);
          break;
        default:
          break;
      }
    }
  }
  if (report.listener != nullptr) report.listener->OnResults(this, report.items, report.status);
  return more;
}

void PoiAreaSearchWorker::Finish(Report& report, int status) {
  report.listener = active_.listener;
  report.items = std::move(items_);
  report.status = status;
  items_.clear();
  active_.listener = nullptr;
  itemCursor_ = 0;
  loadState_ = 0;
  state_ = kIdle;
}

bool PoiAreaSearchWorker::Abandon(Report& report) {
  cursor_.Cancel();
  ReleaseBlocks();
  Finish(report, MapItemListener::kAbandoned);
  return true;  // a newer request may wait
}

bool PoiAreaSearchWorker::TakeRequest(Report& report) {
  {
    ScopedLock hold(requestLock_.get());
    if (!requestPending_) {
      stop_ = false;
      return false;
    }
    requestPending_ = false;
    active_ = pending_;
    stop_ = false;
  }
  items_.clear();
  if (!IsScaleShown(active_.scale.metresPerPixel)) {
    Finish(report, MapItemListener::kNotShown);
    return true;
  }
  keys_.clear();
  ReleaseBlocks();
  listed_ = false;
  loadState_ = 0;
  state_ = kLoading;
  return true;
}

bool PoiAreaSearchWorker::Load() {
  if (loadState_ == 0) {
    listed_ = false;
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
    CatalogHold hold(categories_);
    // One pass per category level, lowest first; each pass finds the next level that occurs.
    std::uint32_t level = 0;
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
  ReleaseBlocks();
  state_ = kCompleting;
  itemCursor_ = 0;
}

bool PoiAreaSearchWorker::Complete(Report& report) {
  if (lookupPending_) return false;  // the resolver's report wakes the step
  while (itemCursor_ < items_.size()) {
    DynMapItem& item = items_[itemCursor_];
    std::uint32_t link = 0;
    if (item.destination.GetStreet()[0] != 0 || !item.GetLinkId(link) || resolver_ == nullptr) {
      ++itemCursor_;
      continue;
    }
    if (stop_) return true;  // the next step abandons
    for (RoutePoint* p : lookup_) delete p;
    lookup_.clear();
    lookupPending_ = true;
    if (!resolver_->StartPrefixSearch(link, &lookup_, this)) {
      // The resolver is busy (an address input, another search): no address for this item.
      lookupPending_ = false;
      ++itemCursor_;
      continue;
    }
    return false;
  }
  Finish(report, items_.empty() ? MapItemListener::kNothingFound : MapItemListener::kItems);
  return true;
}
