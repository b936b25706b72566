/*
 * Finds a given beginning in a name and returns what follows it. One pass over the name builds
 * three spellings side by side: kept (accents and ordinals as they stand), folded (base letters)
 * and spelled (umlauts and ordinals written out). The prefix is then searched in them in that
 * order, and the rest is cut from the spelling that matched. In all three, punctuation is blank
 * and the length ends at kNameSpellingCapacity.
 */
#include "search/names/NameVariantMatch.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct Ordinal {
  const char* abbreviation;
  const char* word;
};

// No abbreviation is the beginning of another, so the order of the entries does not affect which
// one matches.
constexpr Ordinal kOrdinals[] = {
    {"1ST", "FIRST"}, {"2ND", "SECOND"}, {"3RD", "THIRD"}, {"4TH", "FOURTH"}, {"5TH", "FIFTH"},
    {"6TH", "SIXTH"}, {"7TH", "SEVENTH"}, {"8TH", "EIGHTH"}, {"9TH", "NINTH"}, {"10TH", "TENTH"},
    {"11TH", "ELEVENTH"}, {"12TH", "TWELFTH"}, {"13TH", "THIRTEENTH"}, {"14TH", "FOURTEENTH"},
    {"15TH", "FIFTEENTH"}, {"16TH", "SIXTEENTH"}, {"17TH", "SEVENTEENTH"}, {"18TH", "EIGHTEENTH"},
    {"19TH", "NINETEENTH"}, {"20TH", "TWENTIETH"}, {"30TH", "THIRTIETH"}, {"40TH", "FOURTIETH"},
    {"50TH", "FIFTIETH"}, {"60TH", "SIXTIETH"}, {"70TH", "SEVENTIETH"}, {"80TH", "EIGHTIETH"},
    {"90TH", "NINETIETH"}, {"100TH", "HUNDREDTH"}};

// The same characters that UpperCaseNameKey blanks; @ is in neither set.
bool IsPunctuation(unsigned char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x3F) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E) || c == 0xA7 || c == 0xB0 || c == 0xB4;
}

// The folded and the spelled form of one accented capital; null when the character has none.
struct Accent {
  const char* folded;
  const char* spelled;
};

// Covers capitals and sharp s only, so lower-case accents pass unchanged into all three spellings.
Accent AccentOf(unsigned char c) {
  switch (c) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5:
      return {"A", "A"};
    case 0xC4: case 0xC6:
      return {"A", "AE"};
    case 0xC7:
      return {"C", "C"};
    case 0xC8: case 0xC9: case 0xCA: case 0xCB:
      return {"E", "E"};
    case 0xCC: case 0xCD: case 0xCE: case 0xCF:
      return {"I", "I"};
    case 0xD1:
      return {"N", "N"};
    case 0xD2: case 0xD3: case 0xD4: case 0xD5:
      return {"O", "O"};
    case 0xD6: case 0xD8:
      return {"O", "OE"};
    case 0xD9: case 0xDA: case 0xDB:
      return {"U", "U"};
    case 0xDC:
      return {"U", "UE"};
    case 0xDF:  // sharp s
      return {"SS", "SS"};
    default:
      return {nullptr, nullptr};
  }
}

// Appends within the spelling's capacity.
void Put(std::string& to, const char* text, std::size_t count) {
  const std::size_t room = kNameSpellingCapacity - std::min<std::size_t>(to.size(), kNameSpellingCapacity);
  to.append(text, std::min(count, room));
}
void Put(std::string& to, const char* text) { Put(to, text, std::strlen(text)); }

}  // namespace

int MatchNameVariant(const char* name, const char* prefix, NavString& out) {
  // Here out keeps its old content, unlike after a failed search, which empties it.
  if (name == nullptr || name[0] == 0) return 0;
  const std::size_t length = strnlen(name, kNameSpellingCapacity);
  std::string kept, folded, spelled;
  // The loop header does not advance i; each branch moves on by what it consumed, such as three
  // characters for 5TH.
  for (std::size_t i = 0; i < length;) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsPunctuation(c)) {
      Put(kept, " ");
      Put(folded, " ");
      Put(spelled, " ");
      ++i;
      continue;
    }
    if (c >= '0' && c <= '9') {
      const Ordinal* hit = nullptr;
      for (const Ordinal& o : kOrdinals) {
        const std::size_t n = std::strlen(o.abbreviation);
        if (i + n <= length && std::memcmp(name + i, o.abbreviation, n) == 0) {
          hit = &o;
          break;
        }
      }
      if (hit != nullptr) {
        Put(kept, hit->abbreviation);
        Put(folded, hit->abbreviation);
        // Only this spelling turns 5TH AVE into FIFTH AVE, so the prefix FIFTH matches here and
        // leaves AVE with its leading blank.
        Put(spelled, hit->word);
        i += std::strlen(hit->abbreviation);
        continue;
      }
    }
    const Accent accent = AccentOf(c);
    Put(kept, name + i, 1);
    Put(folded, accent.folded != nullptr ? accent.folded : std::string(1, static_cast<char>(c)).c_str());
    Put(spelled, accent.spelled != nullptr ? accent.spelled : std::string(1, static_cast<char>(c)).c_str());
    ++i;
  }
  if (prefix == nullptr || prefix[0] == 0) {
    out.AssignCStr(kept.c_str());
    return 1;
  }
  for (const std::string* spelling : {&kept, &folded, &spelled}) {
    // The match may lie anywhere in the name, and what stands before it is dropped. MÜHLWEG with
    // the prefix MUEHL fails in kept and in folded (MUHLWEG), matches in spelled (MUEHLWEG) and
    // gives WEG.
    const std::size_t at = spelling->find(prefix);
    if (at != std::string::npos) {
      out.AssignCStr(spelling->c_str() + at + std::strlen(prefix));
      return 1;
    }
  }
  out.AssignCStr("");
  return 0;
}
