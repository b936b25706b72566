// Whole map frames as the map view draws them: the real engine following the route of a recorded
// drive over the compiled Neubrandenburg extract, its render engine drawing with the program's
// style through the map canvas adapter into a 480 x 272 5:6:5 surface, areas, roads and the route
// around the town centre at three zoom values (2, 5 and 12 metres per pixel), road names up to 5.
//
// The engine has the default skin's map catalogues, as the program gives them: the traffic event
// types, the POI types and the icons. Radio closures lie on the TMC locations nearest the town
// centre (from the listing the map compiler writes beside the map), and the map item layer holds a
// located place and a highlighted item, as the destination screens and a tap on the map put them
// (the default skin has no types for them: the layer is asked and draws nothing).
//
// BM_PreparedFrame moves the map a few pixels within the area the layers prepared, the usual frame
// while driving: no layer is asked again, the time is the drawing. BM_RebuiltFrame draws roads,
// areas and the route where the layers must prepare their data again each frame (an untimed frame
// elsewhere comes between two), from the warm block cache. BM_EveryLayerFrame does the same with
// every layer the engine has active (the request names none): the overlay and overview layers,
// roads, areas, POIs, traffic, route and map items. Both also draw wider views, up to the widest
// zoom step (15000 m per pixel). VELOMAR_BENCH_MAP names another map (a map region file, with the
// map compiler's TMC listing beside it, or an extract) to draw instead of the town, such as the
// country map of tools/countrymap, whose first tile is the town.
// A frame is timed from the request to its completion on the render worker (real time); the
// counters split the renderer's own drawing into geometry (areas, roads, route, arrows, sky) and
// labels (placement and drawing of names, shields and icons). Each view's last frame is written as
// MapRenderBench-<view>-<zoom>.png beside the program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/map/MapFeature.h"
#include "engine/layers/MapQueryProvider8.h"
#include "mapview/MapViewCatalogues.h"
#include "navengine/NavEngine.h"
#include "platform/Paths.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "platform/TestDeviceRoot.h"
#include "support/CompiledExtract.h"
#include "tools/SharedDataFile.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapframe/MapFrameDrawer.h"
#include "tools/skinform/SkinFormSession.h"
#include "traffic/tests/support/TmcTestReceiver.h"

namespace {

namespace fs = std::filesystem;

const GeoCoord kMarketPlace(53.5575, 13.2610);
const GeoCoord kWestOfTheCentre(53.5560, 13.1700);
constexpr int kWidth = 480;
constexpr int kHeight = 272;
// Radio closures on this many TMC locations nearest the market place.
constexpr std::size_t kClosures = 12;
// The keys of a located place and of the highlighted item under a tap.
constexpr std::uint32_t kLocatedPlaceKey = 0xFF000001;
constexpr std::uint32_t kHighlightKey = 0xFF000003;

fs::path ProgramFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return program.empty() ? fs::temp_directory_path() : program.parent_path();
}

// A TMC location of the map compiler's listing: its code and the map point of its first node.
struct ListedLocation {
  std::uint16_t code = 0;
  MapPoint point;
};

// The listing's locations (lines "code<TAB>road<TAB>name<TAB>nodes<TAB>nodes (x y)<TAB>...", the
// names free text); empty when there is none.
std::vector<ListedLocation> ReadTmcListing(const std::string& path) {
  std::vector<ListedLocation> locations;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream tabbed(line);
    for (std::string field; std::getline(tabbed, field, '\t');) fields.push_back(field);
    const std::size_t open = fields.size() > 4 ? fields[4].find(" (") : std::string::npos;
    if (open == std::string::npos) continue;
    ListedLocation location;
    std::istringstream code(fields[0]);
    std::istringstream point(fields[4].substr(open + 2));
    unsigned value = 0;
    if (!(code >> value) || !(point >> location.point.x >> location.point.y)) continue;
    location.code = static_cast<std::uint16_t>(value);
    locations.push_back(location);
  }
  return locations;
}

