/*
 * Validates a font's header block, keeps a private copy and answers queries by reading fields
 * straight from those bytes. Assign has to succeed first; until then the counts are 0, and the
 * lookups fail. It proves the size and the sort order once, and both binary searches and the
 * offset arithmetic rely on that. Callers find a glyph index and an orientation entry, then
 * combine the two to fetch spacing offsets.
 */
#include "graphics/font/GraphicsLib_GlyphSet.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/ByteReaders.h"

namespace {

// The cast restores the sign of offsets and advances, which may be negative: 0xFFC0 becomes -64.
std::int16_t S16(const std::uint8_t* p, std::uint32_t at) { return static_cast<std::int16_t>(ReadU16At(p, static_cast<int>(at))); }

}  // namespace

bool GraphicsLib_GlyphSet::Assign(const std::uint8_t* bytes, std::uint32_t size) {
  if (bytes == nullptr || size < kFixedBytes || bytes[0] != kFormat) return false;
  const std::uint32_t k = bytes[1];
  const std::uint32_t n = ReadU16At(bytes, 2);
  const std::uint32_t header = ReadU32At(bytes, 12);
  // Every count is checked against the header size before anything is read with it.
  const std::uint64_t needed = std::uint64_t{EntriesOffset(n)} + std::uint64_t{k} * EntryBytes(n);
  // For 3 glyphs and 2 orientations the codes end at 22, the entries start at 24 and take 36 bytes
  // each, so at least 96 bytes are needed.
  if (header != size || needed > header) return false;
  for (std::uint32_t i = 1; i < n; ++i) {
    if (ReadU16At(bytes, static_cast<int>(kFixedBytes + 2 * i)) <= ReadU16At(bytes, static_cast<int>(kFixedBytes + 2 * (i - 1)))) {
      return false;  // the search needs strictly ascending codes
    }
  }
  const std::uint32_t entries = EntriesOffset(n);
  for (std::uint32_t i = 1; i < k; ++i) {
    // Shifting drops the fraction of the angle, and the 16-bit cast restores its sign: 0x5A00
    // gives 90, 0xFFFFA600 gives -90. Equal neighbouring angles are accepted.
    const std::int16_t previous = static_cast<std::int16_t>(ReadU32At(bytes, static_cast<int>(entries + (i - 1) * EntryBytes(n))) >> 8);
    const std::int16_t current = static_cast<std::int16_t>(ReadU32At(bytes, static_cast<int>(entries + i * EntryBytes(n))) >> 8);
    if (current < previous) return false;
  }
  // Members change only after every check and this allocation have succeeded, so a failed call
  // leaves an earlier glyph set intact.
  std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[size]);
  if (!copy) return false;
  std::memcpy(copy.get(), bytes, size);
  bytes_ = std::move(copy);
  size_ = size;
  glyphs_ = static_cast<int>(n);
  orientations_ = static_cast<int>(k);
  return true;
}

int GraphicsLib_GlyphSet::GetFlags() const { return bytes_ ? static_cast<int>(ReadU16At(bytes_.get(), 4)) : 0; }
int GraphicsLib_GlyphSet::GetHeight() const { return bytes_ ? static_cast<int>(ReadU16At(bytes_.get(), 6)) : 0; }
int GraphicsLib_GlyphSet::GetAscent() const { return bytes_ ? static_cast<int>(ReadU16At(bytes_.get(), 8)) : 0; }
int GraphicsLib_GlyphSet::GetDescent() const { return bytes_ ? static_cast<int>(ReadU16At(bytes_.get(), 10)) : 0; }

std::uint16_t GraphicsLib_GlyphSet::CodeAt(int i) const {
  return static_cast<std::uint16_t>(ReadU16At(bytes_.get(), kFixedBytes + 2 * i));
}

