// The weighted edit distance by which the searches rank a typed name against a stored one. Letters
// of one group (E and É) cost little to swap, separators little to insert or drop; text left over
// after the whole pattern costs 1 a character up to the next separator and nothing after it, so a
// pattern that matches a name's first word scores low (BERG against BERG STRASSE: 1).
#pragma once

#include <cstdint>

// Names are compared on their first kNameDistanceSize - 1 characters.
constexpr int kNameDistanceSize = 40;

// The work table: kNameDistanceSize x kNameDistanceSize cells, row by row, lent by the caller,
// whose row 0 holds 5 x column and column 0 128 x row (FillNameDistanceBorders); the distance
// writes rows 1 and up only.
void FillNameDistanceBorders(std::uint16_t* cells);

// 1 for a null or empty pattern; 1000000 for a null or empty text; else the weighted distance.
unsigned NameEditDistance(std::uint16_t* cells, const char* pattern, const char* text);
