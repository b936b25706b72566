// The interface through which the layers and the renderer reach the pools of a render engine's
// scratch buffers. The pools are the lists of one output set (LayerQueryOutput), which the layer
// providers fill; each getter answers null while the set has no pools (zero pixel area).
#pragma once

#include "engine/LayerQueryOutput.h"

struct LabelPool;

class RenderBufferSet {
 public:
  virtual ~RenderBufferSet() = default;
  virtual FixedList<MapFeature>* GetLineRecords() = 0;
  virtual FixedList<MapListPoint>* GetLinePoints() = 0;
  virtual FixedList<MapAreaItem>* GetAreaRecords() = 0;
  virtual FixedList<FlaggedPoint>* GetAreaPoints() = 0;
  // The block set: the four text lists with their blocks.
  virtual LabelPool* GetBlockSet() = 0;
  virtual FixedList<MapItem>* GetItemBoxes() = 0;
  virtual FixedList<TrafficItem>* GetTrafficRecords() = 0;
  virtual FixedList<MapItem>* GetAreaItemBoxes() = 0;
};
