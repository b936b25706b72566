// Registry values named by a reference text "ROOT,key path,value name,default text", as skin
// files give them. Roots: "HKCR", "HKLM", "HKCU" (exactly so; anything else names no root).
#pragma once

#include <cstddef>

#include "foundation/String.h"
#include "platform/Types.h"

// Splits the reference at commas (at most the first four fields are used; missing fields are
// empty). The root is null when the first field names none. False for a null text.
bool ParseRegistryReference(const char* text, ce::HKEY& root, String& key, String& valueName, String& defaultText);

// Copies the text value that the reference names (read up to 4096 bytes, converted to the ANSI
// code page) into the buffer of `capacity` bytes, cut to fit; true. When the value is missing,
// empty or not text, the default text is copied instead and the result is false. False, with
// nothing written, for a null reference or buffer or a capacity of 0.
bool ReadRegistryReference(const char* reference, char* buffer, std::size_t capacity);
