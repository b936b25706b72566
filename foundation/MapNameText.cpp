#include "foundation/MapNameText.h"

#include <cctype>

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

// Letters of the map's page by case; 0xD7 and 0xF7 are signs.
bool IsCapital(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
bool IsSmall(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7); }

// Whether the letter at `at` stands in a word of capitals: a capital beside it and no small letter.
bool AmongCapitals(std::string_view name, std::size_t at) {
  const unsigned char before = at > 0 ? static_cast<unsigned char>(name[at - 1]) : 0;
  const unsigned char after = at + 1 < name.size() ? static_cast<unsigned char>(name[at + 1]) : 0;
  return (IsCapital(before) || IsCapital(after)) && !IsSmall(before) && !IsSmall(after);
}

}  // namespace

std::string ScreenTextOfMapName(std::string_view mapName) {
  const unsigned active = ce::GetACP();
  const ce::WCHAR* from = active != kMapNameCodePage ? ce::FindCodePageHighHalf(kMapNameCodePage) : nullptr;
  const ce::WCHAR* to = ce::FindCodePageHighHalf(active);
  std::string shown;
  shown.reserve(mapName.size());
  for (std::size_t i = 0; i < mapName.size(); ++i) {
    const char c = mapName[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      shown += ' ';
      continue;
    }
    if (byte < 0x80 || from == nullptr) {
      shown += c;
      continue;
    }
    const int there = to != nullptr ? ce::EncodeInCodePage(to, from[byte - 0x80]) : -1;
    if (there >= 0) {
      shown += static_cast<char>(there);
      continue;
    }
    std::string spelt = byte >= 0xC0 ? kWrittenWithout[byte - 0xC0] : WrittenWithoutBelowC0(byte);
    if (AmongCapitals(mapName, i)) {
      for (char& letter : spelt) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    }
    shown += spelt;
  }
  return shown;
}

std::string ScreenTextOfMapName(const char* mapName) {
  return mapName != nullptr ? ScreenTextOfMapName(std::string_view(mapName)) : std::string();
}