// When the code is absent, index is left unwritten. Without glyphs the loop never starts, so
// CodeAt does not touch the null block.
bool GraphicsLib_GlyphSet::FindGlyph(std::uint16_t code, int* index) const {
  // Plain int bounds: glyph counts run up to 65535.
  int low = 0;
  int high = glyphs_ - 1;
  while (low <= high) {
    const int middle = (low + high) >> 1;
    const std::uint16_t c = CodeAt(middle);
    if (c == code) {
      if (index != nullptr) *index = middle;
      return true;
    }
    if (c < code) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return false;
}

bool GraphicsLib_GlyphSet::GetOrientationEntry(int k, Orientation* entry) const {
  // Only the low byte selects the entry. -1 becomes 255, which is always refused because the
  // count, itself one byte, is at most 255.
  const int key = k & 0xFF;
  if (key >= orientations_ || entry == nullptr) return false;
  const std::uint32_t at = EntryOffset(key);
  const std::uint8_t* p = bytes_.get();
  entry->index = key;
  entry->angle = static_cast<std::int16_t>(ReadU32At(p, static_cast<int>(at)) >> 8);
  entry->cellWidth = static_cast<std::uint16_t>(ReadU16At(p, static_cast<int>(at + 4)));
  entry->cellHeight = static_cast<std::uint16_t>(ReadU16At(p, static_cast<int>(at + 6)));
  entry->baseX = S16(p, at + 8);
  entry->baseY = S16(p, at + 10);
  return true;
}

bool GraphicsLib_GlyphSet::FindOrientation(int angle, Orientation* entry, int tolerance, int* index) const {
  if (orientations_ == 0) return false;
  if (tolerance > 360) tolerance = 360;
  int low = 0;
  int high = orientations_ - 1;
  int middle = 0;
  Orientation m;
  while (low <= high) {
    middle = (low + high) >> 1;
    GetOrientationEntry(middle, &m);
    if (m.angle == angle) {
      if (entry != nullptr) *entry = m;
      if (index != nullptr) *index = middle;
      return true;
    }
    if (m.angle < angle) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  // The search ends beside the place where the angle would be, so the nearest entry is either the
  // last one probed or its neighbour on the other side. With entries 0, 90, 180 and 270, angle 100
  // ends at 180; the neighbour 90 is 10 away instead of 80 and wins. A tie keeps the probed entry.
  const int neighbour = m.angle < angle ? middle + 1 : middle - 1;
  Orientation chosen = m;
  Orientation other;
  if (neighbour >= 0 && neighbour < orientations_ && GetOrientationEntry(neighbour, &other) &&
      std::abs(other.angle - angle) < std::abs(m.angle - angle)) {
    chosen = other;
  }
  if (entry != nullptr) *entry = chosen;
  if (index != nullptr) *index = chosen.index;
  return std::abs(angle - chosen.angle) <= tolerance;
}

int GraphicsLib_GlyphSet::GetStripOffset(int k) const {
  const int key = k & 0xFF;
  if (key >= orientations_) return 0x7FFF;
  int y = 0;
  Orientation e;
  // Strips lie one below the other in entry order, so the offset is the sum of the cell heights
  // before this one: after heights 20 and 30, entry 2 starts at 50.
  for (int i = 0; i < key; ++i) {
    GetOrientationEntry(i, &e);
    y += e.cellHeight;
  }
  return static_cast<std::int16_t>(y);
}

bool GraphicsLib_GlyphSet::GetLeadingOffset(const Orientation& entry, int index, int* x, int* y) const {
  if (index < 0 || index >= glyphs_ || entry.index < 0 || entry.index >= orientations_) return false;
  // The 12 bytes skipped are the angle, cell size and base advance. With 3 glyphs, entry 1 starts
  // at 60, so glyph 2 is read at 60 + 12 + 8 = 80.
  const std::uint32_t at = EntryOffset(entry.index) + 12 + 4 * index;
  *x = S16(bytes_.get(), at);
  *y = S16(bytes_.get(), at + 2);
  return true;
}

bool GraphicsLib_GlyphSet::GetTrailingOffset(const Orientation& entry, int index, int* x, int* y) const {
  if (index < 0 || index >= glyphs_ || entry.index < 0 || entry.index >= orientations_) return false;
  // Trailing offsets follow the whole leading array, so the same glyph lies 4 bytes per glyph
  // further on: 92 instead of 80 for 3 glyphs.
  const std::uint32_t at = EntryOffset(entry.index) + 12 + 4 * glyphs_ + 4 * index;
  *x = S16(bytes_.get(), at);
  *y = S16(bytes_.get(), at + 2);
  return true;
}
