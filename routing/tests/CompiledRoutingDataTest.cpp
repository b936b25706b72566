// The map compiler's routing data: roads of several levels that meet at junctions become blocks
// whose links and node records find each other across block and level borders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/RoutingGrid.h"
#include "support/RoutingMapCheck.h"
#include "tools/mapc/MapCompiler.h"

namespace {

// A small town: a primary road (level 0) crossed by a residential grid (level 3) and a service
// road (level 4), all meeting at shared nodes.
std::string TownOsm() {
  std::string s = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";
  int id = 1;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c, ++id) {
      s += "<node id='" + std::to_string(id) + "' lat='" + std::to_string(53.55 + r * 0.002) + "' lon='" +
           std::to_string(13.25 + c * 0.003) + "' version='1'/>\n";
    }
  }
  auto node = [](int c, int r) { return 1 + r * 5 + c; };
  int way = 100;
  auto addWay = [&](const std::vector<int>& nodes, const std::string& highway) {
    s += "<way id='" + std::to_string(way++) + "' version='1'>";
    for (int n : nodes) s += "<nd ref='" + std::to_string(n) + "'/>";
    s += "<tag k='highway' v='" + highway + "'/></way>\n";
  };
  addWay({node(0, 2), node(1, 2), node(2, 2), node(3, 2), node(4, 2)}, "primary");
  for (int c = 0; c < 5; ++c) addWay({node(c, 0), node(c, 1), node(c, 2), node(c, 3), node(c, 4)}, "residential");
  for (int r : {0, 1, 3, 4}) addWay({node(0, r), node(1, r), node(2, r), node(3, r), node(4, r)}, "residential");
  addWay({node(1, 1), node(2, 3)}, "service");
  return s + "</osm>\n";
}

TEST(CompiledRoutingDataTest, JunctionsOfAllLevelsAreFoundFromBothSides) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velomar_routing_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "town.osm") << TownOsm();
  }
  MapCompilerOptions options;
  options.inputs = {(dir / "town.osm").string()};
  options.output = (dir / "town.psf").string();
  MapCompiler compiler;
  CompileSummary summary;
  ASSERT_TRUE(compiler.Compile(options, summary)) << compiler.Error();
  std::ifstream in(options.output, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);

  RoutingMap map;
  ASSERT_TRUE(map.Open(std::move(bytes))) << map.Error();
  const RoutingCheckResult r = CheckRoutingData(map, {0, 1, 2, 3, 4, 5});
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_EQ(r.blocks, summary.roadBlocks);
  EXPECT_EQ(r.links, summary.links);
  EXPECT_GT(r.crossingLinks, 0u);  // the levels meet at shared junctions
  EXPECT_EQ(map.Info()->firstTotal, static_cast<std::int32_t>(summary.roadBlocks));
}

}  // namespace
