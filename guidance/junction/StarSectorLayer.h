// The arms of the junction placed into the sixteen direction sectors of the junction pictogram,
// one arm per sector where the arms allow it.
#pragma once

#include <cstdint>

#include "foundation/HashMap.h"
#include "guidance/context/GuidanceLayer.h"
#include "guidance/junction/StarSector.h"

class StarSectorLayer : public GuidanceLayer {
 public:
  explicit StarSectorLayer(GuidanceContext* context);
  ~StarSectorLayer() override;

  int Calculate();
  // Arm link -> its placed item (the item's direction gives its final sector).
  const HashMap<std::int32_t, SectorItem*, IntKeyTraits>& GetItems() const { return items_; }
  const StarSector& GetSector(int index) const { return sectors_[index]; }

  void OnRequestDone(int /*requestId*/, int /*unused*/, int /*value*/) override {}
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  void Clear();

  HashMap<std::int32_t, SectorItem*, IntKeyTraits> items_;
  StarSector sectors_[StarSector::kCount];
};
