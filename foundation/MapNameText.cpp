#include "foundation/MapNameText.h"

#include "platform/CodePage.h"
#include "platform/Text.h"

namespace {

// How a letter of the map's page (0xC0 to 0xFF) is written without it: German's spellings for its
// umlauts and sharp s, else the base letter.
const char* const kWrittenWithout[64] = {
    "A", "A", "A", "A", "Ae", "A", "Ae", "C", "E", "E", "E", "E", "I", "I", "I", "I",   // C0-CF
    "D", "N", "O", "O", "O", "O", "Oe", "x", "Oe", "U", "U", "U", "Ue", "Y", "Th", "ss",  // D0-DF
    "a", "a", "a", "a", "ae", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",   // E0-EF
    "d", "n", "o", "o", "o", "o", "oe", ":", "oe", "u", "u", "u", "ue", "y", "th", "y",  // F0-FF
};

// The same for the letters and signs of 0x80 to 0xBF; '?' for a sign without a spelling.
const char* WrittenWithoutBelowC0(unsigned char byte) {
  switch (byte) {
    case 0x8A: return "S";
    case 0x8C: return "OE";
    case 0x8E: return "Z";
    case 0x9A: return "s";
    case 0x9C: return "oe";
    case 0x9E: return "z";
    case 0x9F: return "Y";
    case 0x84: case 0x93: case 0x94: return "\"";
    case 0x91: case 0x92: return "'";
    case 0x96: case 0x97: return "-";
    default: return "?";
  }
}

}  // namespace

std::string ScreenTextOfMapName(std::string_view mapName) {
  const unsigned active = ce::GetACP();
  if (active == kMapNameCodePage) return std::string(mapName);
  const ce::WCHAR* from = ce::FindCodePageHighHalf(kMapNameCodePage);
  const ce::WCHAR* to = ce::FindCodePageHighHalf(active);
  std::string shown;
  shown.reserve(mapName.size());
  for (const char c : mapName) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 || from == nullptr) {
      shown += c;
      continue;
    }
    const int there = to != nullptr ? ce::EncodeInCodePage(to, from[byte - 0x80]) : -1;
    if (there >= 0) {
      shown += static_cast<char>(there);
    } else if (byte >= 0xC0) {
      shown += kWrittenWithout[byte - 0xC0];
    } else {
      shown += WrittenWithoutBelowC0(byte);
    }
  }
  return shown;
}
