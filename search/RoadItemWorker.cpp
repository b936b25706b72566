/*
 * Finds the named roads under a rectangle and makes one item for each distinct name in either of
 * two lists. The step gathers in stages held in gather_: it searches the blocks of each chosen
 * detail level, locates their name parts, loads all parts together, then lets RoadNameCollector
 * scan them. A call that completes at once lets the loop go on; otherwise the step returns, and
 * OnDataReady wakes it when the awaited ticket reports. The collector keeps street names, with any
 * typed name in front, apart from typed names that stand alone.
 */
#include "search/RoadItemWorker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/GeoCoord.h"
#include "engine/LockFactory.h"
#include "engine/MapPoint.h"
#include "engine/NameCodec.h"
#include "engine/RoutePoint.h"
#include "engine/ScopedLock.h"
#include "engine/map/LabelPool.h"
#include "engine/map/MapAttributePart.h"
#include "engine/map/MapBlock.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/MapNameRecord.h"
#include "foundation/TextFunctions.h"

namespace {

// Tickets of asynchronous starts are numbered from here on.
constexpr std::uintptr_t kFirstTicket = 16;
// The detail levels by scale: level n is searched below its bound (the sixth level of a map that
// has one, as the road layer draws it).
constexpr std::uint16_t kLevelBelow[6] = {10000, 300, 100, 40, 20, 10};
// A section header's byte 1 bit 2: the section does not carry the street name.
constexpr std::uint8_t kNoStreetName = 0x04;

// The road class of an element: its kind, or for kind 0 class 12 when the attribute's bit 7 is set.
std::uint8_t RoadClass(const MapElement& element, const MapAttributeEntry& entry) {
  return element.Kind() != 0 ? element.Kind() : entry.KindForKindZero();
}

bool ContainsName(const std::vector<RoadNameCollector::Road>& list, const std::string& name) {
  // Case is ignored, so MAIN STREET and Main Street count as one road.
  return std::any_of(list.begin(), list.end(),
                     [&](const RoadNameCollector::Road& r) { return StrCompareNoCasePos(r.name.c_str(), name.c_str()) == 0; });
}

}  // namespace

// ---- RoadNameCollector

void RoadNameCollector::ScanBlock(const std::uint8_t* geometry, std::uint32_t geometrySize,
                                  const std::uint8_t* attributes, std::uint32_t attributeSize,
                                  const std::uint8_t* names, std::uint32_t namesSize, std::uint32_t blockId) {
  if (geometry == nullptr || attributes == nullptr) return;
  const MapBlock block(geometry, geometrySize);
  const MapAttributePart attributePart(attributes, attributeSize);
  if (!block.IsValid() || !attributePart.IsValid()) return;
  std::vector<MapPoint> points;
  for (std::uint32_t e = 0; e < block.Head().elementCount; ++e) {
    const MapElement element = block.GetElementView(e);
    const std::optional<MapAttributeEntry> entry = attributePart.GetEntry(e);
    if (!element.IsValid() || !entry) continue;
    const std::uint8_t roadClass = RoadClass(element, *entry);
    const bool onlySection = element.PolylineCount() == 1;
    MapPolyline section;
    for (std::uint32_t k = 0; k < element.PolylineCount(); ++k) {
      // Each section is found from the one before it, so section must hold the last payload even
      // when its points were skipped.
      section = k == 0 ? element.GetPayload(nullptr) : element.GetPayload(&section);
      if (section.Data() == nullptr) break;
      if (!block.GetPolylinePoints(section, entry->firstNode, entry->lastNode, points)) continue;
      // Every point of an element lies within its length of its first point: a long element whose
      // first point is farther than that from the rectangle is passed over.
      if (k == 0 && !(onlySection && section.DeltaCount() < 2)) {
        // Worked out in 64 bits and clamped, because a point near the end of the int range would
        // overflow once the reach is added.
        const std::int64_t r = MetersToMapUnits(entry->Length(), points[0].y);
        const IntRect reach(static_cast<int>(std::max<std::int64_t>(points[0].x - r, INT32_MIN)),
                            static_cast<int>(std::min<std::int64_t>(points[0].y + r, INT32_MAX)),
                            static_cast<int>(std::min<std::int64_t>(points[0].x + r, INT32_MAX)),
                            static_cast<int>(std::max<std::int64_t>(points[0].y - r, INT32_MIN)));
        if (!reach.Intersects(rect_)) continue;
      }
      MapPoint previous = points[0];
      for (std::size_t i = 1; i < points.size(); ++i) {
        const MapPoint& p = points[i];
        // Steps below the tolerance on both axes are skipped while previous stays, so that small
        // steps add up. With tolerance 10 and x at 0, 4, 8 and 12 on one y, the points at 4 and 8
        // are passed over and one segment from 0 to 12 is tested.
        if (std::abs(p.x - previous.x) < tolerance_ && std::abs(p.y - previous.y) < tolerance_) continue;
        int x1 = previous.x, y1 = previous.y, x2 = p.x, y2 = p.y;
        if (rect_.ClipLine(x1, y1, x2, y2)) {
          // The section's first segment through the rectangle names it; the rest of the section
          // adds nothing more.
          Road road;
          road.roadClass = roadClass;
          // Block number above, element number in the low 8 bits: element 5 of block 0x1234 gives
          // 0x123405. MakeItems stores it as the item's link id.
          road.elementReference = (blockId << 8) | (e & 0xFF);
          // The segment's unclipped start, so the position can lie outside the rectangle.
          road.x = previous.x;
          road.y = previous.y;
          AddRoad(names, namesSize, e, section.Byte1(), std::move(road));
          break;
        }
        previous = p;
      }
    }
  }
}

