#include "engine/NameCodec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/TextFunctions.h"

namespace {

bool IsNameSeparator(unsigned char c) {
  return c == ' ' || c == '(' || c == '-' || c == '>' || c == '/' || c == '\\' || c == '+';
}

// Words that stay lower-case inside names; the second character is the capital.
constexpr const char* kSmallWords[] = {"-Der-", " Der ", " Den ", " Dem ", " De ", " Am ", " An ",
                                       "-Von-", "-Vom-", " Alten ", "-Van-", " In ", " Bei "};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void TitleCaseName(char* text) {
  if (text == nullptr) return;
  bool wordStart = true;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p != 0; ++p) {
    if (!wordStart) {
      *p = ToLowerLatin1(*p);
      if (*p == 0x8C) *p = 0x9C;  // OE ligature of the Western code page
    }
    wordStart = IsNameSeparator(*p);
  }
  if (char* cut = std::strchr(text, ';')) *cut = '\0';
  // A small word never starts the text, so the search starts at its second character: an empty
  // text (or one cut to nothing) has none, and the bytes after its terminator are not the name's.
  if (text[0] == '\0') return;
  for (const char* word : kSmallWords) {
    // Overlapping occurrences ("An An") share a separator: search on from the next character.
    for (char* p = std::strstr(text + 1, word); p != nullptr; p = std::strstr(p + 1, word)) {
      p[1] = static_cast<char>(ToLowerLatin1(static_cast<unsigned char>(p[1])));
    }
  }
}

std::string TitleCasedName(const char* name) {
  if (name == nullptr) return {};
  std::string copy(name);
  TitleCaseName(copy.data());
  return copy.c_str();  // the cut at ";" shortens the text
}

void ReplaceOwnedCString(char** slot, const char* text) {
  if (slot == nullptr) return;
  std::free(*slot);
  *slot = DuplicateText(text);
}

void AddStringCopyToList(std::vector<std::string>& list, const char* text) {
  if (text != nullptr) list.emplace_back(text);
}

int DecodeNumericEntities(char* dst, const char* src, int size) {
  if (dst == nullptr || size <= 0) return 1;
  if (src == nullptr || *src == '\0') {
    dst[0] = '\0';
    return 1;
  }
  int out = 0;
  const char* p = src;
  while (*p != '\0') {
    if (out >= size - 1) {
      dst[out] = '\0';
      return 1;  // the buffer filled before the text ended
    }
    if (p[0] == '&' && p[1] == '#') {
      const bool hex = p[2] == 'x';
      const char* digits = p + (hex ? 3 : 2);
      unsigned int value = 0;
      const char* q = digits;
      if (hex) {
        for (; HexValue(*q) >= 0; ++q) value = value * 16 + static_cast<unsigned int>(HexValue(*q));
      } else {
        for (; *q >= '0' && *q <= '9'; ++q) value = value * 10 + static_cast<unsigned int>(*q - '0');
      }
      if (q != digits) {
        dst[out++] = static_cast<char>(value & 0xFF);
        const char* end = std::strchr(q, ';');
        p = end != nullptr ? end + 1 : q + std::strlen(q);
        continue;
      }
    }
    dst[out++] = *p++;
  }
  dst[out] = '\0';
  return 0;
}

bool EncodeNumericEntities(char* dst, const char* src, int size) {
  if (dst == nullptr || size <= 0) return src != nullptr && *src != '\0';
  int out = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(src != nullptr ? src : ""); *p != 0; ++p) {
    if (*p >= 0x80 || *p == '&') {
      if (out + 6 + 1 > size) {
        dst[out] = '\0';
        return true;
      }
      std::snprintf(dst + out, 7, "&#x%2.2x;", *p);
      out += 6;
    } else {
      if (out + 1 + 1 > size) {
        dst[out] = '\0';
        return true;
      }
      dst[out++] = static_cast<char>(*p);
    }
  }
  dst[out] = '\0';
  return false;
}
