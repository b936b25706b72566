// Skin files for the tests of the elements that draw from grey masks: the masks of the default
// skin's generator and the default skin's entries that name them.
#pragma once

#include <string>

// Writes the default skin's masks of the large screen sizes into the folder.
bool WriteDefaultMasks(const std::string& folder);
// A "Defines" block with the default skin's bitmap icon and lane entries (biJunction, blInline,
// ...) of the large screen sizes, as data/skin's layout has them.
std::string DefaultMaskDefines();
// Writes the mask as an 8-bit grey PNG.
bool WriteMaskPng(class Surface* mask, const std::string& path);