// Sorts a road into one of two lists. With a usable street name it goes to combined_, as typed
// name, space and street; otherwise its typed name alone goes to coded_. A road with neither is
// dropped, and a name already in its list is ignored, so the first road found under a name is the
// one kept.
void RoadNameCollector::AddRoad(const std::uint8_t* names, std::uint32_t namesSize, std::uint32_t element,
                                std::uint8_t byte1, Road road) {
  MapNameRecord record;
  if (names == nullptr || record.InitFromElement(names, namesSize, element) != 1) return;
  std::uint8_t kind = 255, subKind = 255;
  const char* typed = record.GetPreferredName(&kind, &subKind);
  if (typed == nullptr && record.GetTypedNameCount() != 0) typed = record.GetTypedName(0, &kind);
  if (typed != nullptr && *typed == 0) typed = nullptr;
  std::uint8_t code = 0;
  const char* primary = record.GetPrimaryName(&code);
  if (primary != nullptr && *primary != 0 && road.roadClass != 0 && road.roadClass != 12 &&
      (byte1 & kNoStreetName) == 0) {
    // The number keeps its case; the street name is title-cased and cut to fit.
    std::string name = typed != nullptr ? std::string(typed) + " " : std::string();
    // Must be cut before room is computed, which would otherwise wrap below zero.
    if (name.size() > kMaxName) name.resize(kMaxName);
    char street[kMaxName + 1];
    const std::size_t room = kMaxName - name.size();
    const std::size_t length = std::min(std::strlen(primary), room);
    std::memcpy(street, primary, length);
    street[length] = 0;
    TitleCaseName(street);
    name += street;
    // Compared after the cut, so two long names that agree up to kMaxName characters count as one.
    if (!ContainsName(combined_, name)) {
      road.name = std::move(name);
      combined_.push_back(std::move(road));
    }
    // Returns for a duplicate too, so that a road with a usable street name does not also land in
    // coded_.
    return;
  }
  if (typed == nullptr) return;
  std::string name(typed);
  if (name.size() > kMaxName) name.resize(kMaxName);
  if (ContainsName(coded_, name)) return;
  road.name = std::move(name);
  road.category = record.GetCategory();
  road.kind = kind;
  coded_.push_back(std::move(road));
}

// ---- RoadItemWorker

RoadItemWorker::RoadItemWorker(BlockCache* cache, LockFactory* locks, WorkerFactory* workers,
                               const MapFilesInfo* files, RoutePointResolver* resolver)
    : MapItemWorker(cache, locks, workers, files, resolver, kCompleting),
      search_(cache, files),
      lookup_(cache, files),
      loader_(cache, nullptr) {}

// Has to come before the jobs and their lock are destroyed as members.
RoadItemWorker::~RoadItemWorker() { Shutdown(); }

bool RoadItemWorker::InitJobs() {
  jobLock_.reset(lockFactory_->CreateLock());
  if (!jobLock_) return false;
  search_.SetLock(jobLock_.get());
  lookup_.SetLock(jobLock_.get());
  loader_.Bind(cache_, jobLock_.get());
  return true;
}

