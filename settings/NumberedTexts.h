// The settings screens that list choices from the skin (languages, time zones, daylight modes)
// read a range of skin texts, each "number,display name". A range is given by two element
// properties holding decimal text ids.
#pragma once

#include <functional>
#include <string>
#include <vector>

class SkinElement;

struct NumberedText {
  int value = 0;     // the decimal number at the start of the text
  std::string name;  // everything after the first comma
};

using SkinTextLookup = std::function<const char*(int)>;

// The texts of ids first to last inclusive that exist and contain a comma, in id order. Nothing
// when either property text is missing or empty.
std::vector<NumberedText> ReadNumberedTexts(const char* firstId, const char* lastId, const SkinTextLookup& lookup);
// The same with the range named by two properties of the element (null element: nothing).
std::vector<NumberedText> ReadNumberedTexts(SkinElement* element, const char* firstProperty, const char* lastProperty,
                                            const SkinTextLookup& lookup);
// The skin manager's texts; null when there is no skin manager.
const char* SkinManagerText(int id);