// The map to draw: VELOMAR_BENCH_MAP, else the town extract, compiled beside the program (with its
// TMC listing) when it is an extract and no current compilation is kept there. Empty with `error`.
std::string MapFile(std::string& error) {
  const char* other = std::getenv("VELOMAR_BENCH_MAP");
  const std::string source = other != nullptr ? std::string(other) : ExtractPath("neubrandenburg-2016.osm.bz2");
  if (source.empty()) {
    error = "the extract is missing";
    return {};
  }
  if (source.ends_with(".psf")) return source;
  const fs::path compiled = ProgramFolder() / ("MapRenderBench-" + fs::path(source).stem().stem().string() + ".psf");
  auto olderThanCompiled = [&](const fs::path& path) {
    std::error_code missing;
    const auto compiledTime = fs::last_write_time(compiled, missing);
    if (missing) return false;
    const auto time = fs::last_write_time(path, missing);
    return !missing && time < compiledTime;
  };
  if (olderThanCompiled(source) && olderThanCompiled("/proc/self/exe")) return compiled.string();
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {source};
  options.output = compiled.string();
  options.tmcListing = compiled.string() + ".tmc.txt";
  CompileSummary summary;
  if (!compiler.Compile(options, summary)) {
    error = "map compiler: " + compiler.Error();
    return {};
  }
  return compiled.string();
}

// The engine with its route and the frame drawer, made once for all benchmarks; the default skin's
// map catalogues in a device root of their own, radio closures near the town centre and two map
// items.
struct Town {
  // In this order: the engine ends before the catalogues go, and their icons before the skin.
  std::unique_ptr<ce::TestDeviceRoot> skinRoot;
  std::unique_ptr<SkinFormSession> skin;
  std::unique_ptr<MapViewCatalogues> catalogues;
  std::unique_ptr<DriveSession> session;
  std::unique_ptr<MapFrameDrawer> drawer;
  int closuresDelivered = 0;  // radio closures handed to the engine
  std::string error;

  static Town& Get() {
    std::unique_ptr<Town>& town = Made();
    if (!town) {
      town = std::make_unique<Town>();
      town->Load();
    }
    return *town;
  }
  // Ends the engine and the skin on the thread that made them, before the program's exit takes its
  // threads' state away.
  static void End() { Made().reset(); }

  ~Town() {
    drawer.reset();
    if (session) session->Stop();
    session.reset();
    if (catalogues) catalogues->ClearIcons();
  }

 private:
  static std::unique_ptr<Town>& Made() {
    static std::unique_ptr<Town> town;
    return town;
  }

  bool LoadCatalogues() {
    skinRoot = std::make_unique<ce::TestDeviceRoot>();
    if (!CopyDefaultSkin(fs::path(skinRoot->HostFolder()) / "Storage" / "Velomar")) {
      error = "the default skin was not made";
      return false;
    }
    ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
    skin = std::make_unique<SkinFormSession>(kWidth, kHeight);
    if (!skin->LoadSkin("VMSkin.skn", "res\\gb\\", &error)) return false;
    catalogues = std::make_unique<MapViewCatalogues>(skin->Manager());
    catalogues->Load();
    return true;
  }

  // Closures (event 401) on the listed locations nearest the market place, as a radio delivers them;
  // false when the engine did not settle after them.
  bool PlaceClosures(const std::string& listing) {
    std::vector<ListedLocation> locations = ReadTmcListing(listing);
    MapPoint market;
    market.SetFromGeoCoord(kMarketPlace);
    auto distance = [&](const ListedLocation& l) {
      return std::hypot(double(l.point.x) - market.x, double(l.point.y) - market.y);
    };
    const std::size_t count = std::min(kClosures, locations.size());
    std::partial_sort(locations.begin(), locations.begin() + static_cast<std::ptrdiff_t>(count), locations.end(),
                      [&](const ListedLocation& a, const ListedLocation& b) { return distance(a) < distance(b); });
    std::vector<TmcBroadcast> closures;
    for (std::size_t i = 0; i < count; ++i) {
      TmcBroadcast closure;
      closure.loc = locations[i].code;
      closure.ld = static_cast<std::uint8_t>(i % 2);
      closure.events = {{401, 0}};
      closures.push_back(closure);
    }
    TmcTestReceiver receiver(session->GetTmcInput());
    closuresDelivered = closures.empty() ? 0 : receiver.Deliver(closures);
    return session->Settle();
  }

