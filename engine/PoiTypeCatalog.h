// The host's catalogue of POI types, as the engine reads it: the map configuration of the map
// view says at which scales and in which order the POIs of each category are drawn. The map layers
// look a type up by a map item's key (0x03000000 + category code for the map's POIs) and read its
// draw level and scale range; a reader that reads several types holds the catalogue with Lock and
// Unlock, so that a reload cannot delete a type in between.
#pragma once

#include <cstdint>

class PoiTypeInfo {
 public:
  virtual ~PoiTypeInfo() = default;
  // Null when the type has no name.
  virtual const char* GetName() const = 0;
  // Draw level: POIs are drawn in passes of increasing value (low byte used).
  virtual std::uint8_t GetPriority() const = 0;
  // Lowest and highest scale at which the type is drawn (65535 = unbounded).
  virtual std::uint16_t GetZoomMin() const = 0;
  virtual std::uint16_t GetZoomMax() const = 0;
  // What the map renderer reads to place a type's icons: whether the type is shown at all, its
  // icon (-1 none) and the offsets of its label's rectangle from the icon's, edge by edge (an
  // empty rectangle: the label takes the icon's rectangle).
  virtual bool IsVisible() const { return true; }
  virtual std::int32_t GetIconId() const { return -1; }
  virtual void GetLabelOffsets(int& left, int& top, int& right, int& bottom) const {
    left = top = 0;
    right = bottom = -1;
  }
};

class PoiTypeCatalog {
 public:
  virtual ~PoiTypeCatalog() = default;
  // The type of a key pair, or null.
  virtual const PoiTypeInfo* FindByCode(std::uint32_t key, std::uint32_t secondKey) = 0;
  // Null for an index outside the catalogue.
  virtual const PoiTypeInfo* GetTypeAt(std::int32_t index) = 0;
  virtual std::int32_t GetCount() = 0;
  // Recursive for the holding thread.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};