void RoadItemWorker::AwaitWithdrawnJobs() {
  search_.AwaitWithdrawnCalls();
  lookup_.AwaitWithdrawnCalls();
  loader_.AwaitWithdrawnCalls();
}

// A level count other than 5 or 6 selects nothing. At scale 50 the bounds 10000, 300 and 100 lie
// above it, so levels 0, 1 and 2 are searched; at scale 15 it is levels 0 to 4.
std::vector<std::uint32_t> RoadItemWorker::SelectLevels(std::uint32_t levelCount, std::uint16_t scale) {
  std::vector<std::uint32_t> levels;
  if (levelCount != 5 && levelCount != 6) return levels;
  for (std::uint32_t level = 0; level < levelCount; ++level) {
    if (scale < kLevelBelow[level]) levels.push_back(level);
  }
  return levels;
}

bool RoadItemWorker::AcceptsRequest(const MapItemScale& scale, bool busy) {
  return !busy && scale.metresPerPixel <= kMaxScale;
}

// Must be called before the start it numbers: the job may report before its start call returns,
// and that report counts only if awaited_ already holds the ticket.
std::uintptr_t RoadItemWorker::NextTicket() {
  const std::uintptr_t ticket = ++tickets_ + kFirstTicket;
  arrived_ = false;
  awaited_ = ticket;
  return ticket;
}

// Uses up the arrival; with awaited_ at 0, a repeated report of the same ticket is ignored.
bool RoadItemWorker::TakeArrival() {
  if (!arrived_) return false;
  arrived_ = false;
  awaited_ = 0;
  return true;
}

void RoadItemWorker::OnDataReady(std::uintptr_t, std::uintptr_t value, std::uintptr_t) {
  // A search, lookup or load withdrawn meanwhile may still report: only the awaited one counts.
  if (value != 0 && value == awaited_.load()) arrived_ = true;
  Wake();
}

// The street stays as MakeItems set it from the map.
void RoadItemWorker::TakeAddress(DynMapItem& item, const RoutePoint& found) {
  DestinationRecord& d = item.destination;
  d.SetCity(found.GetCity());
  d.SetZip(found.GetZip());
  d.SetOrder1(found.GetOrder1Area());
}

void RoadItemWorker::WithdrawJobs() {
  // Cleared first, so that a report coming in during the cancelling is not taken for an arrival.
  awaited_ = 0;
  arrived_ = false;
  // Each takes the job lock; withdrawing a job that does not run does nothing.
  search_.Cancel();
  lookup_.Cancel();
  // Before the vectors are cleared, because a running load fills entries_.
  loader_.ReleaseOrCancel();
  entries_.clear();
  parts_.clear();
}

void RoadItemWorker::BeginSearch(Report&) {
  levels_ = SelectLevels(files_->levelCount, active_.scale.metresPerPixel);
  found_.clear();
  locators_.clear();
  located_.clear();
  gather_ = kStart;
  state_ = kGathering;
}

