// The default stages of the map compiler (see MapCompilation.h for their order).
#pragma once

#include "tools/mapc/MapCompilation.h"

// Extracts into the road network; fails on unreadable input and on input without roads or POIs.
class ReadStage : public MapCompilerStage {
 public:
  const char* Name() const override { return "read"; }
  bool Run(MapCompilation& c, std::string& error) override;
};

class LinkStage : public MapCompilerStage {
 public:
  const char* Name() const override { return "links"; }
  bool Run(MapCompilation& c, std::string& error) override;
};

// Road block plans with their ids.
class TileStage : public MapCompilerStage {
 public:
  const char* Name() const override { return "tile"; }
  bool Run(MapCompilation& c, std::string& error) override;
};

// Road block plans into stored blocks (geometry and names LZMA-compressed, the attributes that
// route calculation reads raw: see the README).
class RoadBlockStage : public MapCompilerStage {
 public:
  const char* Name() const override { return "roads"; }
  bool Run(MapCompilation& c, std::string& error) override;
};

// POI blocks, one country each, at most kMaxPoisPerBlock records.
class PoiStage : public MapCompilerStage {
 public:
  static constexpr std::size_t kMaxPoisPerBlock = 200;
  const char* Name() const override { return "pois"; }
  bool Run(MapCompilation& c, std::string& error) override;
};

// Overview blocks of the areas, on three overview levels of decreasing detail.
class OverviewStage : public MapCompilerStage {
 public:
  const char* Name() const override { return "overview"; }
  bool Run(MapCompilation& c, std::string& error) override;
};

// Header fields, country table and level table.
class TableStage : public MapCompilerStage {
 public:
  const char* Name() const override { return "tables"; }
  bool Run(MapCompilation& c, std::string& error) override;
};

// Road levels and the scale thresholds (metres per pixel) of the level table: the road layer draws
// below the last but one threshold, over the finest overview level; the coarser overview levels
// take over above it, so that a view of a whole country reads a few generalised blocks, not every
// road and area of it.
constexpr std::uint32_t kRoadLevelCount = 6;
constexpr std::uint32_t kOverviewThresholds[] = {2000, 300, 100, 0};
