/*
 * Turns a location table into one run of bytes: packed location blocks, a directory of where they
 * end, and a search tree from code to block and entry. Write checks the whole table first, has
 * Pack cut it into runs through trial calls of LayOut, appends the directory, and lets BuildIndex
 * add the tree. The parts object carries the state between the steps: its bytes grow only at the
 * end, so offsets already handed out stay right, and its placed list feeds the tree.
 */
#include "tools/mapwriter/TmcTableWriter.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/map/MapBytes.h"
#include "tools/mapwriter/ByteAppend.h"

namespace {

// Header layout of a body: bytes 0 and 1 hold the offset of the direction texts from the body's
// start (0 for none), 2 to 5 the link and primary counts with direction 1 first, 6 the flags; byte
// 7 stays zero.
constexpr std::uint32_t kBodyHeaderSize = 8;
constexpr std::uint8_t kEntryReference = 0x04;
constexpr std::uint8_t kBodyHasCode = 0x01;
constexpr std::uint8_t kBodyHasName = 0x02;
constexpr std::uint8_t kBodyInOtherFiles = 0x08;
constexpr std::uint32_t kDirectoryHeaderSize = 6;  // two unused bytes, then the u32 base

std::string CodeText(std::uint16_t code) { return "location " + std::to_string(code) + ": "; }

}  // namespace

bool TmcTableWriter::LayOut(const TmcTableSpec& spec, std::size_t first, std::size_t count, Block& block,
                            std::string& why) const {
  block = Block{first, count, {}, {}};
  std::vector<std::uint32_t> ids;
  std::map<std::uint16_t, std::uint8_t> entryOfCode;
  for (std::size_t i = 0; i < count; ++i) {
    const TmcLocationSpec& loc = spec.locations[first + i];
    // The cap only keeps the byte from wrapping; a block with more than kMaxEntries entries is
    // refused before any index is used.
    entryOfCode[loc.code] = static_cast<std::uint8_t>(std::min<std::size_t>(i, 255));
    for (const auto& list : loc.links) {
      for (const TmcLinkSpec& link : list) {
        if (std::find(ids.begin(), ids.end(), link.blockId) == ids.end()) ids.push_back(link.blockId);
      }
    }
  }
  if (ids.size() > kMaxBlockIds) {
    why = "more than " + std::to_string(kMaxBlockIds) + " map blocks in one location block";
    return false;
  }
  // Neighbours outside the block are reached through reference entries after the locations.
  std::vector<std::uint16_t> references;
  // This needs the finished entryOfCode: inside the first loop, a neighbour stored later in the
  // same block would wrongly get a reference entry.
  for (std::size_t i = 0; i < count; ++i) {
    for (const std::uint16_t neighbour : spec.locations[first + i].neighbour) {
      if (neighbour == 0 || entryOfCode.count(neighbour) != 0) continue;
      if (std::find(references.begin(), references.end(), neighbour) == references.end()) references.push_back(neighbour);
    }
  }
  const std::size_t entries = count + references.size();
  if (entries > kMaxEntries) {
    why = "more than " + std::to_string(kMaxEntries) + " entries in one location block";
    return false;
  }
  for (std::size_t r = 0; r < references.size(); ++r) entryOfCode[references[r]] = static_cast<std::uint8_t>(count + r);

  std::vector<std::uint8_t>& out = block.bytes;
  out.push_back(static_cast<std::uint8_t>(ids.size()));
  for (const std::uint32_t id : ids) {
    out.push_back(static_cast<std::uint8_t>(id));
    out.push_back(static_cast<std::uint8_t>(id >> 8));
    out.push_back(static_cast<std::uint8_t>(id >> 16));
  }
  // Two block ids put the entries at 1 + 3 x 2 = 7; one location with two references takes 12
  // bytes there, so the first body starts at byte 19.
  const std::size_t entriesAt = out.size();
  out.resize(entriesAt + 4 * entries, 0);
  // The address is worked out anew on each call because appending bodies can move the vector's
  // storage. The offset sits above three flag bits, and the largest allowed, 8191 << 3 = 65528,
  // still fits 16 bits.
  auto setEntry = [&](std::size_t e, std::size_t offset, std::uint8_t flags) {
    WriteU16Le(out.data() + entriesAt + 4 * e, static_cast<std::uint16_t>((offset << 3) | flags));
  };
  for (std::size_t i = 0; i < count; ++i) {
    const TmcLocationSpec& loc = spec.locations[first + i];
    const std::size_t body = out.size();
    if (body > kMaxBodyOffset) {
      why = CodeText(loc.code) + "its body would start beyond byte " + std::to_string(kMaxBodyOffset);
      return false;
    }
    for (int d = 0; d < 2; ++d) {
      if (loc.links[d].size() > 255 || loc.primary[d] > loc.links[d].size()) {
        why = CodeText(loc.code) + "direction " + std::to_string(d) + " has more than 255 links or a primary count above its links";
        return false;
      }
    }
    setEntry(i, body, 0);
    for (int d = 0; d < 2; ++d) {
      if (loc.neighbour[d] == 0) continue;
      // With at most 128 entries the distance stays within -127 to 127. From entry 5 to entry 3 it
      // is -2, stored as 0xFE. Zero can mean "none" because Write refuses a location that is its
      // own neighbour.
      const int distance = entryOfCode[loc.neighbour[d]] - static_cast<int>(i);
      out[entriesAt + 4 * i + (d == 1 ? 3 : 2)] = static_cast<std::uint8_t>(static_cast<std::int8_t>(distance));
    }
    const bool texts = !loc.firstText.empty() || !loc.secondText.empty();
    const bool named = !loc.name.empty();
    out.resize(body + kBodyHeaderSize, 0);
    out[body + 2] = static_cast<std::uint8_t>(loc.links[1].size());
    out[body + 3] = loc.primary[1];
    out[body + 4] = static_cast<std::uint8_t>(loc.links[0].size());
    out[body + 5] = loc.primary[0];
    out[body + 6] = static_cast<std::uint8_t>((loc.storeCode ? kBodyHasCode : 0) | (named ? kBodyHasName : 0) |
                                              (loc.inOtherFiles ? kBodyInOtherFiles : 0));
    for (const int d : {1, 0}) {
      for (const TmcLinkSpec& link : loc.links[d]) {
        // k is at most 63 after the check on ids, so it fits the six bits above the two flags:
        // index 5 with point set and travel against the drawing gives 5 << 2 | 2 = 22.
        const auto k = static_cast<std::uint8_t>(std::find(ids.begin(), ids.end(), link.blockId) - ids.begin());
        out.push_back(static_cast<std::uint8_t>(k << 2 | (link.point ? 2 : 0) | (link.alongDrawing ? 1 : 0)));
        out.push_back(link.element);
      }
    }
    if (loc.storeCode) PutU16(out, loc.code);
    if (named) out.insert(out.end(), loc.name.c_str(), loc.name.c_str() + loc.name.size() + 1);
    // When either text exists both are written, an empty one as a lone zero byte, so the second
    // can be found behind the first.
    if (texts) {
      const std::size_t at = out.size() - body;
      if (at > 0xFFFF) {
        why = CodeText(loc.code) + "its direction texts lie beyond a 16-bit offset";
        return false;
      }
      WriteU16Le(out.data() + body, static_cast<std::uint16_t>(at));
      out.insert(out.end(), loc.firstText.c_str(), loc.firstText.c_str() + loc.firstText.size() + 1);
      out.insert(out.end(), loc.secondText.c_str(), loc.secondText.c_str() + loc.secondText.size() + 1);
    }
  }
  for (std::size_t r = 0; r < references.size(); ++r) {
    if (out.size() > kMaxBodyOffset) {
      why = "a reference entry would lie beyond byte " + std::to_string(kMaxBodyOffset);
      return false;
    }
    setEntry(count + r, out.size(), kEntryReference);
    PutU16(out, references[r]);
  }
  // The offset limit covers only where bodies start; the last one can run far past it, so the
  // total needs its own check.
  if (out.size() > kMaxBlockSize) {
    why = "a location block of " + std::to_string(out.size()) + " bytes (at most " + std::to_string(kMaxBlockSize) + ")";
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) block.entryOf.push_back(static_cast<std::uint8_t>(i));
  return true;
}

