// What the renderer reads of a request: the canvas (the request's key), the drawing progress of
// the passes and a copy of the client's view settings.
#pragma once

#include <cstdint>

#include "render/MapViewSettings.h"

class MapCanvas;

// Cursors and done flags of the geometry passes, reset by the engine before the first step and
// whenever the layers deliver new data.
struct RenderProgress {
  int lineItems = 0;  // twice the number of road records
  int roadCursor = 0;
  int roadResume = 0;
  bool outlineStageDone = false;
  int fillIndex = 0;
  int keptSegments = 0;
  int keptSegmentsCopy = 0;
  bool roadPassDone = false;
  int routeRecordsDrawn = 0;
  bool routePassDone = false;
  int areaItems = 0;  // the number of area records
  int areaResume = 0;
  int areaCursor = 0;
};

struct RenderFrame {
  MapCanvas* canvas = nullptr;  // the request's key
  RenderProgress progress;
  bool areaPassDone = false;
  bool roadsStartedFirst = false;
  bool routeStartedFirst = false;
  MapViewSettings settings;

  bool PassesDone() const { return areaPassDone && progress.roadPassDone && progress.routePassDone; }
};
