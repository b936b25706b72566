// Turns 8-bit text into the 16-bit glyph codes of a bitmap font. Under the Western European code
// page (1252) the accented letters become a base letter followed by a combining code (e acute:
// 'e', 0xFF03), so fonts need no precomposed letters; under other code pages the same bytes are
// other letters and map to themselves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/CriticalSection.h"

class GraphicsLib_GlyphCodeMapper {
 public:
  // Combining codes: 0xFF00 + 2 x accent (+ 1 for a small letter); accents grave 0, acute 1,
  // circumflex 2, tilde 3, diaeresis 4, ring above 5, caron 6; the cedilla is 0xFF0E for both.
  static constexpr std::uint16_t kFirstCombining = 0xFF00;
  static constexpr std::uint16_t kCedilla = 0xFF0E;
  static constexpr unsigned kDecomposingCodePage = 1252;

  GraphicsLib_GlyphCodeMapper();

  // The zero-terminated codes of the text in the mapper's buffer, valid until the next call;
  // count (when given) excludes the terminator. Decomposes only while the active code page is 1252.
  const std::uint16_t* Convert(const char* text, int* count);

  // The built-in decomposition of a byte under code page 1252: the zero-terminated sequence, or
  // null when the byte stands for itself.
  const std::uint16_t* Decomposition(std::uint8_t byte) const;

  // Drawing and measuring hold this from the conversion to the end of the layout.
  CriticalSection& Lock() { return lock_; }

 private:
  void BuildTable();

  std::array<const std::uint16_t*, 223> sequences_{};  // byte codes 33 to 255
  std::vector<std::uint16_t> output_;
  CriticalSection lock_;
};

inline bool IsCombiningCode(std::uint16_t code) { return (code & 0xFF00) == 0xFF00; }
