// TMC location tables in a map region file: the file opened through the engine's map stack, the
// table of TMC country 13 found through the country table, a range of location codes looked up in
// its code index, and each location found opened in its location block as the matcher reads it
// (entry, body, texts, links and neighbours).
//
// Input: the first byte chooses the map: below 0xF0, a table of 2 to 61 locations along a road
// (its low 6 bits) with leaves of 2 to 5 entries (bits 6 and 7), damaged by the patches that
// follow; from 0xF0, the rest of the input is the map file itself. A patch is 3 bytes {u16
// little-endian place, u8 value}; the place counts only the bytes the readers look at (the
// location blocks, their directory and the used beginning of each 4000-byte index node, not the
// padding that fills most of a node), so that nearly every patch reaches the table's structure.
// Each table is written once and kept: an input costs a copy of its bytes.
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "fuzz/FuzzTargets.h"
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

// A written table map and the file offsets of the bytes its readers look at.
struct PatchableTable {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> places;
};

// The bytes a lookup reads of each index node: its head and the entries of the small nodes the
// harness makes (leaves of at most 5 entries, inner nodes of at most 31 keys).
constexpr std::uint32_t kNodeBytesRead = 256;
constexpr std::uint32_t kNodeSize = 4000;

PatchableTable WriteTable(std::uint8_t choice) {
  using namespace tmctable;
  TmcTableSpec spec = Road(2 + choice % 60);
  spec.leafCapacity = 2 + (choice >> 6);
  TableMap map(std::vector<TmcTableSpec>{spec});
  PatchableTable table;
  table.bytes = map.bytes;
  if (map.parts.empty()) return table;
  const TmcTableParts& parts = map.parts.front();
  const auto first = static_cast<std::uint32_t>(
      std::search(table.bytes.begin(), table.bytes.end(), parts.bytes.begin(), parts.bytes.end()) - table.bytes.begin());
  const std::uint32_t end = std::min<std::uint32_t>(first + static_cast<std::uint32_t>(parts.bytes.size()),
                                                    static_cast<std::uint32_t>(table.bytes.size()));
  const std::uint32_t nodes = parts.directoryOffset + parts.directorySize;
  for (std::uint32_t at = first; at < std::min(nodes, end); ++at) table.places.push_back(at);
  // The nodes lie back to back up to the root, which comes last.
  for (std::uint32_t node = parts.rootOffset; node >= nodes && node < end; node -= kNodeSize) {
    for (std::uint32_t at = node; at < std::min(node + kNodeBytesRead, end); ++at) table.places.push_back(at);
    if (node < kNodeSize) break;
  }
  // The country table's entry of the table is looked at as well: the header and tables in front.
  for (std::uint32_t at = 0; at < std::min<std::uint32_t>(first, 1024); ++at) table.places.push_back(at);
  return table;
}

const PatchableTable& TableFor(std::uint8_t choice) {
  static std::map<std::uint8_t, PatchableTable> written;
  auto it = written.find(choice);
  if (it == written.end()) it = written.emplace(choice, WriteTable(choice)).first;
  return it->second;
}

}  // namespace

int FuzzTmcLocationTable(const std::uint8_t* data, std::size_t size) {
  using namespace tmctable;
  if (size == 0) return 0;
  TableMap map(std::vector<TmcTableSpec>{});
  if (data[0] >= 0xF0) {
    map.bytes.assign(data + 1, data + size);
  } else {
    const PatchableTable& table = TableFor(data[0]);
    map.bytes = table.bytes;
    for (std::size_t at = 1; at + 3 <= size && !table.places.empty(); at += 3) {
      const std::uint32_t place = data[at] | (data[at + 1] << 8);
      map.bytes[table.places[place % table.places.size()]] = data[at + 2];
    }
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
