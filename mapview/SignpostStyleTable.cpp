/*
 * Supplies sign colours for a pair of keys, the current road's and the sign's. Fill expands the
 * compact country rows into a map of maps, and Lookup reads it, falling back to black on white
 * when a pair has no entry. The constructor sets only that fallback, so until Fill has run every
 * lookup returns it.
 */
#include "mapview/SignpostStyleTable.h"

#include <cstring>
#include <ostream>

namespace {

Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Colour colour;
  colour.SetRgba(r, g, b, 255);
  return colour;
}

// Set by function calls at program start. The table's constructor copies from them, so a table
// that is a global in another source file might be built before they are.
const Colour kWhite = Rgb(255, 255, 255);
const Colour kBlack = Rgb(0, 0, 0);
const Colour kBlue = Rgb(0, 0, 255);
const Colour kGreen = Rgb(0, 153, 0);
const Colour kYellow = Rgb(255, 238, 0);
const Colour kRed = Rgb(255, 0, 0);

// Every entry of the table carries 5 in the spare byte.
constexpr std::uint8_t kTableSpare = 5;

SignpostStyle Scheme(const Colour& background, const Colour& text, const Colour& border, std::uint8_t width) {
  SignpostStyle style;
  style.borderWidth = width;
  style.spare = kTableSpare;
  style.background = background;
  style.text = text;
  style.border = border;
  return style;
}

// The sign colours by letter: the letters of the country rows below.
bool SchemeOf(char letter, SignpostStyle& style) {
  switch (letter) {
    case 'W': style = Scheme(kWhite, kBlack, kBlack, 1); return true;
    case 'B': style = Scheme(kBlue, kWhite, kWhite, 1); return true;
    case 'G': style = Scheme(kGreen, kWhite, kWhite, 1); return true;
    case 'Y': style = Scheme(kYellow, kBlack, kBlack, 1); return true;
    case 'V': style = Scheme(kYellow, kWhite, kWhite, 1); return true;
    case 'R': style = Scheme(kWhite, kRed, kRed, 1); return true;
    case 'U': style = Scheme(kWhite, kBlack, kBlue, 2); return true;
    case 'D': style = Scheme(kBlue, kWhite, kWhite, 2); return true;
    // An unknown letter leaves the style untouched; Fill then stores no entry and the pair gets
    // the default.
    default: return false;
  }
}

// One country: its current-road classes 0..roadClasses and sign classes 0..signClasses, every
// combination present. The schemes are groups separated by blanks: "0345:WBBYWW" gives current-
// road classes 0, 3, 4 and 5 the letters for sign class 0, 1, 2, ... in order; a group without
// classes applies to every current-road class.
struct CountryRow {
  std::int32_t country;
  int roadClasses;
  int signClasses;
  const char* schemes;
};

// Each group needs one letter for every sign class, signClasses + 1 in all, because reading does
// not stop at the blank between groups. In row 49, current class 3 with sign class 3 gives Y, and
// current class 1 with the same sign gives B.
constexpr CountryRow kCountries[] = {
    {58, 5, 5, "BGBBBB"},
    {49, 5, 5, "0345:WBBYWW 12:BBBBBB"},
    {43, 5, 5, "UDDDUU"},
    {46, 3, 3, "BGBB"},
    {47, 3, 3, "BGBB"},
    {32, 3, 3, "01:BBBB 23:BGBB"},
    {31, 3, 3, "BBBB"},
    {52, 4, 4, "YBBYY"},
    {33, 5, 5, "01245:WBBGWW 3:WBBVWW"},
    {41, 3, 3, "BGGB"},
    {39, 4, 4, "BGGBB"},
    {34, 4, 4, "034:WBBWW 12:WBBBB"},
    {51, 5, 5, "WBBWWW"},
    {44, 3, 3, "023:WBGW 1:WBBB"},
    {53, 3, 3, "023:WBGW 1:WBBB"},
    {45, 3, 3, "023:RGRR 1:BGBB"},
    {1, 5, 5, "BGGBBB"},
    {2, 5, 5, "BGGBBB"},
    {75, 3, 3, "BGGB"},
    {93, 4, 4, "WBBGW"},
    {96, 4, 4, "BGGBB"},
    {30, 3, 3, "03:BGBB 12:BGGG"},
    {11, 4, 4, "BBBBB"},
    {14, 4, 4, "BBBBB"},
    {36, 3, 3, "03:GGGG 12:BBBB"},
    {85, 4, 4, "YGGYY"},
    {59, 3, 3, "WBBW"},
    {48, 5, 5, "GBBGGG"},
    {40, 4, 4, "034:BBBBB 12:GGGGG"},
    {87, 4, 5, "BBBYBB"},
    {86, 4, 4, "03:YGGBY 12:YGGYY 4:VGGBY"},
    {210, 4, 4, "GGGGG"},
};