  void PlaceItems() {
    MapItemEditor* items = session->GetEngine()->GetProvider8Interface();
    if (items == nullptr) return;
    const std::pair<std::uint32_t, GeoCoord> placed[] = {{kLocatedPlaceKey, kMarketPlace},
                                                         {kHighlightKey, kWestOfTheCentre}};
    for (const auto& [key, at] : placed) {
      MapPoint point;
      point.SetFromGeoCoord(at);
      MapItem item;
      item.key = key;
      item.x = point.x;
      item.y = point.y;
      items->AddItem(item);
    }
  }

  bool Load() {
    Town& town = *this;
    const std::string map = MapFile(town.error);
    const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
    DriveTrack track;
    if (map.empty() || drive.empty() || !track.Read(drive)) {
      if (town.error.empty()) town.error = "the drive is missing";
      return false;
    }
    if (!LoadCatalogues()) return false;
    town.session = std::make_unique<DriveSession>();
    town.session->SetTrafficEvents(catalogues->GetTtiLayerManager());
    town.session->SetIcons(catalogues->GetIconRegistry());
    town.session->SetPoiTypes(&catalogues->GetPoiLayerManager()->GetTypeTable());
    if (!town.session->OpenMap(map) || !town.session->Start() ||
        !town.session->RequestRoute(track.fixes.back().position)) {
      town.error = town.session->Error();
      return false;
    }
    // The car drives in from the north-east to just east of the town ring; the route ahead
    // crosses the centre.
    for (std::size_t i = 0; i < 800 && i < track.fixes.size(); ++i) {
      if (track.fixes[i].speedKmh < 10.0 && i + 1 < 800) continue;
      if (!town.session->Feed(track.fixes[i], i)) {
        town.error = "the engine did not take the drive";
        return false;
      }
    }
    if (!PlaceClosures(map + ".tmc.txt")) {
      town.error = "the engine did not settle after the radio closures";
      return false;
    }
    PlaceItems();
    town.drawer = std::make_unique<MapFrameDrawer>();
    if (!town.drawer->Start(town.session->GetEngine(), kWidth, kHeight, &town.error)) town.drawer.reset();
    return town.drawer != nullptr;
  }
};

// Moves a coordinate by pixels at the zoom value (metres per pixel), east and north.
GeoCoord Moved(const GeoCoord& at, int zoom, int east, int north) {
  constexpr double kMetresPerDegree = 111320.0;
  const double metresPerLongitude = kMetresPerDegree * std::cos(at.latitude * 3.14159265358979 / 180.0);
  return GeoCoord(at.latitude + north * zoom / kMetresPerDegree, at.longitude + east * zoom / metresPerLongitude);
}

// The renderer's drawing per frame split into geometry and labels (milliseconds).
void ReportDrawing(benchmark::State& state, int frames, double drawing, double labels) {
  if (frames == 0) return;
  state.counters["geometry_ms"] = (drawing - labels) / frames;
  state.counters["labels_ms"] = labels / frames;
}

// Draws the benchmark's frames, each centred where centreOf(frame number) says, and reports the
// renderer's drawing per frame split into geometry and labels (milliseconds); false after a
// frame that did not finish.
template <typename CentreOf>
bool TimeFrames(benchmark::State& state, MapFrameDrawer& drawer, MapFrameView& view, CentreOf centreOf) {
  int frames = 0;
  double drawing = 0, labels = 0;
  for (auto _ : state) {
    view.centre = centreOf(frames++);
    if (!drawer.Draw(view)) {
      state.SkipWithError("a frame did not finish");
      return false;
    }
    drawing += drawer.DrawingMs();
    labels += drawer.LabelMs();
  }
  ReportDrawing(state, frames, drawing, labels);
  return true;
}

