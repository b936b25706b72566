// Stand-in of the map view's road icon file until it is built: its icon set knows no shield, so
// the map draws road numbers without shields.
#pragma once

#include "render/RoadIconSet.h"

class RoadIconFile {
 public:
  // False: no icon file is read yet.
  bool Load() { return false; }
  void Clear() {}
  RoadIconSet* GetRoadIconSet() { return &set_; }

 private:
  class EmptySet : public RoadIconSet {
   public:
    const RoadIconDef* FindDefinition(int) override { return nullptr; }
  };
  EmptySet set_;
};
