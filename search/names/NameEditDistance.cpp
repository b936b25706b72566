/*
 * Computes a weighted edit distance in a table with one row per pattern letter and one column per
 * text character, each cell taken from its upper, left and diagonal neighbours.
 * FillNameDistanceBorders must have run on the table once; NameEditDistance can then reuse it call
 * after call, because it leaves the borders alone and reads inner cells only after writing them.
 * The last pattern letter follows a row rule of its own.
 */
#include "search/names/NameEditDistance.h"

#include <algorithm>
#include <cstring>

#include "foundation/LetterFolding.h"

namespace {

constexpr unsigned kEmptyText = 1000000;
constexpr unsigned kSameGroup = 14;    // a letter swapped for another of its group
constexpr unsigned kOtherLetter = 140;
constexpr unsigned kGap = 128;         // a letter inserted or dropped
constexpr unsigned kSeparatorGap = 48;  // a separator, or a pattern letter beyond the text's length

struct Table {
  std::uint16_t* cells;
  std::uint16_t& operator()(int i, int j) const { return cells[i * kNameDistanceSize + j]; }
};

unsigned Substitution(unsigned char p, unsigned char t, int group) {
  if (p == t) return 0;
  return group != -1 && GetLetterGroup(t, group) != -1 ? kSameGroup : kOtherLetter;
}

// Caps at 65535, so that a large cost cannot wrap into a small distance.
std::uint16_t Cell(unsigned value) { return static_cast<std::uint16_t>(std::min(value, 0xFFFFu)); }

}  // namespace

void FillNameDistanceBorders(std::uint16_t* cells) {
  const Table table{cells};
  // Text before the match costs 5 a character: BERG against NEU BERG starts from column 4 and
  // scores 20.
  for (int j = 0; j < kNameDistanceSize; ++j) table(0, j) = static_cast<std::uint16_t>(5 * j);
  for (int i = 0; i < kNameDistanceSize; ++i) table(i, 0) = static_cast<std::uint16_t>(128 * i);
}

unsigned NameEditDistance(std::uint16_t* cells, const char* pattern, const char* text) {
  if (pattern == nullptr || pattern[0] == 0) return 1;
  if (text == nullptr || text[0] == 0) return kEmptyText;
  const Table T{cells};
  const auto* p = reinterpret_cast<const unsigned char*>(pattern);
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const int a = static_cast<int>(strnlen(pattern, kNameDistanceSize - 1));
  const int b = static_cast<int>(strnlen(text, kNameDistanceSize - 1));

  for (int i = 1; i < a; ++i) {
    const int group = GetLetterGroup(p[i - 1], -1);
    const unsigned gap = group == 0 || i > b ? kSeparatorGap : kGap;
    for (int j = 1; j <= b; ++j) {
      const unsigned sub = Substitution(p[i - 1], t[j - 1], group);
      T(i, j) = Cell(std::min({T(i - 1, j) + gap, T(i, j - 1) + gap, T(i - 1, j - 1) + sub}));
    }
  }

  // The last pattern letter: after it, the text runs on at 1 a character until a separator.
  const int group = GetLetterGroup(p[a - 1], -1);
  // The price of the next trailing character. BERG against BERGHOF WEG pays 1 each for H, O, F and
  // the blank, which sets run to 0, so the result is 4. When another path wins, run returns to 1.
  unsigned run = 1;
  for (int j = 1; j <= b; ++j) {
    const unsigned sub = Substitution(p[a - 1], t[j - 1], group);
    const unsigned up = T(a - 1, j) + (b >= a ? kGap : kSeparatorGap);
    const unsigned left = T(a, j - 1) + run;
    const unsigned diag = T(a - 1, j - 1) + sub;
    if (up < left) {
      T(a, j) = Cell(std::min(up, diag));
      run = 1;
    } else if (left < diag) {
      T(a, j) = Cell(left);
      if (GetLetterGroup(t[j - 1], -1) == 0) run = 0;
    } else {
      T(a, j) = Cell(diag);
      run = 1;
    }
  }
  return T(a, b);
}
