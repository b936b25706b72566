/*
 * Splits accented Windows-1252 letters into a base letter and a combining code, and passes other
 * bytes through unchanged. The constructor indexes the constant table by byte, so Convert finds a
 * sequence without searching. Convert writes into one reused buffer, which is why callers hold
 * Lock() for as long as they read the result.
 */
#include "graphics/font/GraphicsLib_GlyphCodeMapper.h"

#include "platform/Text.h"

namespace {

// Records (code, base letter, combining code, 0), ending with a code 0.
constexpr std::uint16_t kTable[] = {
    // grave
    0xC0, 'A', 0xFF00, 0, 0xC8, 'E', 0xFF00, 0, 0xCC, 'I', 0xFF00, 0, 0xD2, 'O', 0xFF00, 0, 0xD9, 'U', 0xFF00, 0,
    0xE0, 'a', 0xFF01, 0, 0xE8, 'e', 0xFF01, 0, 0xEC, 'i', 0xFF01, 0, 0xF2, 'o', 0xFF01, 0, 0xF9, 'u', 0xFF01, 0,
    // acute
    0xC1, 'A', 0xFF02, 0, 0xC9, 'E', 0xFF02, 0, 0xCD, 'I', 0xFF02, 0, 0xD3, 'O', 0xFF02, 0, 0xDA, 'U', 0xFF02, 0,
    0xDD, 'Y', 0xFF02, 0, 0xE1, 'a', 0xFF03, 0, 0xE9, 'e', 0xFF03, 0, 0xED, 'i', 0xFF03, 0, 0xF3, 'o', 0xFF03, 0,
    0xFA, 'u', 0xFF03, 0, 0xFD, 'y', 0xFF03, 0,
    // circumflex
    0xC2, 'A', 0xFF04, 0, 0xCA, 'E', 0xFF04, 0, 0xCE, 'I', 0xFF04, 0, 0xD4, 'O', 0xFF04, 0, 0xDB, 'U', 0xFF04, 0,
    0xE2, 'a', 0xFF05, 0, 0xEA, 'e', 0xFF05, 0, 0xEE, 'i', 0xFF05, 0, 0xF4, 'o', 0xFF05, 0, 0xFB, 'u', 0xFF05, 0,
    // tilde
    0xC3, 'A', 0xFF06, 0, 0xD1, 'N', 0xFF06, 0, 0xD5, 'O', 0xFF06, 0, 0xE3, 'a', 0xFF07, 0, 0xF1, 'n', 0xFF07, 0,
    0xF5, 'o', 0xFF07, 0,
    // diaeresis
    0xC4, 'A', 0xFF08, 0, 0xCB, 'E', 0xFF08, 0, 0xCF, 'I', 0xFF08, 0, 0xD6, 'O', 0xFF08, 0, 0xDC, 'U', 0xFF08, 0,
    0xE4, 'a', 0xFF09, 0, 0xEB, 'e', 0xFF09, 0, 0xEF, 'i', 0xFF09, 0, 0xF6, 'o', 0xFF09, 0, 0xFC, 'u', 0xFF09, 0,
    0xFF, 'y', 0xFF09, 0,
    // ring above
    0xC5, 'A', 0xFF0A, 0, 0xE5, 'a', 0xFF0B, 0,
    // caron
    0x8A, 'S', 0xFF0C, 0, 0x8E, 'Z', 0xFF0C, 0, 0x9A, 's', 0xFF0D, 0, 0x9E, 'z', 0xFF0D, 0,
    // cedilla
    0xC7, 'C', 0xFF0E, 0, 0xE7, 'c', 0xFF0E, 0,
    0};

}  // namespace

GraphicsLib_GlyphCodeMapper::GraphicsLib_GlyphCodeMapper() { BuildTable(); }

void GraphicsLib_GlyphCodeMapper::BuildTable() {
  // Each entry points into the table just past the byte code, so the 0 that ends a record also
  // ends its sequence. Byte 0xC4 lands in slot 163 and points at 'A', 0xFF08, 0.
  for (const std::uint16_t* record = kTable; record[0] != 0; record += 4) {
    sequences_[record[0] - 33] = record + 1;
  }
}

const std::uint16_t* GraphicsLib_GlyphCodeMapper::Decomposition(std::uint8_t byte) const {
  // Smaller bytes would give a negative index.
  return byte >= 33 ? sequences_[byte - 33] : nullptr;
}

const std::uint16_t* GraphicsLib_GlyphCodeMapper::Convert(const char* text, int* count) {
  output_.clear();
  const bool decompose = ce::GetACP() == kDecomposingCodePage;
  for (const char* p = text; p != nullptr && *p != 0; ++p) {
    // The cast keeps a signed char from being sign-extended: 0xE9 must stay 233, not become -23.
    const auto byte = static_cast<std::uint8_t>(*p);
    const std::uint16_t* sequence = decompose && byte > 0x80 ? Decomposition(byte) : nullptr;
    if (sequence == nullptr) {
      output_.push_back(byte);
      continue;
    }
    for (; *sequence != 0; ++sequence) output_.push_back(*sequence);
  }
  if (count != nullptr) *count = static_cast<int>(output_.size());
  // A null or empty text still yields a valid sequence, holding just this terminator, with a count
  // of 0.
  output_.push_back(0);
  return output_.data();
}
