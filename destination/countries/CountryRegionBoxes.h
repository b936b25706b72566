// The country and region boxes of the address and POI forms. The country box lists the skin's
// country texts (5000 + number: a sort prefix, "#" and a name the country alias table knows) of
// the countries the maps offer; the region box lists text 60000 ("all regions") and the region
// texts 60001 onward of the chosen country ("NN#Name": the two-digit country number, one further
// character, the region's name).
#pragma once

#include <functional>

#include "foundation/GrowableArray.h"
#include "foundation/String.h"

class CountryAliasTable;
class DropDown;
class ProvinceAliasTable;
class TextDropDownBox;

// A skin text by number; null when the skin has none.
using SkinTextSource = std::function<const char*(int)>;
// A qsort comparator over an array of text pointers.
using TextComparator = int (*)(const void*, const void*);

constexpr int kCountryTextBase = 5000;
constexpr int kAllRegionsText = 60000;

// The name part of a country text: behind the first "#", the whole text without one.
const char* CountryNamePart(const char* text);

struct CountryBoxResult {
  // The number of the entry selected for the wanted country; -1 when no entry named it.
  int matched = -1;
  // The number of the first entry added; 0 without entries.
  int firstEntry = 0;
  // Whether the first text in sorted order became an entry.
  bool firstTextListed = false;
};

// Fills the box (each entry's data is its country number) with the texts of the numbers, sorted by
// compare, that name a country of a number above 0, and selects the wanted country's entry (the
// last that names it), else the first entry.
CountryBoxResult FillCountryBox(DropDown* box, const IntArray& numbers, int wanted, const CountryAliasTable& countries,
                                const SkinTextSource& texts, TextComparator compare);

// Fills the region box for the country number and selects the stored region by its position in
// the list: the last entry whose province number equals the region's. A region the province table
// lacks (and the empty region, shown as text 60000) matches entry 0 and every listed name the
// table lacks. Texts of other countries are never listed, and a text too short to hold a name is
// skipped. Without a box nothing happens.
void FillRegionBox(TextDropDownBox* box, int country, const String& region, const ProvinceAliasTable& provinces,
                   const SkinTextSource& texts);
