/*
 * Packs names and their entries into a character trie made of one root node area and numbered
 * sub-blocks. Add grows an in-memory tree by one level per key byte. Build walks that tree through
 * Lay, which places a node's children behind it while they fit and hands the others to
 * LaySubBlock, which runs Lay again on a fresh area. SubtreeSize decides between the two and keeps
 * its results in the nodes, so all keys must be added before the first Build.
 */
#include "tools/mapwriter/NameIndexWriter.h"

#include "tools/mapwriter/ByteAppend.h"

struct NameIndexWriter::Node {
  // Ordered by unsigned byte, so Lay writes a node's records in ascending character order, with
  // the leaf's character 0 in front.
  std::map<std::uint8_t, std::unique_ptr<Node>> children;
  std::vector<NameIndexEntry> entries;  // the leaf of a name that ends here
  std::uint32_t size = 0;               // of the subtree laid out whole; 0 = not known yet
};

NameIndexWriter::NameIndexWriter(int kind) : kind_(kind) {}
// Defined here because deleting root_ needs the complete Node type.
NameIndexWriter::~NameIndexWriter() = default;

namespace {

// The low two bits of a record's first value tell its kind; a leaf record leaves both clear.
constexpr std::uint8_t kCharRecord = 2;
constexpr std::uint8_t kListRecord = 1;
constexpr std::size_t kListRecordSize = 4;

void PutU24(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  PutU16(out, v >> 8);
}

}  // namespace

bool NameIndexWriter::Add(const std::string& key, const NameIndexEntry& entry) {
  // A zero byte inside a key would collide with the character-0 record that Lay writes for a leaf.
  if (key.empty() || key.find('\0') != std::string::npos) return Fail("a key must be a non-empty text");
  const bool pairKind = kind_ == kCities || kind_ == kPostcodes;
  if (entry.single && kind_ != kPostcodes) return Fail("only postcode entries have the single form");
  if (pairKind && !entry.single && (entry.number > 0xFFF || entry.value > 0xFFFF)) return Fail("value out of range");
  // Larger values would lose bits: the reference is written in 24 bits, and a wide entry number
  // gets one byte for kPartStreets and 12 bits for the other street kinds.
  if (!pairKind && (entry.value > 0xFFFFFF || entry.number > (kind_ == kPartStreets ? 0xFFu : 0xFFFu))) {
    return Fail("entry number or reference out of range");
  }
  if (!root_) root_ = std::make_unique<Node>();
  Node* node = root_.get();
  for (const char c : key) {
    auto& child = node->children[static_cast<std::uint8_t>(c)];
    if (!child) child = std::make_unique<Node>();
    node = child.get();
  }
  node->entries.push_back(entry);
  return true;
}

bool NameIndexWriter::EncodeLeaf(const std::vector<NameIndexEntry>& entries, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const NameIndexEntry& e = entries[i];
    const bool more = i + 1 < entries.size();
    if (kind_ == kCities || kind_ == kPostcodes) {
      if (e.single) {
        // Bit 2 tells this 13-byte form from the 4-byte pair below, which leaves it clear; bit 3
        // announces another entry in both.
        out.push_back(static_cast<std::uint8_t>(0x04 | (more ? 0x08 : 0)));
        PutU32(out, static_cast<std::uint32_t>(e.x));
        PutU32(out, static_cast<std::uint32_t>(e.y));
        PutU16(out, e.cityRecord);
        PutU16(out, e.part);
      } else {
        PutU16(out, (more ? 0x08u : 0u) | (e.number << 4));
        PutU16(out, e.value);
      }
      continue;
    }
    const bool first = i == 0;
    // The first entry carries the record kind 0 in bits 0-1 and its flags above them.
    const std::uint32_t moreBit = first ? 0x04 : 0x01;
    const std::uint32_t wideBit = first ? 0x08 : 0x02;
    if (kind_ == kPartStreets) {
      const bool wide = e.number > 15;
      out.push_back(static_cast<std::uint8_t>((more ? moreBit : 0) | (wide ? wideBit : 0) | (wide ? 0 : e.number << 4)));
      if (wide) out.push_back(static_cast<std::uint8_t>(e.number));
    } else {
      // Number 5 in a first entry with another behind it gives 0x54; number 20 in the last entry
      // after it is wide and gives 0x142 in 16 bits.
      const bool wide = e.number > 15;
      const std::uint32_t flags = (more ? moreBit : 0) | (wide ? wideBit : 0);
      if (wide) {
        PutU16(out, flags | (e.number << 4));
      } else {
        out.push_back(static_cast<std::uint8_t>(flags | (e.number << 4)));
      }
      out.push_back(e.type);
    }
    PutU24(out, e.value);
  }
  return true;
}

std::uint32_t NameIndexWriter::Names(const Node& node) const {
  std::uint32_t names = 0;
  if (!node.entries.empty()) {
    names += kind_ == kCities || kind_ == kPostcodes ? static_cast<std::uint32_t>(node.entries.size()) : 1u;
  }
  for (const auto& [c, child] : node.children) names += Names(*child);
  return names;
}

