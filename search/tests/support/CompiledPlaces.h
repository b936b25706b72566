// Places and POIs of the compiled extracts as the POI search tests look them up: a place record
// found by its main name, and every POI record of a file with its block.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/IntRect.h"
#include "engine/map/BlockKey.h"
#include "engine/map/PoiRecordReader.h"

struct ServerHarness;

struct CompiledPlace {
  std::uint16_t number = 0;  // 0: not found
  IntRect rect;
  std::vector<std::string> names;
  const std::uint8_t* countryEntry = nullptr;
};

// The first record of the file's country whose part 0 has that main name.
CompiledPlace FindCompiledPlace(ServerHarness& server, std::uint32_t file, std::uint8_t country, const char* name);

// Calls visit(block key, block, record index) for every record of every POI block of the file
// (blocks by id through the object block index, from 1 until one is missing).
void ForEachCompiledPoi(ServerHarness& server, std::uint32_t file,
                        const std::function<void(const BlockKey&, const PoiBlock&, std::uint32_t)>& visit);