// Greedy: each block starts with one location, which must fit alone, and is laid out from scratch
// with one more until a layout fails. That failure just closes the block and its reason is
// dropped; the refused location opens the next block.
bool TmcTableWriter::Pack(const TmcTableSpec& spec, std::vector<Block>& blocks) {
  std::size_t first = 0;
  while (first < spec.locations.size()) {
    Block best;
    std::string why;
    if (!LayOut(spec, first, 1, best, why)) {
      error_ = why.rfind("location ", 0) == 0 ? why : CodeText(spec.locations[first].code) + why;
      return false;
    }
    // The block grows location by location while it keeps the rules.
    for (std::size_t count = 2; first + count <= spec.locations.size(); ++count) {
      Block larger;
      if (!LayOut(spec, first, count, larger, why)) break;
      best = std::move(larger);
    }
    first += best.count;
    blocks.push_back(std::move(best));
  }
  return true;
}

bool TmcTableWriter::Write(const TmcTableSpec& spec, std::uint32_t base, TmcTableParts& parts) {
  parts = TmcTableParts{};
  error_.clear();
  if (spec.locations.empty()) {
    error_ = "a table without locations";
    return false;
  }
  // An inner capacity of at least 1 gives each inner node room for two children, without which the
  // tree in BuildIndex would never shrink to one root.
  if (spec.leafCapacity < 1 || spec.leafCapacity > TmcTableSpec::kLeafCapacity || spec.innerCapacity < 1 ||
      spec.innerCapacity > TmcTableSpec::kInnerCapacity) {
    error_ = "node capacities beyond what a 4000-byte node holds";
    return false;
  }
  std::set<std::uint16_t> codes;
  for (const TmcLocationSpec& loc : spec.locations) {
    if (loc.code == 0 || !codes.insert(loc.code).second) {
      error_ = CodeText(loc.code) + "a code of 0 or one used twice";
      return false;
    }
  }
  for (const TmcLocationSpec& loc : spec.locations) {
    for (const std::uint16_t neighbour : loc.neighbour) {
      if (neighbour != 0 && (neighbour == loc.code || codes.count(neighbour) == 0)) {
        error_ = CodeText(loc.code) + "neighbour " + std::to_string(neighbour) + " is itself or not in the table";
        return false;
      }
    }
  }
  std::vector<Block> blocks;
  if (!Pack(spec, blocks)) return false;

  // The location blocks, then the directory: Get(i) is block i's file offset, Get(count) the end.
  const std::uint64_t directorySize = kDirectoryHeaderSize + 3ull * blocks.size();
  // This allows (65535 - 6) / 3 = 21843 blocks, so a block index also fits the 16 bits it gets in
  // placed and in the leaves.
  if (directorySize > kMaxDirectorySize) {
    error_ = std::to_string(blocks.size()) + " location blocks: more than a 16-bit directory holds";
    return false;
  }
  std::vector<std::uint8_t>& out = parts.bytes;
  std::vector<std::uint32_t> ends;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    out.insert(out.end(), blocks[b].bytes.begin(), blocks[b].bytes.end());
    // Ends are relative to base. For base 1000 and blocks of 100 and 50 bytes they are 100 and
    // 150: block 1 starts at 1100 and the directory at 1150.
    ends.push_back(static_cast<std::uint32_t>(out.size()));
    for (std::size_t i = 0; i < blocks[b].count; ++i) {
      parts.placed.push_back({spec.locations[blocks[b].first + i].code, static_cast<std::uint16_t>(b),
                              blocks[b].entryOf[i]});
    }
  }
  if (out.size() > kMaxDelta) {
    error_ = "location blocks of " + std::to_string(out.size()) + " bytes: beyond the directory's 24-bit offsets";
    return false;
  }
  parts.directoryOffset = base + static_cast<std::uint32_t>(out.size());
  parts.directorySize = static_cast<std::uint32_t>(directorySize);
  PutU16(out, 0);
  PutU32(out, base);
  for (const std::uint32_t end : ends) {
    out.push_back(static_cast<std::uint8_t>(end));
    out.push_back(static_cast<std::uint8_t>(end >> 8));
    out.push_back(static_cast<std::uint8_t>(end >> 16));
  }
  parts.blockCount = static_cast<std::uint32_t>(blocks.size());
  return BuildIndex(spec, base, parts);
}

