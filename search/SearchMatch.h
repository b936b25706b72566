// What a collection of names (the matches of a typed prefix, in merged order over every map file
// and country) hands to the level that builds items from them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "search/SpellerSource.h"

struct SearchMatch {
  SpellerHit hit;       // the source tree, the key and the leaf entry
  std::string text;     // the whole name as the index spells it
  std::uint32_t fileIndex = 0;
  std::uint8_t countryCode = 0;
  const std::uint8_t* countryRecord = nullptr;  // as MapCountryTable::FindByCode answers it
};

// What the sources of one collection share. A place is listed once per (source tree, key): equal
// record numbers of two files are two places. Place names of a part (a part number in the leaf)
// go to the parts, after the places. A postcode index lists a place again under a new postcode
// text that is at least as long as the first text listed. A street index lists a street once per
// (source tree, street key); the street's entries in further part table entries go to further.
struct MatchWorkSpace {
  std::vector<SearchMatch> parts;
  std::vector<SearchMatch> further;
  std::set<std::pair<const SpellerSource*, std::uint32_t>> seen;
  std::vector<std::string> texts;

  void Clear() {
    parts.clear();
    further.clear();
    seen.clear();
    texts.clear();
  }
  // Adds the match to the list or the parts when the rules above take it.
  void Add(SearchMatch match, std::vector<SearchMatch>& matches);
};