void WriteLastFrame(MapFrameDrawer& drawer, const std::string& view, int zoom) {
  drawer.WritePng((ProgramFolder() / ("MapRenderBench-" + view + "-" + std::to_string(zoom) + ".png")).string());
}

// The town and the view of a benchmark's arguments (zoom value, tilted); null after reporting why
// there is no town.
Town* TownAndView(benchmark::State& state, MapFrameView& view) {
  Town& town = Town::Get();
  if (!town.drawer) {
    state.SkipWithError(town.error.c_str());
    return nullptr;
  }
  view.zoom = static_cast<int>(state.range(0));
  view.perspective = state.range(1) != 0;
  return &town;
}

void BM_PreparedFrame(benchmark::State& state) {
  MapFrameView view;
  Town* town = TownAndView(state, view);
  if (town == nullptr) return;
  view.centre = kMarketPlace;
  town->drawer->Draw(view);  // prepares the layers' data around the centre
  // A few pixels to and fro: well within the prepared area.
  if (!TimeFrames(state, *town->drawer, view, [&](int step) {
        return Moved(kMarketPlace, view.zoom, (step % 4) * 3, (step % 3) * 2);
      })) {
    return;
  }
  WriteLastFrame(*town->drawer, view.perspective ? "prepared-3d" : "prepared-2d", view.zoom);
}

// Frames at the market place each of whose layers prepare their data again: an untimed frame at the
// place 6 km west, at the closest zoom, comes between two. `name` names the last frame's picture.
void RebuiltFrames(benchmark::State& state, bool everyActiveLayer, const std::string& name) {
  MapFrameView view;
  Town* town = TownAndView(state, view);
  if (town == nullptr) return;
  view.everyActiveLayer = everyActiveLayer;
  MapFrameView elsewhere = view;
  elsewhere.centre = kWestOfTheCentre;
  elsewhere.zoom = 2;
  // Both places once, so that their blocks are in the cache.
  view.centre = kMarketPlace;
  if (!town->drawer->Draw(elsewhere) || !town->drawer->Draw(view)) {
    state.SkipWithError("a frame did not finish");
    return;
  }
  int frames = 0;
  double drawing = 0, labels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool moved = town->drawer->Draw(elsewhere);
    state.ResumeTiming();
    if (!moved || !town->drawer->Draw(view)) {
      state.SkipWithError("a frame did not finish");
      return;
    }
    ++frames;
    drawing += town->drawer->DrawingMs();
    labels += town->drawer->LabelMs();
  }
  ReportDrawing(state, frames, drawing, labels);
  if (everyActiveLayer) state.counters["closures"] = town->closuresDelivered;
  WriteLastFrame(*town->drawer, name + (view.perspective ? "-3d" : "-2d"), view.zoom);
}

void BM_RebuiltFrame(benchmark::State& state) { RebuiltFrames(state, false, "rebuilt"); }

void BM_EveryLayerFrame(benchmark::State& state) { RebuiltFrames(state, true, "every-layer"); }

void Views(benchmark::internal::Benchmark* b) {
  for (const int perspective : {0, 1}) {
    for (const int zoom : {2, 5, 12}) b->Args({zoom, perspective});
  }
  b->ArgNames({"zoom", "3d"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The close views and wider ones up to the widest zoom step, flat.
void WideViews(benchmark::internal::Benchmark* b) {
  Views(b);
  for (const int zoom : {40, 150, 300, 2500, 15000}) b->Args({zoom, 0});
}

BENCHMARK(BM_PreparedFrame)->Apply(Views);
BENCHMARK(BM_RebuiltFrame)->Apply(WideViews);
BENCHMARK(BM_EveryLayerFrame)->Apply(WideViews);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Town::End();
  benchmark::Shutdown();
  return 0;
}
