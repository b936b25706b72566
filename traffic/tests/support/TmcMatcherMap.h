// A map the map compiler makes of a drawn extract, with its derived TMC table (country 13, table
// 63), read through the in-memory file set and block cache; and records of that table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/support/MemoryMapStack.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/OsmFixture.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/tmc/TmcMessageRecord.h"

//   L 2 at column 10 and L 3 at column 20 cross B 1 (row 0, columns 0 to 30).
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
    MapCompilerOptions options;
    options.inputs = {osm.Write("matcher.osm")};
    MapCompiler compiler;
    if (!compiler.Run(options, compilation)) ADD_FAILURE() << compiler.Error();
    stack = std::make_unique<memorymap::MapStack>(memorymap::OneFile(compilation->writer.Build()));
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

  OsmFixture osm;
  std::unique_ptr<MapCompilation> compilation;
  std::unique_ptr<memorymap::MapStack> stack;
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

