// Builds overview blocks: a 29-byte head (extent, coordinate step, group counts and section end
// offsets, the name category table's length), the name category table, the area, line and symbol
// group tables, then the records of every group. Area records hold a first point (u16 x, u16 y)
// and byte deltas whose bit 0 is an edge flag and whose value is the byte shifted right by one;
// line records hold plain byte deltas and an optional name; symbol records hold a position and an
// optional label. Longer jumps get points on the straight line between. Coordinates are map units;
// stored values are (map - minimum) / step, rounded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"

struct OverviewArea {
  std::uint8_t style = 0;  // the group's style code
  std::vector<MapPoint> points;  // outline, not closed
};

struct OverviewLine {
  std::uint8_t lineCode = 0;  // the group's line code
  std::vector<MapPoint> points;
  std::string name;           // empty: unnamed
  std::uint8_t nameKind = 0;  // 0-7
  std::uint8_t categoryIndex = 0;  // index into the name category table (0-31)
};

struct OverviewSymbol {
  std::uint16_t type = 60000;  // 60000-60021
  MapPoint at;
  std::string label;           // empty: none
  bool labelFlag = false;
};

class OverviewBlockWriter {
 public:
  explicit OverviewBlockWriter(std::uint16_t step = 1) : step_(step == 0 ? 1 : step) {}

  // edges: the edge flags of points 1.. (bit 0 x, bit 1 y), set on the last delta that reaches the
  // point; empty: none.
  void AddArea(const OverviewArea& area, std::vector<std::uint8_t> edges = {}) {
    areas_.push_back(area);
    edges_.push_back(std::move(edges));
  }
  void AddLine(const OverviewLine& line) { lines_.push_back(line); }
  void AddSymbol(const OverviewSymbol& symbol) { symbols_.push_back(symbol); }
  void SetNameCategories(const std::vector<std::uint8_t>& table) { categories_ = table; }

  // The block and its extent; false (with Error) when it exceeds 16-bit offsets or coordinates.
  bool Build(std::vector<std::uint8_t>& out, IntRect& bounds);
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }
  std::uint16_t step_;
  std::vector<OverviewArea> areas_;
  std::vector<std::vector<std::uint8_t>> edges_;  // per area
  std::vector<OverviewLine> lines_;
  std::vector<OverviewSymbol> symbols_;
  std::vector<std::uint8_t> categories_;
  std::string error_;
};
