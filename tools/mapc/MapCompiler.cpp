#include "tools/mapc/MapCompiler.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <malloc.h>
#include <ostream>

#include "engine/map/MapFileName.h"
#include "tools/mapc/HouseNumberStage.h"
#include "tools/mapc/JunctionStage.h"
#include "tools/mapc/MapCompilerStages.h"
#include "tools/mapc/PlaceStage.h"
#include "tools/mapc/RoutingStage.h"
#include "tools/mapc/SearchDataStage.h"
#include "tools/mapc/TmcStage.h"

std::ostream& operator<<(std::ostream& os, const CompileSummary& s) {
  return os << s.osmNodes << " nodes and " << s.osmWays << " ways read; " << s.roads << " roads in " << s.links
            << " links, " << s.roadBlocks << " road blocks (ids " << s.firstBlockId << "-" << s.lastBlockId << "); "
            << s.pois << " POIs in " << s.poiBlocks << " blocks; " << s.areas << " areas in " << s.overviewBlocks
            << " overview blocks" << (s.overviewLeftOut != 0 ? " (" + std::to_string(s.overviewLeftOut) + " left out)" : std::string())
            << "; " << s.restrictions.applied << " of " << s.restrictions.read << " turn restrictions ("
            << s.restrictions.viaWay << " via ways and " << s.restrictions.conditional << " conditional left out, "
            << s.restrictions.unusable << " unusable)"
            << "; " << s.places << " places with " << s.streets << " streets"
            << "; " << s.houseNumbers << " house numbers placed, " << s.houseNumbersInterpolated
            << " interpolated, " << s.houseNumbersLeft << " dropped, " << s.addressPoints
            << " kept with their own position"
            << "; " << s.bytes << " bytes in " << s.seconds << " s";
}

namespace {

// What a stage freed goes back to the system before the next one starts: the reader's decoding
// threads and a stage's scratch leave free heap behind that the next stage's data would otherwise
// be laid out around, so that the compiler's peak grew by the freed memory of the stages before.
void ReturnFreedMemory() { malloc_trim(0); }

// Blocks from this size on are mapped of their own and go back to the system when freed. The
// allocator otherwise raises that size to every block freed (up to 32 MB), so that a stage's
// lists of a few megabytes came from the heap, stayed resident after they were freed and added
// up to the stage's peak; a fixed size keeps the country's large lists returned at once, and
// blocks below it are few enough that mapping them costs no time.
constexpr int kOwnMappingBytes = 4 << 20;

}  // namespace

MapCompiler::MapCompiler() {
  stages_.push_back(std::make_unique<ReadStage>());
  stages_.push_back(std::make_unique<LinkStage>());
  stages_.push_back(std::make_unique<TileStage>());
  stages_.push_back(std::make_unique<PlaceStage>());
  stages_.push_back(std::make_unique<RoutingStage>());
  // The house numbers before the junctions: the junction data is not held while the addresses are
  // placed, and the addresses are gone before the junctions' working lists are made.
  stages_.push_back(std::make_unique<HouseNumberStage>());
  stages_.push_back(std::make_unique<JunctionStage>());
  stages_.push_back(std::make_unique<RoadBlockStage>());
  stages_.push_back(std::make_unique<PoiStage>());
  stages_.push_back(std::make_unique<OverviewStage>());
  stages_.push_back(std::make_unique<TableStage>());
  stages_.push_back(std::make_unique<SearchDataStage>());
  // The countries are in the writer's table once "tables" ran; link ids are final since "tile".
  InsertAfter("tables", std::make_unique<TmcStage>());
}

bool MapCompiler::InsertBefore(const std::string& name, std::unique_ptr<MapCompilerStage> stage) {
  const auto it = std::find_if(stages_.begin(), stages_.end(), [&](const auto& s) { return name == s->Name(); });
  if (it == stages_.end()) return false;
  stages_.insert(it, std::move(stage));
  return true;
}

bool MapCompiler::InsertAfter(const std::string& name, std::unique_ptr<MapCompilerStage> stage) {
  const auto it = std::find_if(stages_.begin(), stages_.end(), [&](const auto& s) { return name == s->Name(); });
  if (it == stages_.end()) return false;
  stages_.insert(it + 1, std::move(stage));
  return true;
}

std::vector<std::string> MapCompiler::StageNames() const {
  std::vector<std::string> names;
  for (const auto& s : stages_) names.emplace_back(s->Name());
  return names;
}

bool MapCompiler::Run(const MapCompilerOptions& options, std::unique_ptr<MapCompilation>& out) {
  error_.clear();
  out = std::make_unique<MapCompilation>(options, progress_);
  out->writer.SetCompressedKinds(true, true);
  if (!options.blockFile.empty() && !out->writer.SpoolBlocksTo(options.blockFile)) {
    error_ = "cannot write " + options.output;
    return false;
  }
  for (const auto& stage : stages_) {
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    const bool ran = stage->Run(*out, why);
    ReturnFreedMemory();
    out->summary.stageSeconds.emplace_back(stage->Name(),
                                           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!ran) {
      error_ = std::string(stage->Name()) + ": " + why;
      return false;
    }
  }
  return true;
}

bool MapCompiler::Compile(const MapCompilerOptions& options, CompileSummary& summary) {
  const auto start = std::chrono::steady_clock::now();
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  // Nobody looks at the model afterwards: each stage may free what the later ones do not read.
  MapCompilerOptions spending = options;
  spending.freeSpentData = true;
  // The blocks go to the file as they are made, under a name of their own until it is complete,
  // so that a failed run leaves no broken map behind.
  spending.blockFile = options.output + ".partial";
  std::unique_ptr<MapCompilation> compilation;
  std::error_code ignored;
  if (!Run(spending, compilation)) {
    std::filesystem::remove(spending.blockFile, ignored);
    return false;
  }
  if (progress_) progress_("writing " + options.output);
  // Only the writer's blocks are needed from here: the model goes before the file is laid out.
  CompileSummary result = compilation->summary;
  MapFileWriter writer = std::move(compilation->writer);
  compilation.reset();
  ReturnFreedMemory();
  // The file's name and data value from the first input's file name.
  const auto name = [&options](std::uint8_t* header) {
    if (options.inputs.empty()) return;
    const MapFileName fileName = MapFileName::ForInput(options.inputs.front());
    MapFileName::Write(header, fileName.name, fileName.dataValue);
  };
  std::uint64_t bytes = 0;
  bool written = writer.FinishSpool(name, bytes);
  if (written) {
    std::error_code renamed;
    std::filesystem::rename(spending.blockFile, options.output, renamed);
    written = !renamed;
  }
  if (!written) {
    std::filesystem::remove(spending.blockFile, ignored);
    error_ = "cannot write " + options.output;
    return false;
  }
  summary = result;
  summary.bytes = bytes;
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}