std::uint32_t NameIndexWriter::NameCount() const { return root_ ? Names(*root_) : 0; }

// The name AB with one 4-byte pair entry takes 13 bytes: 3 for the root's record, 3 for A's, and 3
// plus the leaf for B. Every node has a child or an entry, so a real size is never 0.
std::uint32_t NameIndexWriter::SubtreeSize(Node& node) {
  if (node.size != 0) return node.size;
  std::uint32_t size = 3 * static_cast<std::uint32_t>(node.children.size() + (node.entries.empty() ? 0 : 1));
  if (!node.entries.empty()) {
    std::vector<std::uint8_t> leaf;
    EncodeLeaf(node.entries, leaf);
    size += static_cast<std::uint32_t>(leaf.size());
  }
  for (auto& [c, child] : node.children) size += SubtreeSize(*child);
  node.size = size;
  return size;
}

bool NameIndexWriter::LaySubBlock(Node& node, std::uint32_t& number) {
  if (subBlocks_.size() >= kMaxSubBlocks) return Fail("more sub-blocks than a list record can name");
  // The number is claimed before Lay runs because nested sub-blocks append to subBlocks_ too. The
  // area is built apart, as that growth can move the vector's elements.
  number = static_cast<std::uint32_t>(subBlocks_.size());
  subBlocks_.emplace_back();
  std::vector<std::uint8_t> area;
  if (!Lay(node, area)) return false;
  subBlocks_[number] = std::move(area);
  return true;
}

bool NameIndexWriter::Lay(Node& node, std::vector<std::uint8_t>& area) {
  const std::size_t at = area.size();
  const std::size_t entries = node.children.size() + (node.entries.empty() ? 0 : 1);
  // A node's records lie side by side, so their room is set aside first and patch fills each one
  // once its child's position is known.
  area.resize(at + 3 * entries);
  std::size_t slot = 0;
  auto patch = [&](std::uint8_t c, std::size_t child) {
    // Taken anew on each call, since area may have been reallocated in between. Child 0x1234 with
    // another record behind it gives e[0] = 0x4E and e[1] = 0x23: offset bits 0-3 go to the high
    // half, bit 12 to bit 3.
    std::uint8_t* e = &area[at + 3 * slot];
    e[0] = static_cast<std::uint8_t>(kCharRecord | (slot + 1 < entries ? 0x04 : 0) | ((child >> 12) & 1) << 3 |
                                     (child & 0x0F) << 4);
    e[1] = static_cast<std::uint8_t>(child >> 4);
    e[2] = c;
    ++slot;
  };
  if (!node.entries.empty()) {
    const std::size_t leaf = area.size();
    EncodeLeaf(node.entries, area);
    if (leaf >= limit_ || area.size() > limit_) return Fail("a leaf record does not fit its node area");
    patch(0, leaf);
  }
  std::size_t later = node.children.size();
  for (auto& [c, child] : node.children) {
    const std::size_t position = area.size();
    // With limit 8192, position 100 and two children still to come, a child of 8085 bytes needs
    // 100 + 8085 + 8 = 8193 and moves to a sub-block.
    --later;
    // A child is laid inline only when the list records of the children after it still fit.
    if (position + SubtreeSize(*child) + kListRecordSize * later <= limit_) {
      if (!Lay(*child, area)) return false;
    } else {
      std::uint32_t number = 0;
      if (!LaySubBlock(*child, number)) return false;
      const std::uint32_t names = Names(*child);
      // Sub-block 5 is written as 5 << 2 | 1 = 21, which leaves 14 bits for the number, hence
      // kMaxSubBlocks.
      PutU16(area, kListRecord | number << 2);
      PutU16(area, names >= kTooMany ? kTooMany : names);
      // Even a child in a sub-block costs 7 bytes here, its character record and its list record,
      // so ten children cannot fit a 64-byte area.
      if (area.size() > limit_) return Fail("a node has more children than its area can reach");
    }
    patch(c, position);
  }
  return true;
}

bool NameIndexWriter::Build(std::vector<std::uint8_t>& block, std::vector<std::uint8_t>& subBlocks) {
  block.clear();
  subBlocks.clear();
  subBlocks_.clear();
  if (!root_) return Fail("no names");
  std::vector<std::uint8_t> area;
  if (!Lay(*root_, area)) return false;
  PutU16(block, static_cast<std::uint32_t>(subBlocks_.size()));
  if (!subBlocks_.empty()) {
    PutU32(block, 0);  // the sub-blocks follow the index block at once
    std::uint32_t end = 0;
    for (const auto& sub : subBlocks_) {
      end += static_cast<std::uint32_t>(sub.size());
      // Sub-blocks of 100 and 50 bytes give the values 0, 100, 150, so sub-block n spans value n
      // to value n + 1.
      PutU32(block, end);
      subBlocks.insert(subBlocks.end(), sub.begin(), sub.end());
    }
  }
  // Child offsets count from the start of the node area, so the header's length in front of it
  // does not matter to them.
  block.insert(block.end(), area.begin(), area.end());
  return true;
}
