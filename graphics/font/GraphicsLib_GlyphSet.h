// The glyph set of a bitmap font file: the header block before the glyph image, with the glyph
// codes (ascending) and, per drawing angle, the cell size, the base advance and each glyph's
// leading and trailing offsets (1/64 pixel). Layout, little-endian:
//   0 u8 format (3), 1 u8 orientation count K, 2 u16 glyph count N, 4 u16 flags (bit 0: the image
//   is a coverage mask), 6 u16 height, 8 u16 ascent, 10 u16 descent, 12 u32 header size H,
//   16 N x u16 codes, padding to 4, then K entries of 8N + 12 bytes:
//   u32 angle x 256, u16 cell width, u16 cell height, s16 x 2 base advance,
//   N x (s16, s16) leading offsets, N x (s16, s16) trailing offsets.
#pragma once

#include <cstdint>
#include <memory>

class GraphicsLib_GlyphSet {
 public:
  static constexpr std::uint8_t kFormat = 3;
  static constexpr int kFixedBytes = 16;
  static constexpr int kFlagCoverage = 1;

  // One orientation entry, read from the block.
  struct Orientation {
    int index = -1;
    std::int16_t angle = 0;
    std::uint16_t cellWidth = 0;
    std::uint16_t cellHeight = 0;
    std::int16_t baseX = 0;
    std::int16_t baseY = 0;
  };

  // Takes a copy of the header block of a file. False (and nothing kept) when the block is not a
  // consistent glyph set: another format, a header size that cannot hold its codes and entries,
  // codes out of order, entries not in ascending angle order.
  bool Assign(const std::uint8_t* bytes, std::uint32_t size);

  // The offset of the first orientation entry and the size of one, for N glyphs.
  static std::uint32_t EntriesOffset(std::uint32_t glyphCount) { return (kFixedBytes + 2 * glyphCount + 3) & ~3u; }
  static std::uint32_t EntryBytes(std::uint32_t glyphCount) { return 8 * glyphCount + 12; }

  int GetOrientationCount() const { return orientations_; }
  int GetGlyphCount() const { return glyphs_; }
  int GetFlags() const;
  int GetHeight() const;
  int GetAscent() const;
  int GetDescent() const;
  std::uint32_t GetSize() const { return size_; }

  // Binary search of the code; the index of the glyph when found.
  bool FindGlyph(std::uint16_t code, int* index) const;
  // Entry k; false when k is not below K.
  bool GetOrientationEntry(int k, Orientation* entry) const;
  // The entry of the angle, or the nearest one (written also when the result is false); true when
  // it lies within the tolerance (at most 360). False without entries.
  bool FindOrientation(int angle, Orientation* entry, int tolerance, int* index) const;
  // The y of the strip of entry k in the glyph image; 0x7FFF for k not below K.
  int GetStripOffset(int k) const;
  // The offsets of glyph index in an entry; false when the index is not below N.
  bool GetLeadingOffset(const Orientation& entry, int index, int* x, int* y) const;
  bool GetTrailingOffset(const Orientation& entry, int index, int* x, int* y) const;

 private:
  std::uint32_t EntryOffset(int k) const { return EntriesOffset(glyphs_) + k * EntryBytes(glyphs_); }
  std::uint16_t CodeAt(int i) const;

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::uint32_t size_ = 0;
  int glyphs_ = 0;
  int orientations_ = 0;
};
