// Lays out one TMC location table of a map file: the location blocks with their entries, bodies
// and link entries, the directory of the blocks (a packed offset table) and the code index, a tree
// of 4000-byte nodes from location code to (directory index, entry index). MapFileWriter stores
// the result (TmcTableParts) and the table descriptor in the country table.
//
// What the readers force:
// - every node read is 4000 bytes, so every node is stored padded to 4000 bytes; a leaf holds at
//   most 666 entries (4 + 6 x 666 = 4000), an inner node at most 665 keys;
// - a location block has at most 64 block ids, 128 entries (neighbours are signed-byte entry
//   distances), bodies that start below byte 8192 (13-bit offsets) and less than 64 KiB;
// - a neighbour outside the location's block is reached through a reference entry in that block,
//   which holds the neighbour's code;
// - the directory is a u16-sized table of 24-bit deltas from the first block: the blocks lie
//   within 16 MiB of it.
// A table that cannot keep these rules is refused with the reason, never cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One link of a location's list: the element of a map block.
struct TmcLinkSpec {
  std::uint32_t blockId = 0;  // 24-bit map block id (road level in bits 21 to 23)
  std::uint8_t element = 0;   // element index in the block
  bool alongDrawing = true;   // travel along the element's drawing order
  bool point = false;         // the link belongs to the point location itself

  friend bool operator==(const TmcLinkSpec&, const TmcLinkSpec&) = default;
};

struct TmcLocationSpec {
  std::uint16_t code = 0;
  // The links of each travel direction d (index 1: direction 1, index 0: direction 0).
  std::vector<TmcLinkSpec> links[2];
  // How many leading links of each list belong to the location itself.
  std::uint8_t primary[2] = {0, 0};
  // The code of the next location that traffic of direction d uses; 0 none.
  std::uint16_t neighbour[2] = {0, 0};
  std::string name;  // empty: none stored
  bool storeCode = true;
  // Two direction texts; both empty: none stored.
  std::string firstText;
  std::string secondText;
  bool inOtherFiles = false;  // the location has records in other map files too
};

struct TmcTableSpec {
  static constexpr std::uint32_t kLeafCapacity = 666;
  static constexpr std::uint32_t kInnerCapacity = 665;

  std::uint8_t tableNumber = 0;
  std::vector<TmcLocationSpec> locations;  // in storage order (neighbours near each other)
  // Node capacities below the largest the node size allows (for tests of deep trees).
  std::uint32_t leafCapacity = kLeafCapacity;
  std::uint32_t innerCapacity = kInnerCapacity;
};

// The table's bytes, to be stored back to back from the file offset given to Write: the location
// blocks, the directory, then the code index (4000 bytes a node, the root last).
struct TmcTableParts {
  std::vector<std::uint8_t> bytes;
  std::uint32_t directoryOffset = 0;  // file offsets
  std::uint32_t directorySize = 0;
  std::uint32_t rootOffset = 0;
  std::uint32_t depth = 0;
  std::uint32_t blockCount = 0;
  // Where each location went, in the order the table lists them.
  struct Placed {
    std::uint16_t code;
    std::uint16_t block;
    std::uint8_t entry;
  };
  std::vector<Placed> placed;
};

class TmcTableWriter {
 public:
  static constexpr std::uint32_t kNodeSize = 4000;
  static constexpr std::uint32_t kMaxBlockIds = 64;
  static constexpr std::uint32_t kMaxEntries = 128;
  static constexpr std::uint32_t kMaxBodyOffset = 8191;
  static constexpr std::uint32_t kMaxBlockSize = 65535;
  static constexpr std::uint32_t kMaxDirectorySize = 65535;
  static constexpr std::uint32_t kMaxDelta = 0xFFFFFF;

  // Lays the table out for storage from file offset base; false (Error() says why) for a table
  // that breaks a rule: no locations, a code of 0 or twice, a neighbour that is not in the table,
  // more than a block or the directory can hold.
  bool Write(const TmcTableSpec& spec, std::uint32_t base, TmcTableParts& parts);
  const std::string& Error() const { return error_; }

 private:
  struct Block {
    std::size_t first = 0;  // index of its first location in the table given
    std::size_t count = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> entryOf;  // entry index of each of its locations
  };
  // Lays out locations [first, first + count) as one block; false with the reason when they do
  // not fit (a reason that names the location when a single one does not).
  bool LayOut(const TmcTableSpec& spec, std::size_t first, std::size_t count, Block& block, std::string& why) const;
  bool Pack(const TmcTableSpec& spec, std::vector<Block>& blocks);
  // Appends the code index's nodes to parts.bytes (stored from file offset base).
  bool BuildIndex(const TmcTableSpec& spec, std::uint32_t base, TmcTableParts& parts);

  std::string error_;
};
