#include "destination/countries/CountryNameFolding.h"

#include "foundation/TextFunctions.h"

namespace {

// The base capital of each letter of Latin Extended-A (U+0100 to U+017F); the ligatures IJ and OE
// compare as their first letter.
constexpr char kLatinExtendedBase[] =
    "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIIIIIJJKKKLLLLLLL"
    "LLLNNNNNNNNNOOOOOOOORRRRRRSSSSSSSSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";
static_assert(sizeof kLatinExtendedBase == 0x80 + 1);

// A Greek capital or small letter with tonos or dialytika (U+0386 to U+03CE) as its plain
// capital; 0 where the range holds no such letter.
char16_t GreekPlainCapital(char16_t c) {
  switch (c) {
    case u'\u0386': case u'\u03AC': return u'\u0391';
    case u'\u0388': case u'\u03AD': return u'\u0395';
    case u'\u0389': case u'\u03AE': return u'\u0397';
    case u'\u038A': case u'\u03AF': case u'\u0390': case u'\u03AA': case u'\u03CA': return u'\u0399';
    case u'\u038C': case u'\u03CC': return u'\u039F';
    case u'\u038E': case u'\u03CD': case u'\u03B0': case u'\u03AB': case u'\u03CB': return u'\u03A5';
    case u'\u038F': case u'\u03CE': return u'\u03A9';
    case u'\u03C2': return u'\u03A3';  // final sigma
    default: return 0;
  }
}

}  // namespace

char16_t FoldCountryLetter(char16_t c) {
  if (c < 0x100) return ToUpperWide(c);
  if (c < 0x180) return static_cast<char16_t>(kLatinExtendedBase[c - 0x100]);
  if (const char16_t plain = GreekPlainCapital(c)) return plain;
  if (c >= u'\u03B1' && c <= u'\u03C9') return static_cast<char16_t>(c - 0x20);
  if (c == u'\u0401' || c == u'\u0451') return u'\u0415';  // Ё as Е
  if (c >= u'\u0430' && c <= u'\u044F') return static_cast<char16_t>(c - 0x20);
  if (c >= u'\u0450' && c <= u'\u045F') return static_cast<char16_t>(c - 0x50);
  return c;
}

bool SameCountryName(const char16_t* a, const char16_t* b) {
  if (a == nullptr || b == nullptr) return false;
  for (;; ++a, ++b) {
    if (FoldCountryLetter(*a) != FoldCountryLetter(*b)) return false;
    if (*a == 0) return true;
  }
}
