// Names as the map stores them: 8-bit text in the ANSI code page 1252, NUL-free. Street and place
// names are upper case with ß kept (the search folds ß itself); road numbers keep their case.
// Characters the code page cannot show are mapped by one rule: a letter of Latin Extended-A
// (U+0100-U+017F) becomes its base letter (Ł -> L, č -> c), combining marks are dropped, controls
// become blanks, and anything else becomes '?'. Dashes (U+2010-U+2015) become "-" and
// typographic quotes the plain ' and ", which a user can type. Invalid UTF-8 bytes count as U+FFFD.
#pragma once

#include <string>
#include <string_view>

// UTF-8 to the map's 8-bit text, case kept.
std::string MapTextFromUtf8(std::string_view utf8);
// UTF-8 to the map's 8-bit text in upper case (ß and ÿ-less letters as the rule above says).
std::string MapNameFromUtf8(std::string_view utf8);
