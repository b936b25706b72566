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

constexpr std::uint32_t kRoadLevelCount = 6;

// One overview level: its scale threshold in the level table (metres per pixel; it is drawn from
// there up to the next coarser level's), how its areas and lines are stored and which roads it
// draws as lines.
struct OverviewLevelPlan {
  std::uint32_t threshold;
  std::uint16_t step;       // coordinate step, map units
  double tolerance;         // simplification, map units
  std::int32_t minExtent;   // areas and lines whose box's longer side is shorter are left out
  std::int32_t cell;        // tile size, map units
  std::uint8_t roadLevels;  // roads of the levels below this are drawn as lines (0: none)
};

// The road layer draws below the last but one threshold, over the finest overview level, which
// holds every area. Above it each level is as coarse as the widest view it serves needs: the
// frame's lists hold about 65,000 area points for a preparation area of about 760 x 760 pixels,
// so from 320 m per pixel on (where such an area holds a country of 400 km) a level keeps about
// a hundred points per 20 km of densely mapped land, at finer scales a few times more. A pixel
// at zoom z metres per pixel covers about 1.7 z map units near 53 N.
constexpr OverviewLevelPlan kOverviewLevels[] = {
    {2560, 512, 2176, 12800, 1 << 20, 1},
    {320, 256, 1088, 6400, 1 << 19, 1},
    {160, 128, 544, 3200, 1 << 18, 2},
    {80, 64, 272, 1600, 1 << 17, 2},
    {40, 16, 68, 400, 1 << 15, 3},
    {0, 2, 3, 0, 1 << 13, 0},
};
