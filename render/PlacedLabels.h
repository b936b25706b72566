// The placement lists of the labels and icons of a frame, kept in the scratch buffers from one
// frame to the next so that labels stay in place while the map moves, and the label candidates
// that the road pass gathers. Screen rectangles are pixels, y downwards, edges inclusive; anchors
// and segments are map points.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/map/MapFeature.h"
#include "graphics/raster/GfxRect.h"

// An owned copy of a text record (its length byte first), empty when none.
using TextRecord = std::vector<std::uint8_t>;

// A road name drawn along its road (horizontal in the tilted view).
struct RoadNameLabel {
  float angle = 0;      // degrees, clockwise on the screen
  MapListPoint from;    // the segment the name was taken from
  MapListPoint to;
  TextRecord text;      // the map's name record: length byte, then the characters
  GfxRect rect;
  std::int32_t anchorX = 0;
  std::int32_t anchorY = 0;
};

// The road-name candidate of one text of the frame: its weights and its best segment so far.
struct NameCandidate {
  std::uint32_t total = 0;  // saturates at 0xFFFFFFFF
  std::uint32_t best = 0;
  RoadNameLabel label;
};

// An icon with its text (named icons, POI icons, special items): the obstacles that road names
// keep clear of.
struct PlacedIcon {
  std::int32_t imageId = -1;
  std::int32_t orderKey = 0;
  GfxRect iconRect;
  std::int32_t anchorX = 0;
  std::int32_t anchorY = 0;
  GfxRect textRect;
  std::uint32_t typeLow = 0;
  std::uint32_t typeHigh = 0;
  TextRecord text;
};

struct TrafficIcon {
  PlacedIcon icon;
  std::int16_t heading = -1;  // degrees; negative: none
  std::uint8_t routeFlag = 0;
};

// A road number shield: its text record (length byte, shield group, shield type, characters).
struct ShieldLabel {
  TextRecord text;
  std::int32_t anchorX = 0;
  std::int32_t anchorY = 0;
  GfxRect rect;
};

struct ShieldCandidate {
  std::uint32_t total = 0;
  std::uint32_t best = 0;
  ShieldLabel label;
};

struct PlacementLists {
  std::vector<PlacedIcon> specialItems;
  std::vector<PlacedIcon> poiIcons;
  std::vector<TrafficIcon> trafficIcons;
  std::vector<ShieldLabel> shields;
  std::vector<PlacedIcon> namedIcons;
  std::vector<RoadNameLabel> roadNames;
};

std::ostream& operator<<(std::ostream& os, const RoadNameLabel& label);
