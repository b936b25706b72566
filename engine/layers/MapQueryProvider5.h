// The POI layer (registry id 5): one map item per visible point of interest of every category that
// the host's POI type catalogue shows at the view's scale, in ascending order of the categories'
// draw levels. It finds the POI blocks meeting the view through the POI index, loads them and
// answers drawing pass 8 at level code 10 asynchronously, like the road layer (see
// MapQueryProvider3.h for the lock order). POIs are never shown beyond scale 50.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapQueryProvider.h"
#include "engine/NavJob.h"
#include "engine/map/BlockRef.h"
#include "engine/map/BlockSetLoader.h"
#include "engine/map/IndexRectCursor.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;
class PoiTypeCatalog;

class MapQueryProvider5 : public MapQueryProvider {
 public:
  static constexpr std::uint32_t kId = 5;
  static constexpr std::uint16_t kLevelCode = 10;
  static constexpr std::uint16_t kMaxScale = 50;

  enum Step : int { kStepStart = 0, kStepReady = 2, kStepSearching = 3, kStepLoading = 5 };

  explicit MapQueryProvider5(PoiTypeCatalog* catalog);
  ~MapQueryProvider5() override;

  void Bind(BlockCache* cache, const MapFilesInfo* files, LockFactory* lockFactory);

  void Activate() override;
  void Deactivate() override;
  void Cancel() override;
  int QueryType8(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                 LayerQueryOutput* output) override;
  void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override;
  std::uint32_t GetId() const override { return kId; }

  int GetStep() const { return step_; }

 private:
  class Completion : public NavJobCallback {
   public:
    explicit Completion(MapQueryProvider5* owner) : owner_(owner) {}
    void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

   private:
    MapQueryProvider5* owner_;
  };

  // Whether some category is shown at the scale, and the range of the same answer.
  bool Visibility(std::uint16_t scale, std::uint16_t& minScale, std::uint16_t& maxScale);
  void OnCompletion(std::uintptr_t what);
  bool LoadFound();
  void CancelLocked();
  void Decode(LayerQueryOutput& output);

  PoiTypeCatalog* catalog_;
  Completion completion_{this};
  std::uint16_t scale_ = 0;
  IntRect rect_;
  BlockRectCursor cursor_{nullptr, nullptr};
  BlockKeyArray keys_;
  std::vector<BlockLoadEntry> entries_;
  BlockSetLoader loader_;
  int step_ = kStepStart;
  BlockCache* cache_ = nullptr;
  const MapFilesInfo* files_ = nullptr;
  LockFactory* lockFactory_ = nullptr;
  std::unique_ptr<Lockable> lock_;
  std::unique_ptr<Lockable> loaderLock_;
  std::unique_ptr<Lockable> cursorLock_;
};
