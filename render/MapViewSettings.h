// One view of the map: heading, perspective flag, bitmap size, layer sets, centre, anchor pixel,
// vehicle position, resolution and zoom. The map view keeps its wanted and rendered views in it
// and copies it into render requests. The render engine reads resolution as the view's scale
// (map units per pixel), scale as its zoom value (metres per pixel), perspective as the 3D flag,
// the vehicle position as the camera's reference pair, detailLayers as the detail set,
// extraLayers as the level set (empty: every level), reserved8 as the drawing mode (1 draws the
// route below the roads) and reserved12 as the overlay flag.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "render/BitSet.h"

struct MapViewSettings {
  std::int16_t reserved0 = 0;
  std::int16_t heading = 0;  // degrees clockwise from north drawn upwards
  std::uint8_t perspective = 0;
  std::uint8_t reserved5 = 20;
  std::int32_t reserved8 = 0;
  std::int32_t reserved12 = 0;
  std::int32_t width = 1;  // bitmap pixels
  std::int32_t height = 1;
  BitSet extraLayers;
  BitSet detailLayers;
  std::int32_t centreX = 1225150;  // map units
  std::int32_t centreY = 6360887;
  std::int16_t anchorX = 0;  // bitmap pixel of the centre
  std::int16_t anchorY = 0;
  std::int32_t vehicleX = 0;
  std::int32_t vehicleY = 0;
  std::uint16_t resolution = 0;  // map units per pixel
  std::uint16_t scale = 0;       // metres per pixel

  void Assign(const MapViewSettings& other) { *this = other; }
  int DrawingMode() const { return reserved8; }
  bool OverlayFlag() const { return reserved12 != 0; }

  // Whether two views differ in anything but the vehicle position.
  static bool Differs(const MapViewSettings& a, const MapViewSettings& b);
};

std::ostream& operator<<(std::ostream& os, const MapViewSettings& s);