bool TmcTableWriter::BuildIndex(const TmcTableSpec& spec, std::uint32_t base, TmcTableParts& parts) {
  // Sorting a copy keeps parts.placed in table order.
  std::vector<TmcTableParts::Placed> sorted = parts.placed;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
  std::vector<std::uint8_t>& out = parts.bytes;
  struct Node {
    std::uint32_t offset;
    std::uint16_t firstCode;
  };
  // Appends a zeroed node and returns its file offset. Callers take the node's pointer only
  // afterwards, since the resize can move the bytes.
  auto newNode = [&]() {
    const auto offset = static_cast<std::uint32_t>(base + out.size());
    out.resize(out.size() + kNodeSize, 0);
    return offset;
  };
  std::vector<Node> level;
  for (std::size_t i = 0; i < sorted.size(); i += spec.leafCapacity) {
    const std::size_t n = std::min<std::size_t>(spec.leafCapacity, sorted.size() - i);
    const std::uint32_t offset = newNode();
    std::uint8_t* node = out.data() + (offset - base);
    WriteU32Le(node, static_cast<std::uint32_t>(n));
    for (std::size_t k = 0; k < n; ++k) {
      std::uint8_t* entry = node + 4 + 6 * k;
      WriteU16Le(entry, sorted[i + k].code);
      WriteU16Le(entry + 2, sorted[i + k].block);
      entry[4] = sorted[i + k].entry;
    }
    level.push_back({offset, sorted[i].code});
  }
  parts.depth = 1;
  // Inner levels: key j is the first code of child j + 1.
  const std::size_t children = spec.innerCapacity + 1u;
  // Each pass groups the nodes of one level under new parents until one is left. 1000 locations at
  // full capacity make leaves of 666 and 334 and a root with one key, depth 2; a table that fits
  // one leaf has that leaf as its root.
  while (level.size() > 1) {
    std::vector<Node> upper;
    for (std::size_t i = 0; i < level.size(); i += children) {
      // The last group may hold a single child; its node then has a key count of 0 and just that
      // child's offset.
      const std::size_t n = std::min(children, level.size() - i);
      const std::uint32_t offset = newNode();
      std::uint8_t* node = out.data() + (offset - base);
      WriteU32Le(node, static_cast<std::uint32_t>(n - 1));
      for (std::size_t j = 0; j < n; ++j) {
        WriteU32Le(node + 4 + 6 * j, level[i + j].offset);
        if (j + 1 < n) WriteU16Le(node + 8 + 6 * j, level[i + j + 1].firstCode);
      }
      upper.push_back({offset, level[i].firstCode});
    }
    level = std::move(upper);
    ++parts.depth;
  }
  parts.rootOffset = level.front().offset;
  return true;
}
