// A map the map compiler makes of a drawn extract, with its derived TMC table (country 13, table
// 63), read through the in-memory file set and block cache; and records of that table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/support/MemoryMapStack.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/OsmFixture.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/tmc/TmcLocationMatcher.h"
#include "traffic/tmc/TmcMessageRecord.h"

//   L 2 at column 10, L 3 at column 20 and the Ringstrasse (a name, no number) at column 25 cross
//   B 1 (row 0, columns 0 to 30).
class TmcMatcherMap {
 public:
  TmcMatcherMap() {
    osm.Node(900000, 40, 40, {{"shop", "bakery"}, {"addr:country", "DE"}});
    std::vector<std::int64_t> b1;
    for (int col = 0; col <= 30; ++col) {
      osm.Node(1000 + col, 0, col);
      b1.push_back(1000 + col);
    }
    osm.Way(1, b1, {{"highway", "primary"}, {"ref", "B 1"}, {"name", "Lange Strasse"}});
    osm.Node(2001, -5, 10);
    osm.Node(2002, 5, 10);
    osm.Way(2, {2001, 1010, 2002}, {{"highway", "secondary"}, {"ref", "L 2"}});
    osm.Node(3001, -5, 20);
    osm.Node(3002, 5, 20);
    osm.Way(3, {3001, 1020, 3002}, {{"highway", "secondary"}, {"ref", "L 3"}});
    osm.Node(4001, -5, 25);
    osm.Node(4002, 5, 25);
    osm.Way(4, {4001, 1025, 4002}, {{"highway", "secondary"}, {"name", "Ringstrasse"}});
    Compile({});
  }

  // B 9 (row 0) from column first to first + 2 x junctions + 2, with a slip road every second
  // column between: many junctions fill more than one location block (reference entries lead from
  // one to the next) and more than one map block. Maps of neighbouring pieces take their own block
  // id ranges.
  explicit TmcMatcherMap(int junctions, std::optional<std::uint32_t> idBase = {}, int first = 0) {
    osm.Node(900000, 4, first + 4, {{"shop", "bakery"}, {"addr:country", "DE"}});
    std::vector<std::int64_t> b9;
    for (int col = first; col <= first + 2 * junctions + 2; ++col) {
      osm.Node(1000 + col, 0, col);
      b9.push_back(1000 + col);
    }
    osm.Way(1, b9, {{"highway", "primary"}, {"ref", "B 9"}});
    for (int j = 1; j <= junctions; ++j) {
      osm.Node(50000 + first + 2 * j, -3, first + 2 * j);
      osm.Way(10 + j, {50000 + first + 2 * j, 1000 + first + 2 * j}, {{"highway", "secondary_link"}});
    }
    Compile(idBase);
  }

  // The locations of a road in the order of direction 1 (from its first end to its last).
  std::vector<const TmcDerivedLocation*> Road(const std::string& road) const {
    std::vector<const TmcDerivedLocation*> out;
    for (const TmcDerivedLocation& l : Table().locations) {
      if (l.road == road && l.neighbour[1] == 0) out.push_back(&l);
    }
    if (out.size() != 1) return {};
    for (bool more = true; more;) {
      more = false;
      for (const TmcDerivedLocation& l : Table().locations) {
        if (l.road == road && l.neighbour[1] == out.back()->code) {
          out.push_back(&l);
          more = true;
          break;
        }
      }
    }
    return out;
  }

  const TmcDerivedTable& Table() const { return compilation->tmcTables.at(0); }
  const TmcDerivedLocation* Find(const std::string& road, const std::string& name) const {
    for (const TmcDerivedLocation& l : Table().locations) {
      if (l.road == road && l.name == name) return &l;
    }
    return nullptr;
  }
  const TmcDerivedLocation* ByCode(std::uint16_t code) const {
    for (const TmcDerivedLocation& l : Table().locations) {
      if (l.code == code) return &l;
    }
    return nullptr;
  }

  void Compile(std::optional<std::uint32_t> idBase) {
    MapCompilerOptions options;
    options.inputs = {osm.Write("matcher.osm")};
    options.idBase = idBase;
    MapCompiler compiler;
    if (!compiler.Run(options, compilation)) ADD_FAILURE() << compiler.Error();
    stack = std::make_unique<memorymap::MapStack>(memorymap::OneFile(compilation->writer.Build()));
  }

  OsmFixture osm;
  std::unique_ptr<MapCompilation> compilation;
  std::unique_ptr<memorymap::MapStack> stack;
};

// Bytes of blocks that somebody still holds or loads. It frees the parked ones behind the block
// cache's back, so it is the last thing done with a stack (their addresses may come back).
inline std::uint64_t HeldBlocks(memorymap::MapStack& stack) {
  stack.budget.Clear();
  return stack.budget.GetBytesInUse();
}

// A map stack of its own over a map's bytes with a matcher on it: a case on it starts with nothing
// cached (every read waits while reads are deferred) and ends with HeldBlocks.
struct MatcherOnOwnStack {
  MatcherOnOwnStack(std::vector<std::vector<std::uint8_t>> files, Lockable* lock)
      : stack(std::move(files)), matcher(stack.Info(), &stack.cache) {
    matcher.Start(lock);
  }
  memorymap::MapStack stack;
  TmcLocationMatcher matcher;
};

// A record of the derived table with a route-relevant message.
inline std::unique_ptr<TmcMessageRecord> MatcherRecord(std::uint16_t code, std::uint8_t extent, std::uint8_t direction) {
  auto record = std::make_unique<TmcMessageRecord>();
  record->ltc = 13;
  record->ltn = 63;
  record->loc = code;
  record->le = extent;
  record->ld = direction;
  record->message = std::make_unique<TrafficMessage>();
  record->message->detail = std::make_unique<TrafficMessageDetail>();
  record->message->detail->situationKey = code;
  for (int c = 0; c < 6; ++c) record->message->detail->classValues.Add(30);
  record->message->events.Add(TrafficEvent{0, 10, 1});
  return record;
}

