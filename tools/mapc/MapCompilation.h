// One run of the map compiler: its options, the model every stage reads and extends (the road
// network after reading, its links, the planned road blocks), the file writer the stages add
// blocks to, and the summary. A MapCompilerStage is one step of the run; the compiler runs its
// stages in order and stops at the first that fails.
//
// Order of the default stages (MapCompiler): "read" (extracts into the network), "links" (roads
// into links), "tile" (links into road block plans with their ids), "places" (places, their
// streets and the links' code pairs), "routing" (connections of the plans), "housenumbers" (house
// numbers on the links), "junctions" (what the guidance reads at junctions), "roads" (plans into
// blocks), "pois", "overview", "tables" (header,
// countries, level table), "tmc" (derived TMC location tables), "search" (area records and name
// indexes). A stage that connects road
// blocks goes between "tile" and "roads" and fills the plans' connection fields; index stages go
// after "roads".
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/mapc/JunctionData.h"
#include "tools/mapc/LinkHouseNumbers.h"
#include "tools/mapc/RoadBlocks.h"
#include "tools/mapc/RoadLinks.h"
#include "tools/mapc/RoadNetwork.h"
#include "tools/mapc/SearchPlaces.h"
#include "tools/mapc/TmcLocations.h"
#include "tools/mapwriter/MapFileWriter.h"

struct MapCompilerOptions {
  std::vector<std::string> inputs;
  std::string output;
  std::uint8_t region = 0;   // world region of the file (maps used together share it)
  std::uint8_t vehicle = 0;  // vehicle type; 0 serves every vehicle type
  // Low 19 bits of the first block id; by default derived from where the data lies, so that
  // maps of different places get different id ranges.
  std::optional<std::uint32_t> idBase;
  std::uint8_t tmcTable = 63;  // number of the derived TMC location tables
  std::string tmcListing;      // where the listing of their locations goes; empty: nowhere
  // The last stage that reads a part of the model frees it (the nodes' use counts and the node
  // lists of roads other than roundabouts after "links", the roundabouts' node lists and the
  // roads' lanes after "junctions", the addresses after "housenumbers", the junction data
  // and the house-number runs after "roads", the POIs after "pois", the areas after "overview"),
  // as MapCompiler::Compile asks; otherwise the whole model stays for whoever looks at the
  // compilation afterwards.
  bool freeSpentData = false;
  // Where the writer stores the blocks as they are made (MapCompiler::Compile: beside the output,
  // which it becomes); empty: in memory.
  std::string blockFile;
};

// Addresses of one street that got no place on the map, and why.
struct HouseNumberNote {
  enum Kind : std::uint8_t { kNoRoadNear, kNoNumber };
  std::string street;  // map text
  std::uint64_t addresses = 0;
  Kind kind = kNoRoadNear;

  friend bool operator==(const HouseNumberNote&, const HouseNumberNote&) = default;
};

struct CompileSummary {
  std::uint64_t osmNodes = 0;
  std::uint64_t osmWays = 0;
  std::uint64_t roads = 0;  // highway ways taken
  std::uint64_t links = 0;
  std::uint64_t roadBlocks = 0;
  std::uint64_t pois = 0;
  std::uint64_t poiBlocks = 0;
  std::uint64_t areas = 0;
  std::uint64_t overviewBlocks = 0;
  std::uint64_t overviewLeftOut = 0;  // areas or lines too large for a block even when coarsened
  std::uint64_t places = 0;        // area records of places (the areas above not counted)
  std::uint64_t streets = 0;       // street references of the part tables
  std::uint64_t recordBytes = 0;   // area records (with their street indexes)
  std::uint64_t indexBytes = 0;    // name indexes: city-name and postcode indexes, street indexes
  std::uint64_t houseNumbers = 0;              // tagged addresses with a number placed on a link of their street
  std::uint64_t houseNumbersInterpolated = 0;  // numbers of interpolation lines placed so
  std::uint64_t houseNumbersLeft = 0;          // addresses with a house number that were dropped
  std::vector<HouseNumberNote> houseNumberNotes;  // why, per street (by street within each kind)
  std::uint64_t addressPoints = 0;  // addresses written with their own position (not among the POIs)
  std::vector<std::pair<std::string, double>> stageSeconds;  // each stage's time
  RestrictionCounts restrictions;
  std::uint32_t firstBlockId = 0;  // low 19 bits of the id range
  std::uint32_t lastBlockId = 0;
  std::uint64_t bytes = 0;
  double seconds = 0;
};

std::ostream& operator<<(std::ostream& os, const CompileSummary& s);

class MapCompilation {
 public:
  using Progress = std::function<void(const std::string&)>;

  MapCompilation(const MapCompilerOptions& options, Progress progress)
      : options(options), progress(std::move(progress)) {}

  void Report(const std::string& text) const {
    if (progress) progress(text);
  }

  // Frees part when the options ask for spent data to go.
  template <typename T>
  void FreeSpent(T& part) const {
    if (options.freeSpentData) part = T();
  }

  const MapCompilerOptions options;
  Progress progress;
  RoadNetwork network;
  RoadLinkPoints linkPoints;  // what the links' points view
  std::vector<RoadLink> links;
  std::vector<RoadBlockPlan> roadBlocks;
  JunctionData junctions;  // empty until the "junctions" stage ran
  LinkHouseNumbers houseNumbers;  // the links' runs, empty until the "housenumbers" stage ran
  SearchPlaces places;     // empty until the "places" stage ran
  std::vector<TmcDerivedTable> tmcTables;  // empty until the "tmc" stage ran
  // Addresses that their street's house-number runs put too far from the house, written with the
  // POIs as points of their own; empty until the "housenumbers" stage ran.
  std::vector<NetworkPoi> addressPoints;
  MapFileWriter writer;
  CompileSummary summary;
  std::uint32_t nextBlockFileId = 1;  // low 19 bits of the next id the road stage gives out
};

class MapCompilerStage {
 public:
  virtual ~MapCompilerStage() = default;
  virtual const char* Name() const = 0;
  // False with a reason when the compilation cannot go on.
  virtual bool Run(MapCompilation& compilation, std::string& error) = 0;
};
