// The one set of fixed-capacity buffers into which the layers of a render engine deliver the map
// data of a view and from which the renderer draws. Sized once from the pixel area of the buffer
// rectangle, so that no delivery allocates: the record and point lists are made with the set, and
// the texts go into 8192-byte blocks from the library's memory pool that are kept, only emptied,
// when a group is cleared. The set also remembers, per data kind, the map area and zoom range its
// data is valid for.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IntRect.h"
#include "engine/LayerQueryOutput.h"
#include "engine/map/LabelPool.h"
#include "render/BitSet.h"
#include "render/PlacedLabels.h"
#include "render/RenderBufferSet.h"

class MemoryPoolAdapter;
class MapQueryProvider;

class RenderScratchBuffers : public RenderBufferSet {
 public:
  // Buffer groups, emptied together (the data kinds of the layer passes).
  static constexpr int kGroupRoad = 0;
  static constexpr int kGroupRoute = 1;
  static constexpr int kGroupArea = 2;
  static constexpr int kGroupItem = 3;
  static constexpr int kGroupTraffic = 4;
  static constexpr int kGroupCount = 5;
  static constexpr std::uint32_t kBlockSize = 8192;

  // The size figures of a pixel area c: f (line and area points), l (route points), e (texts,
  // traffic and area item boxes).
  struct Sizes {
    std::uint32_t c = 0;
    std::uint32_t f = 0;
    std::uint32_t l = 0;
    std::uint32_t e = 0;
  };
  static Sizes SizesFor(const IntRect& rect);

  // What a group's data was prepared for: the map area and the zoom bounds (a bound of 0 leaves
  // the zoom unlimited).
  struct GroupState {
    IntRect area;
    int lowerZoom = 0;
    int upperZoom = 0;
  };

  // The counts of the renderer's placement lists: shields, POI icons, named icons, road names.
  struct Limits {
    int shields = 0;
    int poiIcons = 0;
    int namedIcons = 0;
    int roadNames = 0;
  };

  // pool is required; the rectangle is in pixels from (0, 0).
  RenderScratchBuffers(MemoryPoolAdapter* pool, const IntRect& rect);
  ~RenderScratchBuffers() override;
  RenderScratchBuffers(const RenderScratchBuffers&) = delete;
  RenderScratchBuffers& operator=(const RenderScratchBuffers&) = delete;

  // Empties one group (0 to 4); any other number does nothing.
  void ClearGroup(int group);

  FixedList<MapFeature>* GetLineRecords() override;
  FixedList<MapListPoint>* GetLinePoints() override;
  FixedList<MapAreaItem>* GetAreaRecords() override;
  FixedList<FlaggedPoint>* GetAreaPoints() override;
  LabelPool* GetBlockSet() override;
  FixedList<MapItem>* GetItemBoxes() override;
  FixedList<TrafficItem>* GetTrafficRecords() override;
  FixedList<MapItem>* GetAreaItemBoxes() override;
  FixedList<MapListPoint>* GetRoutePoints();
  FixedList<RouteRun>* GetRouteSegments();
  // The whole set as the layers receive it (null without pools); its label pool is the block set.
  LayerQueryOutput* GetOutput() { return output_.get(); }

  bool HasPools() const { return output_ != nullptr; }
  const IntRect& GetRect() const { return rect_; }
  const Sizes& GetSizes() const { return sizes_; }
  const Limits& GetLimits() const { return limits_; }
  GroupState& Group(int group) { return groups_[static_cast<std::size_t>(group)]; }
  const GroupState& Group(int group) const { return groups_[static_cast<std::size_t>(group)]; }

  // The layers, the view's level set and its detail set the data was prepared for.
  std::vector<MapQueryProvider*> layerListCopy;
  // The labels and icons placed in the last frame.
  PlacementLists placement;
  BitSet levelSetCopy;
  BitSet detailSetCopy;

 private:
  MemoryPoolAdapter* pool_;
  IntRect rect_;
  Sizes sizes_;
  Limits limits_;
  std::array<GroupState, kGroupCount> groups_{};
  std::unique_ptr<LabelPool> labels_;
  std::unique_ptr<LayerQueryOutput> output_;
};
