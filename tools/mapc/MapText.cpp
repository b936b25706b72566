#include "tools/mapc/MapText.h"

#include <cstdint>

#include "platform/CodePage.h"

namespace {

// Base letters of U+0100 to U+017F.
constexpr std::string_view kLatinExtendedABase =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";
static_assert(kLatinExtendedABase.size() == 0x80);

// Next code point of UTF-8 text; U+FFFD for a malformed sequence (one byte consumed).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  i += len;
  return cp;
}

char32_t ToUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // ß (0xDF) is not in this range
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Upper and lower case alternate; the runs from U+0139 to U+0148 and U+0179 to U+017E start
    // with an odd upper-case letter.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    if (c == 0x138 || c == 0x149) return c;  // no upper case of their own
    const bool lower = oddUpper ? (c % 2 == 0) : (c % 2 == 1);
    return lower ? c - 1 : c;
  }
  return c;
}

// Dashes and typographic quotes have code page bytes (0x84, 0x91-0x97) that no key of the
// destination input types: they become the plain characters a user types instead.
char32_t Typable(char32_t c) {
  if (c >= 0x2010 && c <= 0x2015) return '-';
  if (c >= 0x2018 && c <= 0x201B) return '\'';
  if (c >= 0x201C && c <= 0x201F) return '"';
  return c;
}

std::string Convert(std::string_view utf8, bool upper) {
  static const ce::WCHAR* const kHighHalf = ce::FindCodePageHighHalf(ce::kCodePageWesternEurope);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = Typable(NextCodePoint(utf8, i));
    if (upper) c = ToUpper(c);
    if (c < 0x20 || c == 0x7F) {
      out.push_back(' ');
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x300 && c <= 0x36F) {
      // combining marks: dropped
    } else if (const int byte = c <= 0xFFFF ? ce::EncodeInCodePage(kHighHalf, static_cast<ce::WCHAR>(c)) : -1;
               byte >= 0x80 && !(byte >= 0x80 && byte <= 0x9F && c < 0x100)) {
      out.push_back(static_cast<char>(byte));
    } else if (c >= 0x100 && c <= 0x17F) {
      const char base = kLatinExtendedABase[c - 0x100];
      out.push_back(upper && base >= 'a' && base <= 'z' ? static_cast<char>(base - 32) : base);
    } else {
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace

std::string MapTextFromUtf8(std::string_view utf8) { return Convert(utf8, false); }

std::string MapNameFromUtf8(std::string_view utf8) { return Convert(utf8, true); }
