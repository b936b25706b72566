// The spelling variants under which a typed street or place name is looked up: upper case (sharp
// s as SS), punctuation as blanks, the country's rules (CountryNameRules.h), and for the whole name
// and each of its tails (the name from its second, third ... word on) the spellings with umlauts
// written out (MUELLER), as typed (MÜLLER) and folded to base letters (MULLER).
#pragma once

#include "engine/NavString.h"
#include "search/names/NavStringArray.h"

// Empties variants and appends the variants of the tails (in the order of their position), then
// those of the whole text; answers the number of variants of the whole text (1 to 3).
int NormalizeStreetName(int country, const char* text, NavStringArray& variants);

// Appends the spellings of one string: written out (when it differs), as given, folded (when it
// differs); sharp s always as SS. A tail (whole = false) of 2 characters or fewer, or one that is
// a stop word of the country, appends nothing and answers 1. Else answers the number appended.
int AddNameVariants(int country, const NavString& word, NavStringArray& variants, bool whole);

// The text in upper case with every sharp s written SS and the punctuation blanked (the first
// steps of NormalizeStreetName, before the country's rules).
NavString UpperCaseNameKey(const char* text);

// The key under which a name is stored in a name index: what a user types for it. Upper case with
// sharp s as SS, punctuation as blanks, runs of blanks collapsed and trimmed, then the country's
// rules (its leading road words dropped): "Caspar-D.-Friedrich-Straße" gives
// "CASPAR D FRIEDRICH STRASSE". Spelled forms (MUEHLWEG) are not keys: Ü and U share a letter group.
NavString MakeNameIndexKey(const char* text, int country);
