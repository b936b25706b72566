/*
 * Builds both index trees bottom up: entries are packed into leaf pages, then the pages of each
 * level are grouped under new inner pages until one page is left, the root. While a level is
 * written, a list of Node values carries what the next one needs: the bounding rectangle or the
 * first id, with the page's file offset. The rectangle tree keeps the caller's order and chains
 * its leaves; the object tree sorts by id first, because its inner pages separate children by id.
 */
#include "tools/mapwriter/IndexTreeWriter.h"

#include <algorithm>

#include "engine/map/MapBytes.h"

namespace {

// A new zeroed page at the end of pages; answers its file offset.
std::uint32_t NewPage(std::uint32_t base, std::vector<std::uint8_t>& pages) {
  const std::uint32_t offset = base + static_cast<std::uint32_t>(pages.size());
  // Growing the buffer can move it, so a page pointer taken earlier may no longer be valid; the
  // trees keep offsets and call PageAt again.
  pages.resize(pages.size() + kIndexPageSize, 0);
  return offset;
}

std::uint8_t* PageAt(std::uint32_t offset, std::uint32_t base, std::vector<std::uint8_t>& pages) {
  return pages.data() + (offset - base);
}

// The vertical axis grows upwards, so top takes the larger value and bottom the smaller.
IntRect UnionOf(const IntRect& a, const IntRect& b) {
  return IntRect(std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
                 std::min(a.bottom, b.bottom));
}

}  // namespace

IndexTreeLayout IndexTreeWriter::WriteRectTree(RectTreeKind kind, const std::vector<RectTreeEntry>& entries,
                                               std::uint32_t base, std::vector<std::uint8_t>& pages) const {
  IndexTreeLayout layout;
  if (entries.empty()) return layout;
  const std::uint32_t entrySize = RectLeafEntrySize(kind);
  const std::uint32_t leafCapacity = Capacity(RectLeafPage::Capacity(kind, kIndexPageSize));
  struct Node {
    IntRect bounds;
    std::uint32_t offset;
  };
  std::vector<Node> level;
  std::uint32_t previousLeaf = 0;
  for (std::size_t first = 0; first < entries.size(); first += leafCapacity) {
    const std::size_t count = std::min<std::size_t>(leafCapacity, entries.size() - first);
    const std::uint32_t offset = NewPage(base, pages);
    std::uint8_t* page = PageAt(offset, base, pages);
    WriteU32Le(page + RectLeafPage::kCountAt, static_cast<std::uint32_t>(count));
    IntRect bounds = entries[first].bounds;
    for (std::size_t i = 0; i < count; ++i) {
      const RectTreeEntry& e = entries[first + i];
      std::uint8_t* at = page + RectLeafPage::kEntriesAt + entrySize * i;
      // Bytes past the entry size are cut off; a shorter entry leaves zeros behind it.
      std::copy_n(e.bytes.begin(), std::min<std::size_t>(entrySize, e.bytes.size()), at);
      bounds = UnionOf(bounds, e.bounds);
    }
    // The link is written one leaf late, when the offset of the next is known; the last leaf keeps
    // 0.
    if (previousLeaf != 0) WriteU32Le(PageAt(previousLeaf, base, pages) + RectLeafPage::kNextAt, offset);
    if (layout.firstLeaf == 0) layout.firstLeaf = offset;
    previousLeaf = offset;
    level.push_back({bounds, offset});
  }
  layout.levels = 1;
  const std::uint32_t innerCapacity = Capacity(RectInnerPage::Capacity(kIndexPageSize));
  // A single leaf is itself the root, with levels 1. With 2 per page, 5 entries make 3 leaves, 2
  // inner pages and a root: levels 3. A level gets shorter only with two or more children per
  // page.
  while (level.size() > 1) {
    std::vector<Node> upper;
    for (std::size_t first = 0; first < level.size(); first += innerCapacity) {
      const std::size_t count = std::min<std::size_t>(innerCapacity, level.size() - first);
      const std::uint32_t offset = NewPage(base, pages);
      std::uint8_t* page = PageAt(offset, base, pages);
      WriteU32Le(page, static_cast<std::uint32_t>(count));
      IntRect bounds = level[first].bounds;
      for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* at = page + RectInnerPage::kEntriesAt + RectInnerPage::kEntrySize * i;
        WriteRect(at, level[first + i].bounds);
        // The child's offset follows the four 32-bit values of its rectangle.
        WriteU32Le(at + 16, level[first + i].offset);
        bounds = UnionOf(bounds, level[first + i].bounds);
      }
      upper.push_back({bounds, offset});
    }
    level = std::move(upper);
    ++layout.levels;
  }
  layout.root = level.front().offset;
  layout.rootSize = kIndexPageSize;
  return layout;
}

IndexTreeLayout IndexTreeWriter::WriteObjectTree(std::vector<ObjectTreeEntry> entries, std::uint32_t base,
                                                 std::vector<std::uint8_t>& pages) const {
  IndexTreeLayout layout;
  if (entries.empty()) return layout;
  // Entries with the same id stay in the given order; the sort works on the by-value parameter,
  // not on the caller's list.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ObjectTreeEntry& a, const ObjectTreeEntry& b) { return a.id < b.id; });
  struct Node {
    std::uint32_t firstId;
    std::uint32_t offset;
  };
  std::vector<Node> level;
  const std::uint32_t leafCapacity = Capacity(ObjectLeafPage::Capacity(kIndexPageSize));
  for (std::size_t first = 0; first < entries.size(); first += leafCapacity) {
    const std::size_t count = std::min<std::size_t>(leafCapacity, entries.size() - first);
    const std::uint32_t offset = NewPage(base, pages);
    std::uint8_t* page = PageAt(offset, base, pages);
    WriteU32Le(page, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
      const ObjectTreeEntry& e = entries[first + i];
      std::copy_n(e.bytes.begin(), std::min<std::size_t>(ObjectLeafPage::kEntrySize, e.bytes.size()),
                  page + ObjectLeafPage::kEntriesAt + ObjectLeafPage::kEntrySize * i);
    }
    if (layout.firstLeaf == 0) layout.firstLeaf = offset;
    level.push_back({entries[first].id, offset});
  }
  layout.levels = 1;
  // An inner page of n keys has n + 1 children; key i is the first id of child i + 1.
  const std::uint32_t childCapacity = Capacity(ObjectInnerPage::Capacity(kIndexPageSize)) + 1;
  while (level.size() > 1) {
    std::vector<Node> upper;
    for (std::size_t first = 0; first < level.size(); first += childCapacity) {
      const std::size_t count = std::min<std::size_t>(childCapacity, level.size() - first);
      const std::uint32_t offset = NewPage(base, pages);
      std::uint8_t* page = PageAt(offset, base, pages);
      // The page stores the number of keys, one less than its children, so 0 for a lone child.
      WriteU32Le(page, static_cast<std::uint32_t>(count - 1));
      for (std::size_t i = 0; i < count; ++i) {
        WriteU32Le(page + 4 + 8 * i, level[first + i].offset);
        // For three children the offsets go to 4, 12 and 20, and the keys of the second and third
        // to 8 and 16.
        if (i > 0) WriteU32Le(page + 8 * i, level[first + i].firstId);  // key i - 1 at 8 + 8(i - 1)
      }
      // The first child's id is not stored in this page but goes up, where it separates this page
      // from the one before.
      upper.push_back({level[first].firstId, offset});
    }
    level = std::move(upper);
    ++layout.levels;
  }
  layout.root = level.front().offset;
  layout.rootSize = kIndexPageSize;
  return layout;
}
