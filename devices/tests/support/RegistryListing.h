// A readable listing of a registry tree, for comparing what a writer left with what it should.
#pragma once

#include <string>

#include "platform/Types.h"

// "[path]" for each key (sub-keys in creation order, recursively) followed by its values, one per
// line: "  name = dword:N", "sz:"text"", "multi:"a","b"", or "binary:N bytes". Empty when the key
// is missing.
std::string RegistryListing(ce::HKEY root, const std::u16string& path);
