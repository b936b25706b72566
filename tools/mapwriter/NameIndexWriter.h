// Writes a name index: a character trie of names whose nodes are packed records (layout in
// search/NameIndexRecord.h). Every name ends in a character-0 entry whose child is the leaf record
// of the name's entries, so a leaf is reached only by typing the whole name. Child offsets have 13
// bits: a node area holds at most kMaxNodeArea bytes, and subtrees that do not fit go into
// sub-blocks (raw, after the index block), reached through list records that also carry the number
// of names below them.
//
//   NameIndexWriter w(NameIndexWriter::kStreets);
//   w.Add("BAHNHOFSTRASSE", {.number = 0, .type = 3, .value = 0x012345});
//   std::vector<std::uint8_t> block, subBlocks;
//   w.Build(block, subBlocks);   // false with a reason (Error) when the index cannot be laid out
//
// Street indexes: a leaf entry is one street in one part table entry of a place record, whose
// reference table (after the entry's postcode) holds the street's object reference at its street
// code. Kind 1 (the place's whole index): entry number = part table index, type byte = street
// code; kind 3 (one entry's index): entry number = street code; kind 4 (the index of a record of
// part keys): entry number = index of a part key, whose high half names the entry, type byte =
// street code. The 24-bit reference is the street key: the same for one street in every entry of
// its place record, other streets of that record have other keys (another record may reuse the
// numbers). The searches merge entries of one key into one street of that place.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One entry of a leaf record.
struct NameIndexEntry {
  std::uint32_t number = 0;  // kinds 0 and 2: value H (0-4095); 1 and 4: entry number (0-4095); 3: (0-255)
  std::uint8_t type = 0;     // kinds 1 and 4: the type byte
  std::uint32_t value = 0;   // kinds 0 and 2: value L (0-65535); 1, 3 and 4: the 24-bit reference
  // Kind 2: the single-postcode form (13 bytes): position, city record and part.
  bool single = false;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint16_t cityRecord = 0;
  std::uint16_t part = 0;

  friend bool operator==(const NameIndexEntry&, const NameIndexEntry&) = default;
};

class NameIndexWriter {
 public:
  enum Kind : int { kCities = 0, kStreets = 1, kPostcodes = 2, kPartStreets = 3, kPartKeyStreets = 4 };
  static constexpr std::uint32_t kMaxNodeArea = 8192;  // 13-bit child offsets
  static constexpr std::uint32_t kMaxSubBlocks = 16384;
  static constexpr std::uint32_t kTooMany = 0xFFFF;    // a list record's count of too many names

  explicit NameIndexWriter(int kind);
  ~NameIndexWriter();

  // Tests make sub-blocks with few names through a smaller area.
  void SetNodeAreaLimit(std::uint32_t bytes) { limit_ = bytes < 64 ? 64 : (bytes > kMaxNodeArea ? kMaxNodeArea : bytes); }
  // Adds an entry to the leaf of the key (keys of one text share one leaf); false for an empty key
  // or an entry its kind cannot hold.
  bool Add(const std::string& key, const NameIndexEntry& entry);
  // The index block (u16 sub-block count, u32 base and the sub-block ends when there are
  // sub-blocks, then the node area) and the sub-blocks that follow it in the file.
  bool Build(std::vector<std::uint8_t>& block, std::vector<std::uint8_t>& subBlocks);
  const std::string& Error() const { return error_; }
  // The number of names a node counts (kinds 0 and 2: every entry; others: every key).
  std::uint32_t NameCount() const;

 private:
  struct Node;
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }
  bool EncodeLeaf(const std::vector<NameIndexEntry>& entries, std::vector<std::uint8_t>& out);
  std::uint32_t SubtreeSize(Node& node);
  std::uint32_t Names(const Node& node) const;
  // Lays the node's records out at the end of area; subtrees that do not fit go into sub-blocks.
  bool Lay(Node& node, std::vector<std::uint8_t>& area);
  bool LaySubBlock(Node& node, std::uint32_t& number);

  int kind_;
  std::uint32_t limit_ = kMaxNodeArea;
  std::unique_ptr<Node> root_;
  std::vector<std::vector<std::uint8_t>> subBlocks_;
  std::string error_;
};
