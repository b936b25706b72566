// The three parts of a located link's map object as the location matcher holds them (attribute,
// geometry and name part), and what it reads of one element there: the point where the element
// starts or ends with its neighbouring shape point (for the position and the heading), and its
// names (for the road number). Parts come from the map file: every read is bounded by their sizes.
#pragma once

#include <cstdint>

#include "engine/MapPoint.h"

class TmcLinkBlocks {
 public:
  static constexpr int kNameSize = 64;  // 63 characters and a NUL

  // The parts as loaded (null: not held).
  void SetAttributes(const std::uint8_t* data, std::uint32_t size) {
    attributes_ = data;
    attributesSize_ = size;
  }
  void SetGeometry(const std::uint8_t* data, std::uint32_t size) {
    geometry_ = data;
    geometrySize_ = size;
  }
  void SetNames(const std::uint8_t* data, std::uint32_t size) {
    names_ = data;
    namesSize_ = size;
  }

  // The element's first point (atStart) or last point in drawing order, and the shape point next
  // to it. An end at a node of another block is taken from the polyline's stored point. False when
  // the element or its attribute record is missing, when a point is absent, or when the polyline
  // names a node of this block for an end the attribute record puts in another block.
  bool LinkPoints(std::uint32_t element, bool atStart, MapPoint& point, MapPoint& neighbour) const;

  // The element's preferred typed name (null when none) and its primary name, title-cased and cut
  // to 63 characters (empty when none). False without a name part or a name record.
  bool ReadElementNames(std::uint32_t element, const char*& preferred, char (&primary)[kNameSize]) const;

 private:
  const std::uint8_t* attributes_ = nullptr;
  std::uint32_t attributesSize_ = 0;
  const std::uint8_t* geometry_ = nullptr;
  std::uint32_t geometrySize_ = 0;
  const std::uint8_t* names_ = nullptr;
  std::uint32_t namesSize_ = 0;
};
