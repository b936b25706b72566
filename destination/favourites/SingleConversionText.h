// A skin text that takes one value: the first conversion of the expected letter ("%s" for a text,
// "%d" for a number) is filled in, every other "%" of the text is shown as it stands, so that a
// text with other conversions can neither read arguments that are not there nor write through
// one.
#pragma once

#include <string>

// At most maxChars characters (a terminator's room excluded). A null format gives "".
std::string FormatOneText(const char* format, const char* value, std::size_t maxChars);
std::string FormatOneNumber(const char* format, int value, std::size_t maxChars);
