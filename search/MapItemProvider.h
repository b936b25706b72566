// The map item providers of the search service: asked for a small rectangle around a tapped spot
// of the map, each lists what it finds there and reports once per accepted search.
#pragma once

#include <cstdint>

#include "engine/IntRect.h"
#include "search/DynMapItem.h"

class MapItemProvider;

// The view's scale as the providers read it: map units per pixel (the road worker's step
// tolerance) and metres per pixel (compared with the categories' and event types' scale ranges).
struct MapItemScale {
  std::uint16_t unitsPerPixel = 0;
  std::uint16_t metresPerPixel = 0;
};

class MapItemListener {
 public:
  enum Status : int { kNotShown = 0, kNothingFound = 1, kItems = 3, kAbandoned = 4 };
  virtual ~MapItemListener() = default;
  virtual void OnResults(MapItemProvider* provider, const DynMapItemArray& items, int status) = 0;
};

class MapItemProvider {
 public:
  virtual ~MapItemProvider() = default;
  // True when the search was accepted; its report follows (at once or from the provider's worker).
  virtual bool Search(const IntRect& rect, MapItemScale scale, MapItemListener* listener) = 0;
  virtual void Cancel() = 0;
  virtual bool IsBusy() = 0;
  virtual bool Init() = 0;
  virtual void Shutdown() = 0;
};
