// Country rules that rewrite a name before it is compared: leading road words that users leave
// out (RUE, CALLE, VIA DEL ...), and in the United States the short forms of ordinals, number
// words and street words (FIRST AVENUE is searched as 1ST AVE). Names are 8-bit Latin-1 in upper
// case; countries are the map's country codes.
#pragma once

#include <string>

#include "engine/NavString.h"

// Applies the country's rules to the string in place; answers 1.
int NormalizeForCountry(NavString& text, int country);
void NormalizeForCountry(std::string& text, int country);

// When text begins with word (which ends in a blank), drops it and the separators after it;
// 1 when it did, else 0.
int StripLeadingWord(std::string& text, const char* word);

// Replaces the whole word by its short form: the text that is the word, the word between blanks,
// at the start before a blank and at the end after a blank. 0 (no change) when the text is shorter
// than the word, else 1.
int ReplaceWord(std::string& text, const char* word, const char* shortForm);

// Whether a tail of a name (a name without its first words) is worth a variant of its own: false
// for the country's stop words (STRASSE, SAINT, VIA, STREET ...).
bool IsUsableTail(const std::string& tail, int country);