// The letters of the row's group that names this current-road class (or names none); null when
// no group applies.
const char* LettersFor(const char* schemes, int roadClass) {
  // For class 1 in "0345:WBBYWW 12:BBBBBB" the first group has no match, the search moves past the
  // blank, and the result points at "BBBBBB". Classes are compared as single digits, so a row can
  // name only 0 to 9.
  const char* group = schemes;
  while (*group != '\0') {
    const char* end = std::strchr(group, ' ');
    if (end == nullptr) end = group + std::strlen(group);
    // The search ends with the group, so that a colon of a later group is not taken for this
    // one's.
    const char* colon = static_cast<const char*>(std::memchr(group, ':', static_cast<std::size_t>(end - group)));
    if (colon == nullptr) return group;
    for (const char* c = group; c < colon; ++c) {
      if (*c - '0' == roadClass) return colon + 1;
    }
    group = *end == ' ' ? end + 1 : end;
  }
  return nullptr;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const SignpostStyle& style) {
  return os << "{border width " << +style.borderWidth << ", background " << style.background << ", text "
            << style.text << ", border " << style.border << "}";
}

SignpostStyleTable::SignpostStyleTable() {
  defaultStyle_.borderWidth = 1;
  defaultStyle_.spare = 3;
  defaultStyle_.background = kWhite;
  defaultStyle_.text = kBlack;
  defaultStyle_.border = kBlack;
}

SignpostStyleTable::~SignpostStyleTable() = default;

// Finds or creates the map for one current road. inner_ owns the maps and outer_ only points to
// them; as each is allocated on its own, the pointers stay good while inner_ grows.
SignpostStyleTable::InnerMap& SignpostStyleTable::InnerFor(std::int32_t currentRoadKey) {
  InnerMap*& slot = outer_[currentRoadKey];
  if (slot == nullptr) {
    inner_.push_back(std::make_unique<InnerMap>());
    slot = inner_.back().get();
  }
  return *slot;
}

// Writes one entry per pair of classes, keyed by country x 100 + class on both levels: row 49
// fills keys 4900 to 4905, each with signs 4900 to 4905. Running it again overwrites the same
// entries with the same values.
void SignpostStyleTable::Fill() {
  for (const CountryRow& row : kCountries) {
    for (int roadClass = 0; roadClass <= row.roadClasses; ++roadClass) {
      const char* letters = LettersFor(row.schemes, roadClass);
      if (letters == nullptr) continue;
      InnerMap& inner = InnerFor(row.country * 100 + roadClass);
      for (int signClass = 0; signClass <= row.signClasses && letters[signClass] != '\0'; ++signClass) {
        SignpostStyle style;
        if (SchemeOf(letters[signClass], style)) inner[row.country * 100 + signClass] = style;
      }
    }
  }
}

// The reference points into the table, so it must not outlive it. Both keys of an entry share one
// country: a current road 4903 with a sign 4303 finds the outer map but no entry, and gets the
// default.
const SignpostStyle& SignpostStyleTable::Lookup(std::int32_t currentRoadKey, std::int32_t signKey) const {
  InnerMap* inner = nullptr;
  if (!outer_.Lookup(currentRoadKey, inner) || inner == nullptr) return defaultStyle_;
  const InnerMap::Assoc* entry = inner->GetAssocAt(signKey, nullptr);
  return entry != nullptr ? entry->value : defaultStyle_;
}

// Counts pairs, not countries: row 58 alone, with six classes on each side, adds 36.
int SignpostStyleTable::GetEntryCount() const {
  int count = 0;
  for (const auto& inner : inner_) count += inner->GetCount();
  return count;
}
