// The petrol brands the user prefers: the destination input's POI result lists show them as
// preferred, and the settings edit them. Kept in `CommonSettings` `PreferredPetrols` as decimal
// brand codes joined by ","; in memory as a list of brand POI identifiers, (code | 3 << 24, 0).
#pragma once

#include <cstdint>

#include "foundation/PairArray.h"

class SettingsAccess;

// The top byte of a brand's POI identifier.
inline constexpr std::uint32_t kBrandIdentifier = 0x3000000;
inline constexpr std::uint32_t kBrandCodeMask = 0xFFFFFF;
// The longest text the setting holds.
inline constexpr int kPreferredPetrolsChars = 255;

// Empties the list, then appends one pair per field of the setting: ((value & 0xFFFFFF) | 0x3000000, 0).
// A field that is no number counts as 0. Without settings the list stays empty.
void LoadPreferredPetrols(PairArray& list, SettingsAccess* settings);
// Writes the low 24 bits of each pair's first word, in list order, joined by "," (an empty text
// for an empty list).
void SavePreferredPetrols(const PairArray& list, SettingsAccess* settings);
