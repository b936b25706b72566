// TMC location tables in a map region file: the file opened through the engine's map stack, the
// table of TMC country 13 found through the country table, a range of location codes looked up in
// its code index, and each location found opened in its location block as the matcher reads it
// (entry, body, texts, links and neighbours).
//
// Input: the first byte chooses the map: below 0xF0, a table of 2 to 61 locations along a road
// (its low 6 bits) with leaves of 2 to 5 entries (bits 6 and 7), damaged by the patches that
// follow (fuzz/MapPatches.h); from 0xF0, the rest of the input is the map file itself.
#include <optional>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/MapPatches.h"
#include "traffic/tests/support/TmcTableMap.h"

namespace {

void ReadLocation(tmctable::TableMap& map, const tmctable::Descriptor& d, std::uint16_t code) {
  using namespace tmctable;
  const std::optional<Found> found = map.Lookup(d, code, false);
  if (!found.has_value()) return;
  const std::optional<BlockKey> key = map.LocationBlock(d, found->block);
  if (!key.has_value()) return;
  TableMap::Held block(map.stack->cache, *key);
  if (block.data == nullptr) return;
  TmcLocationView view;
  if (!view.Open(block.data, block.Size(), found->entry)) return;
  volatile std::size_t touched = view.Code() + (view.IsReference() ? view.ReferencedCode() : 0);
  for (const char* text : {view.Name(), view.FirstText(), view.SecondText()}) {
    for (; text != nullptr && *text != 0; ++text) touched = touched + static_cast<unsigned char>(*text);
  }
  for (int dir = 0; dir < 2; ++dir) {
    std::uint32_t neighbour = 0;
    if (view.Neighbour(dir, neighbour)) {
      TmcLocationView next;
      if (next.Open(block.data, block.Size(), neighbour)) touched = touched + next.Code();
    }
    for (std::uint32_t i = 0; i < view.LinkCount(dir) + 1u; ++i) {
      std::uint32_t link = 0;
      if (view.LinkId(dir, i, link)) touched = touched + link;
    }
  }
}

}  // namespace

int FuzzTmcLocationTable(const std::uint8_t* data, std::size_t size) {
  using namespace tmctable;
  if (size == 0) return 0;
  TmcTableSpec spec = Road(2 + data[0] % 60);
  spec.leafCapacity = 2 + (data[0] >> 6);
  TableMap map(data[0] >= 0xF0 ? std::vector<TmcTableSpec>{} : std::vector<TmcTableSpec>{spec});
  if (data[0] >= 0xF0) {
    map.bytes.assign(data + 1, data + size);
  } else {
    ApplyMapPatches(map.bytes, data + 1, size - 1);
  }
  map.Open();
  if (map.stack->Info()->GetEntries().GetCount() == 0) return 0;
  const MapFileEntry* file = map.File();
  if (file == nullptr || !file->IsOpen() || file->GetCountryTable() == nullptr) return 0;
  const std::optional<Descriptor> d = map.Find(63);
  if (!d.has_value()) return 0;
  for (std::uint16_t code = 0; code < 130; ++code) ReadLocation(map, *d, code);
  ReadLocation(map, *d, 0xFFFF);
  return 0;
}
