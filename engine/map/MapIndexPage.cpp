/*
 * Reads entry counts and rectangles from raw index pages. A count is compared with the page's
 * capacity, so a loop up to it stays inside the page; 0 can mean an empty, missing or damaged
 * page.
 */
#include "engine/map/MapIndexPage.h"

#include "engine/map/MapBytes.h"

std::uint32_t RectInnerCount(const std::uint8_t* page, std::uint32_t size) {
  // The size test comes first because Capacity subtracts unsigned and would wrap for a smaller
  // page.
  if (page == nullptr || size < 4) return 0;
  const std::uint32_t n = ReadU32Le(page);
  return n <= RectInnerPage::Capacity(size) ? n : 0;
}

// Checks no bounds: 16 bytes must be readable at b.
IntRect RectAt(const std::uint8_t* b) {
  return IntRect(ReadI32Le(b), ReadI32Le(b + 4), ReadI32Le(b + 8), ReadI32Le(b + 12));
}

void WriteRect(std::uint8_t* b, const IntRect& r) {
  WriteI32Le(b, r.left);
  WriteI32Le(b + 4, r.top);
  WriteI32Le(b + 8, r.right);
  WriteI32Le(b + 12, r.bottom);
}

std::uint32_t RectLeafCount(const std::uint8_t* page, std::uint32_t size, RectTreeKind kind) {
  if (page == nullptr || size < RectLeafPage::kEntriesAt) return 0;
  const std::uint32_t n = ReadU32Le(page + RectLeafPage::kCountAt);
  return n <= RectLeafPage::Capacity(kind, size) ? n : 0;
}

std::uint32_t ObjectInnerCount(const std::uint8_t* page, std::uint32_t size) {
  // n keys come with n + 1 children, so 8192 bytes hold at most (8192 - 8) / 8 = 1023 keys.
  if (page == nullptr || size < 8) return 0;
  const std::uint32_t n = ReadU32Le(page);
  return n <= ObjectInnerPage::Capacity(size) ? n : 0;
}

std::uint32_t ObjectLeafCount(const std::uint8_t* page, std::uint32_t size) {
  if (page == nullptr || size < 4) return 0;
  const std::uint32_t n = ReadU32Le(page);
  return n <= ObjectLeafPage::Capacity(size) ? n : 0;
}
