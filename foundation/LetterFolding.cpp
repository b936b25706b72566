/*
 * Folds accented capitals of code page 1252 to a base letter and orders names by the result.
 * CompareFoldedNames upper-cases each character first, since the groups list capitals only; Fold
 * then finds the group and takes its entry in kBases.
 */
#include "foundation/LetterFolding.h"

#include <cstring>

#include "foundation/TextFunctions.h"

namespace {

// Zero-terminated member lists in code page 1252, in group order.
const char* const kGroups[kLetterGroupCount] = {
    // One group written on two lines.
    ("\x20\x2D\x5F\x28\x29\x2F\x5C\x2E\x2C\x3B\x3A\x21\x3F\xB4\x60\x27\x22\xA7\x24\x25\x26\x3D\x2A\x2B"
     "\x7E\x23\x7C\x3C\x3E\x5B\x5D\x7B\x7D\x5E\xB0"),
    "A\xC2\xC1\xC0\xC5\xC3\xC6\xC4",
    "E\xCA\xC9\xC8\xCB",
    "I\xCE\xCD\xCC\xCF",
    "O\xD4\xD3\xD2\xD5\xD6\xD8",
    "U\xDB\xDA\xD9\xDC",
    "N\xD1",
    "\xDDY",
    "D\xD0",
    "C\xC7",
    "S\xDF",
};

// Indexed by group, so the order must match kGroups: 0xC4 is in group 1 and folds to 'A'.
constexpr unsigned char kBases[kLetterGroupCount] = {' ', 'A', 'E', 'I', 'O', 'U', 'N', 'Y', 'D', 'C', 'S'};

bool GroupHolds(int group, unsigned char c) {
  // strchr also finds the terminator, so without the zero test the end of a text would fall into
  // group 0.
  return c != 0 && std::strchr(kGroups[group], static_cast<char>(c)) != nullptr;
}

unsigned char UpperWithSharpS(char c) {
  char buffer[2] = {c, 0};
  UpperCaseExpandSharpS(buffer, sizeof buffer);
  return static_cast<unsigned char>(buffer[0]);
}

unsigned char Fold(unsigned char c) {
  const int group = GetLetterGroup(c, -1);
  return group < 0 ? c : kBases[group];
}

const char* FromHash(const char* text) {
  const char* hash = std::strchr(text, '#');
  return hash != nullptr ? hash : text + std::strlen(text);
}

}  // namespace

int GetLetterGroup(unsigned char c, int group) {
  if (group == -1) {
    for (int g = 0; g < kLetterGroupCount; ++g) {
      if (GroupHolds(g, c)) return g;
    }
    return -1;
  }
  if (group < 0 || group >= kLetterGroupCount) return -1;
  return GroupHolds(group, c) ? group : -1;
}

int CompareFoldedNames(const void* a, const void* b) {
  const char* pa = FromHash(*static_cast<const char* const*>(a));
  const char* pb = FromHash(*static_cast<const char* const*>(b));
  unsigned char ca;
  unsigned char cb;
  for (;; ++pa, ++pb) {
    ca = UpperWithSharpS(*pa);
    cb = UpperWithSharpS(*pb);
    if (ca == 0 || cb == 0) break;
    if (GetLetterGroup(ca, -1) != GetLetterGroup(cb, -1)) break;
    if (ca != cb) break;
  }
  // A text that has ended contributes 0: "#A" against "#AB" gives 0 - 66, so the shorter sorts
  // first. 0xC4 against 'A' gives 65 - 65 = 0.
  return static_cast<signed char>(Fold(ca)) - static_cast<signed char>(Fold(cb));
}
