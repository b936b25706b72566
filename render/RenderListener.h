// The completion interface of a render request. Called on the engine's worker thread while the
// engine's render lock is held; a listener may submit again.
#pragma once

class MapCanvas;
struct MapViewSettings;

class RenderListener {
 public:
  virtual ~RenderListener() = default;
  virtual void OnRenderCancelled(MapCanvas* key, const MapViewSettings* settings) = 0;
  virtual void OnRenderDone(MapCanvas* key, const MapViewSettings* settings) = 0;
};
