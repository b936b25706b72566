// The engine's plain C-string functions for names: title-casing of place and street names, the
// numeric character references of the XML protocol, and small ownership helpers. Texts are 8-bit
// in the device's ANSI code page. Finding a character and upper-casing with the sharp s are the
// foundation's (FindCharInString, UpperCaseExpandSharpS in foundation/TextFunctions.h).
#pragma once

#include <string>
#include <vector>

// Title-cases a name in place (null does nothing). The first character and every character after
// one of the separators space ( - > / \ + stay as they are; every other character is lower-cased
// (Latin-1: A-Z, 192-214 and 216-222), and the byte 0x8C becomes 0x9C. The text is cut at its
// first ";". Then the small words of names ("-Der-", " Der ", " Den ", " Dem ", " De ", " Am ",
// " An ", "-Von-", "-Vom-", " Alten ", "-Van-", " In ", " Bei ") get a lower-case capital wherever
// they do not start the text: "MUEHLHEIM AN DER RUHR" becomes "Muehlheim an der Ruhr".
void TitleCaseName(char* text);
// A title-cased copy of a name (empty for null).
std::string TitleCasedName(const char* name);

// Frees the text the slot holds (std::free), then stores a heap copy of text (null for null).
void ReplaceOwnedCString(char** slot, const char* text);

// Appends a copy of text to a list of texts; a null text adds nothing.
void AddStringCopyToList(std::vector<std::string>& list, const char* text);

// Copies src into dst (at most size - 1 characters and a terminator), turning "&#x<hex>;" and
// "&#<decimal>;" into the one character of that value (its low 8 bits); the source continues
// after the next ";" (or ends with the text). A "&#" without digits is copied as it is. Returns 0
// when the text ended inside the buffer, non-zero when the buffer filled first or the text was
// empty.
int DecodeNumericEntities(char* dst, const char* src, int size);

// Copies src into dst, writing every byte of 0x80 or more and every "&" as "&#x%2.2x;". A
// character or a reference is written only when it and the terminator still fit in size; the
// copy stops at the first one that does not. Always terminated (for size >= 1). True when the
// output was cut.
bool EncodeNumericEntities(char* dst, const char* src, int size);
