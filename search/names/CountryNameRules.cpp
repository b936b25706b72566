/*
 * Rewrites an upper-case name by its country's rules and judges whether a tail of a name deserves
 * a variant of its own. NormalizeForCountry takes one of two paths: countries 100 and 210 get
 * words swapped for short forms, the listed others lose leading road words. IsUsableTail is a
 * separate lookup in stop lists. Comparisons are byte for byte, so the text must already be in
 * upper case with its punctuation blanked.
 */
#include "search/names/CountryNameRules.h"

#include <cstring>
#include <initializer_list>

#include "foundation/LetterFolding.h"

namespace {

using WordList = std::initializer_list<const char*>;

// Leading road words.
constexpr WordList kFrenchRoads = {"AVENUE ", "BOULEVARD ", "PLACE ", "ROUTE "};
constexpr WordList kFrenchBridges = {"PONT ", "QUAI ", "RUE "};
constexpr WordList kSpanishRoads = {"CALLE "};
// The literal is split because a hex escape takes in all hex digits that follow it: unsplit, the E
// would become part of the character code.
constexpr WordList kAlpineRoads = {"ALL\xC9" "E ", "ALLEE "};  // ALLÉE, ALLEE
constexpr WordList kItalianRoads = {"VIALE ", "VIA ", "LARGO ", "PIAZZALE ", "PIAZZA ",
                                    "CORSO ", "PARCO ", "VILLA ", "STRADA "};
// DELL carries no apostrophe because punctuation is already blank here: DELL'ARTE arrives as DELL
// ARTE.
constexpr WordList kItalianArticles = {"DELLA ", "DELLO ", "DELL ", "DEGLI ", "DEL ", "DEI ", "DI "};

// Stop words of the tails.
constexpr WordList kGermanStops = {
    "ALLEE", "ALT", "AUF", "BAD", "BEI", "BERG", "BRUECKE", "BUCH", "BUCHOLZ", "CHAUSSEE", "DAM",
    "DEM", "DEN", "DER", "GROSS", "HAUSEN", "HOF", "KLEIN", "LANDSTRASSE", "MAIN", "MUENCHEN",
    "NIEDER", "NEU", "NEUENDORF", "NEUHOF", "NEUKIRCHEN", "NEUSTADT", "RIED", "OBER", "OBERNDORF",
    "PLATZ", "RING", "SANKT", "SIEDLUNG", "STEIG", "STEINBACH", "STRASSE", "WALD", "VON", "WEG",
    "ZEILE", "ZUM"};
constexpr WordList kGermanExtraStops = {"GASSE", "BUNDESTRASSE"};
constexpr WordList kFrenchStops = {"DES", "DIT", "JEAN", "SAINT", "SUR", "LOIRE"};
constexpr WordList kItalianStops = {"CARLO", "DEL", "DELA", "DELE", "EST", "FRANCESCO", "GIOVANI", "GIUSEPE",
                                    "OVEST", "PIANO", "PIETRO", "SAN", "SPARSE", "SPERONE", "VIA"};
constexpr WordList kEnglishStops = {
    "STREET", "ROAD", "AVENUE", "DRIVE", "CLOSE", "COURT", "TERRACE", "WAY", "PLACE", "GROVE",
    "CRESCENT", "SQUARE", "HILL", "PARK", "LANE", "ESTATE", "INDUSTRIAL ESTATE", "GREEN", "GATE",
    "HOUSE", "WALK", "GARDENS", "BRIDGE", "VIEW", "MOUNT", "RISE", "CROFT", "MEWS", "YARD", "GARTH"};
// Street words stand in short form because NormalizeStreetName cuts the tails after the
// replacements, when STREET already reads ST.
constexpr WordList kUsStops = {"ST", "RD", "AVE", "DR", "CT", "LN", "CIR", "WAY", "BLVD",
                               "TRL", "HWY", "TER", "PKY", "EAST", "WEST", "NORTH", "SOUTH", "CITY"};

struct WordPair {
  const char* word;
  const char* shortForm;
};

// Tried in this order, whole words only: ordinals, number words, street words.
constexpr WordPair kUsWords[] = {
    {"FIRST", "1ST"}, {"SECOND", "2ND"}, {"THIRD", "3RD"}, {"FOURTH", "4TH"}, {"FIFTH", "5TH"},
    {"SIXTH", "6TH"}, {"SEVENTH", "7TH"}, {"EIGHTH", "8TH"}, {"NINTH", "9TH"}, {"TENTH", "10TH"},
    {"ELEVENTH", "11TH"}, {"TWELFTH", "12TH"}, {"THIRTEENTH", "13TH"}, {"FOURTEENTH", "14TH"},
    {"FIFTEENTH", "15TH"}, {"SIXTEENTH", "16TH"}, {"SEVENTEENTH", "17TH"}, {"EIGHTEENTH", "18TH"},
    {"NINETEENTH", "19TH"}, {"TWENTIETH", "20TH"},
    {"ONE", "1"}, {"TWO", "2"}, {"THREE", "3"}, {"FOUR", "4"}, {"FIVE", "5"}, {"SIX", "6"},
    {"SEVEN", "7"}, {"EIGHT", "8"}, {"NINE", "9"}, {"TEN", "10"}, {"ELEVEN", "11"}, {"TWELVE", "12"},
    {"THIRTEEN", "13"}, {"FOURTEEN", "14"}, {"FIFTEEN", "15"}, {"SIXTEEN", "16"}, {"SEVENTEEN", "17"},
    {"EIGHTEEN", "18"}, {"NINETEEN", "19"}, {"TWENTY", "20"},
    {"ROAD", "RD"}, {"DRIVE", "DR"}, {"COURT", "CT"}, {"AVENUE", "AVE"}, {"LANE", "LN"}, {"STREET", "ST"}};

bool IsUsCountry(int country) { return country == 100 || country == 210; }

// Every word once, in order, on what the words before left.
void StripEach(std::string& text, WordList words) {
  // List order matters: with kFrenchRoads, AVENUE PLACE X becomes X, but PLACE AVENUE X becomes
  // AVENUE X, because AVENUE was tried before PLACE was gone.
  for (const char* word : words) StripLeadingWord(text, word);
}

// The first word that matches is dropped and the group ends there.
void StripFirst(std::string& text, WordList words) {
  for (const char* word : words) {
    if (StripLeadingWord(text, word) != 0) return;
  }
}

// Takes at most one road word and then one article: VIA DEL CORSO ends as CORSO, although CORSO is
// a road word too. An article goes even when no road word stood before it.
void StripItalian(std::string& text) {
  StripFirst(text, kItalianRoads);
  StripFirst(text, kItalianArticles);
}

// Groups run in the order written, each on what the last one left. Words outside a country's
// groups stay: in 33 a leading RUE goes but AVENUE remains. Unlisted countries keep the name
// unchanged.
void StripLeadingRoadWords(std::string& text, int country) {
  switch (country) {
    case 10:
    case 44:
    case 102:
      StripEach(text, kFrenchRoads);
      break;
    case 200:
      StripEach(text, kFrenchRoads);
      StripEach(text, kFrenchBridges);
      break;
    case 32:
    case 33:
    case 93:
      StripEach(text, kFrenchBridges);
      break;
    case 34:
    case 50:
      StripEach(text, kSpanishRoads);
      break;
    case 39:
      StripItalian(text);
      break;
    case 41:
      StripEach(text, kAlpineRoads);
      StripItalian(text);
      StripEach(text, kFrenchBridges);
      break;
    case 43:
    case 49:
      StripEach(text, kAlpineRoads);
      break;
    default:
      break;
  }
}

bool Contains(WordList words, const std::string& text) {
  for (const char* word : words) {
    if (text == word) return true;
  }
  return false;
}

// Non-overlapping occurrences, left to right.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

int StripLeadingWord(std::string& text, const char* word) {
  const std::size_t length = std::strlen(word);
  // A text shorter than the word simply compares as different. As the word ends in a blank, a name
  // that is just RUE keeps it.
  if (text.compare(0, length, word) != 0) return 0;
  // Also skips further characters of letter group 0, so the rest does not begin with a separator.
  // The rest may be empty.
  std::size_t end = length;
  while (end < text.size() && GetLetterGroup(static_cast<unsigned char>(text[end]), -1) == 0) ++end;
  text.erase(0, end);
  return 1;
}

int ReplaceWord(std::string& text, const char* word, const char* shortForm) {
  const std::string w(word);
  const std::string s(shortForm);
  if (text.size() < w.size()) return 0;
  if (text == w) {
    text = s;
    return 1;
  }
  // The blanks belong to the search so that FIRST inside FIRSTLY stays. At the start and end of
  // the text one blank is missing, hence the two cases below.
  ReplaceAll(text, " " + w + " ", " " + s + " ");
  if (text.compare(0, w.size() + 1, w + " ") == 0) text.replace(0, w.size(), s);
  // The size is tested again because the replacements above can shorten the text: STREET A is now
  // ST A, 4 characters against 6, and the subtraction would wrap.
  if (text.size() > w.size() && text.compare(text.size() - w.size() - 1, w.size() + 1, " " + w) == 0) {
    text.replace(text.size() - w.size(), w.size(), s);
  }
  return 1;
}

void NormalizeForCountry(std::string& text, int country) {
  if (IsUsCountry(country)) {
    // Each pair works on the result of the ones before: FIRST AVENUE turns into 1ST AVENUE, then
    // 1ST AVE.
    for (const WordPair& pair : kUsWords) ReplaceWord(text, pair.word, pair.shortForm);
    return;
  }
  StripLeadingRoadWords(text, country);
}

int NormalizeForCountry(NavString& text, int country) {
  std::string work(text.CStr());
  NormalizeForCountry(work, country);
  text.AssignCStr(work.c_str());
  return 1;
}

// Only the complete tail is looked up: in 49 STRASSE is refused but ALTE STRASSE passes. GASSE is
// refused in 41 and 43, yet accepted in 49.
bool IsUsableTail(const std::string& tail, int country) {
  switch (country) {
    case 32:
    case 33:
      return !Contains(kFrenchStops, tail);
    case 39:
      return !Contains(kItalianStops, tail);
    case 41:
      return !Contains(kGermanStops, tail) && !Contains(kGermanExtraStops, tail) && !Contains(kItalianStops, tail);
    case 43:
      return !Contains(kGermanStops, tail) && !Contains(kGermanExtraStops, tail);
    case 44:
      return !Contains(kEnglishStops, tail);
    case 49:
      return !Contains(kGermanStops, tail);
    case 100:
    case 210:
      return !Contains(kUsStops, tail);
    default:
      return true;
  }
}
