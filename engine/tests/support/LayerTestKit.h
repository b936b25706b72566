// Shared by the map layer tests (engine and navengine): the engine's real map stack over map files
// held in memory (MemoryMapStack.h), host catalogues of POI types and traffic event types, a
// recording ready listener, and readers of the layers' output lists.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/LayerQueryOutput.h"
#include "engine/MapQueryProvider.h"
#include "engine/PoiTypeCatalog.h"
#include "engine/map/LabelPool.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "engine/tests/support/TtiCatalogDouble.h"

namespace layerkit {

using memorymap::HeapPool;
using memorymap::Locks;
using memorymap::MapStack;
using memorymap::MemoryMapFiles;
using memorymap::NoStorage;
using memorymap::RecursiveLock;

class ReadyRecorder : public LayerReadyListener {
 public:
  void OnLayerReady(MapQueryProvider* provider) override {
    last = provider;
    ++calls;
  }
  std::atomic<MapQueryProvider*> last{nullptr};
  std::atomic<int> calls{0};
};

struct PoiType : PoiTypeInfo {
  PoiType(std::uint8_t drawLevel, std::uint16_t minimum, std::uint16_t maximum)
      : priority(drawLevel), zoomMin(minimum), zoomMax(maximum) {}
  const char* GetName() const override { return nullptr; }
  std::uint8_t GetPriority() const override { return priority; }
  std::uint16_t GetZoomMin() const override { return zoomMin; }
  std::uint16_t GetZoomMax() const override { return zoomMax; }
  bool IsVisible() const override { return visible; }
  std::int32_t GetIconId() const override { return iconId; }
  void GetLabelOffsets(int& left, int& top, int& right, int& bottom) const override {
    left = labelOffsets[0];
    top = labelOffsets[1];
    right = labelOffsets[2];
    bottom = labelOffsets[3];
  }
  std::uint8_t priority;
  std::uint16_t zoomMin;
  std::uint16_t zoomMax;
  bool visible = true;
  std::int32_t iconId = -1;
  int labelOffsets[4] = {0, 0, -1, -1};  // empty: the label takes the icon's rectangle
};

// POI types by key (the second key word is not used, as in the map view's table).
class PoiCatalog : public PoiTypeCatalog {
 public:
  PoiType& Add(std::uint32_t key, std::uint8_t drawLevel, std::uint16_t minimum, std::uint16_t maximum) {
    types_.push_back({key, std::make_unique<PoiType>(drawLevel, minimum, maximum)});
    return *types_.back().type;
  }
  // A POI category of the map (key 0x03000000 + code).
  void AddCategory(std::uint16_t code, std::uint8_t drawLevel, std::uint16_t minimum = 1,
                   std::uint16_t maximum = 65535) {
    Add(MapItem::kPoiKeyBase + code, drawLevel, minimum, maximum);
  }
  const PoiTypeInfo* FindByCode(std::uint32_t key, std::uint32_t) override {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    ++lookups;
    for (const auto& t : types_) {
      if (t.key == key) return t.type.get();
    }
    return nullptr;
  }
  const PoiTypeInfo* GetTypeAt(std::int32_t index) override {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    return index >= 0 && index < GetCount() ? types_[static_cast<std::size_t>(index)].type.get() : nullptr;
  }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(types_.size()); }
  void Lock() override {
    mutex_.lock();
    ++holds;
  }
  void Unlock() override { mutex_.unlock(); }
  int holds = 0;
  int lookups = 0;

 private:
  struct Entry {
    std::uint32_t key;
    std::unique_ptr<PoiType> type;
  };
  std::vector<Entry> types_;
  std::recursive_mutex mutex_;
};

using ttidouble::TtiCatalog;
using ttidouble::TtiType;

// The output of one drawing request with its label pool.
struct Output {
  explicit Output(std::uint32_t points = 20000, std::uint32_t features = 4000, std::uint32_t items = 500,
                  std::uint32_t labels = 500)
      : lists(points, features, items), pool(labels, &heap) {
    lists.labels = &pool;
  }
  void Clear() {
    lists.points.Clear();
    lists.features.Clear();
    lists.areas.Clear();
    lists.areaPoints.Clear();
    lists.areaItems.Clear();
    lists.routePoints.Clear();
    lists.routeRuns.Clear();
    lists.items.Clear();
    lists.trafficItems.Clear();
  }
  HeapPool heap;
  LayerQueryOutput lists;
  LabelPool pool;
};

// The points of a run in order: first, second, then the appended ones.
inline std::vector<MapListPoint> RunPoints(const LayerQueryOutput& out, const MapFeature& f) {
  std::vector<MapListPoint> points{out.points[static_cast<std::uint32_t>(f.firstPoint)],
                                   out.points[static_cast<std::uint32_t>(f.secondPoint)]};
  const int firstAppended = f.lastPoint - f.appendedPoints + 1;
  for (int i = firstAppended; f.appendedPoints > 0 && i <= f.lastPoint; ++i) {
    points.push_back(out.points[static_cast<std::uint32_t>(i)]);
  }
  return points;
}

// The text of a label record: number labels skip their two codes, names their length byte only.
inline std::string LabelText(const std::uint8_t* record, std::size_t codes) {
  if (record == nullptr) return "<none>";
  return std::string(reinterpret_cast<const char*>(record + 1 + codes));
}

}  // namespace layerkit