// Runs again after each wake, whatever caused it: a waiting stage returns false once more until
// TakeArrival confirms its own ticket.
bool RoadItemWorker::StepSearch(Report&) {
  if (state_ != kGathering) return false;
  for (;;) {
    switch (gather_) {
      case kStart:
        // The finest level first, then each coarser one.
        levelIndex_ = levels_.size();
        gather_ = kLevels;
        awaited_ = 0;
        arrived_ = false;
        break;
      case kLevels: {
        // A ticket still awaited on entry means that the previous level's search was left running,
        // so its blocks are taken over before the next level starts.
        if (awaited_ != 0) {
          if (!TakeArrival()) return false;  // the search's end wakes the step
          found_.insert(found_.end(), levelFound_.begin(), levelFound_.end());
        }
        if (levelIndex_ == 0 || levels_[levelIndex_ - 1] >= files_->levelCount) {
          // The result arrays get their full size before the first lookup, since lookups write
          // through pointers into them and later growth would move the elements.
          locators_.assign(found_.size(), ObjectLocator());
          located_.assign(found_.size(), 0);
          lookupIndex_ = 0;
          gather_ = kLookups;
          break;
        }
        // levels_ ascends, so counting the index down takes the finest level first: 2, 1, 0 at
        // scale 50.
        const std::uint32_t level = levels_[--levelIndex_];
        levelFound_.clear();
        const std::uintptr_t ticket = NextTicket();
        if (search_.StartInRect(level, active_.rect, &levelFound_, ticket, this) != 0) return false;
        awaited_ = 0;
        found_.insert(found_.end(), levelFound_.begin(), levelFound_.end());
        break;
      }
      case kLookups:
        while (lookupIndex_ < found_.size()) {
          const std::uintptr_t ticket = NextTicket();
          if (lookup_.Start(found_[lookupIndex_].blockId, &locators_[lookupIndex_], &located_[lookupIndex_], ticket,
                            this) != 0) {
            gather_ = kLookupWaiting;
            return false;
          }
          awaited_ = 0;
          ++lookupIndex_;
        }
        gather_ = kLoad;
        break;
      case kLookupWaiting:
        if (!TakeArrival()) return false;  // the lookup's end wakes the step
        // The index still names the block just looked up, so it moves on only now.
        ++lookupIndex_;
        gather_ = kLookups;
        break;
      case kLoad: {
        entries_.clear();
        parts_.clear();
        for (std::size_t i = 0; i < found_.size(); ++i) {
          BlockParts p;
          // Kept as indexes, not pointers, because entries_ may move while it grows.
          p.geometry = static_cast<int>(entries_.size());
          entries_.emplace_back(found_[i].geometryKey);
          p.attributes = static_cast<int>(entries_.size());
          entries_.emplace_back(found_[i].attributeKey);
          // A block whose name part cannot be located yields roads without names, so no items.
          if (located_[i] != 0 && locators_[i].partC.storedSize != 0) {
            p.names = static_cast<int>(entries_.size());
            entries_.emplace_back(locators_[i].partC);
          }
          parts_.push_back(p);
        }
        if (entries_.empty()) {
          gather_ = kScan;
          break;
        }
        const std::uintptr_t ticket = NextTicket();
        // The loader works on the array itself, so entries_ must be complete here and stay
        // unchanged until the load has ended or been cancelled.
        if (loader_.Load(entries_.data(), static_cast<std::uint32_t>(entries_.size()), ticket, this, 0) != 0) {
          gather_ = kLoading;
          return false;
        }
        awaited_ = 0;
        gather_ = kScan;
        break;
      }
      case kLoading:
        if (!TakeArrival()) return false;  // the last block's arrival wakes the step
        gather_ = kScan;
        break;
      case kScan:
        MakeItems();
        // Only after MakeItems, which reads the loaded bytes in place.
        loader_.ReleaseAll();
        entries_.clear();
        parts_.clear();
        StartCompleting();
        return true;
      default:
        return false;
    }
  }
}

void RoadItemWorker::MakeItems() {
  // One collector serves all blocks, so a name is unique across blocks and levels within its list.
  // The finest level's blocks come first, so its road is the one kept.
  RoadNameCollector collector(active_.rect, active_.scale.unitsPerPixel);
  auto data = [&](int index, std::uint32_t& size) -> const std::uint8_t* {
    size = 0;
    // A negative index stands for a part that was not loaded; it gives null and size 0, just like
    // an entry without data.
    if (index < 0) return nullptr;
    const std::uint8_t* p = entries_[static_cast<std::size_t>(index)].data;
    if (p != nullptr) size = cache_->GetDataSize(p);
    return p;
  };
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    std::uint32_t geometrySize = 0, attributeSize = 0, namesSize = 0;
    const std::uint8_t* geometry = data(parts_[i].geometry, geometrySize);
    const std::uint8_t* attributes = data(parts_[i].attributes, attributeSize);
    const std::uint8_t* names = data(parts_[i].names, namesSize);
    collector.ScanBlock(geometry, geometrySize, attributes, attributeSize, names, namesSize,
                        located_[i] != 0 ? locators_[i].id : found_[i].blockId);
  }
  // Names with a street come first, then the typed names alone.
  for (const auto* list : {&collector.Combined(), &collector.Coded()}) {
    for (const RoadNameCollector::Road& road : *list) {
      DynMapItem item;
      item.kind = DynMapItem::kRoad;
      item.SetLinkId(road.elementReference);
      DestinationRecord& d = item.destination;
      d.geocodeType = 0;
      GeoCoord where;
      where.SetFromMapPoint(MapPoint(road.x, road.y));
      d.latitude = where.latitude;
      d.longitude = where.longitude;
      d.SetStreet(road.name.c_str());
      items_.push_back(std::move(item));
    }
  }
}
