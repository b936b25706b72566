// Completion of a stored name after a typed prefix. The prefix may have been typed with the
// accents (MÜHL), without them (MUHL) or with umlauts and ordinals written out (MUEHL, 2FIRST for
// 21ST), so the name is tried in three spellings.
#pragma once

#include "engine/NavString.h"

// The spellings of a name hold at most this many characters (longer names are cut).
constexpr int kNameSpellingCapacity = 255;

// 0 for an empty or null name (out untouched). Else 1 with out = the name's rest after the first
// occurrence of the prefix in the kept spelling (punctuation blanked), else in the folded one
// (base letters, sharp s as SS), else in the spelled one (umlauts written out, ordinals as words);
// an empty prefix gives the whole kept spelling. No occurrence: out empty, 0.
int MatchNameVariant(const char* name, const char* prefix, NavString& out);
