// The petrol brands the user prefers: the destination input's POI result lists show them as
// preferred, and the settings edit them. Kept in `CommonSettings` `PreferredPetrols` as decimal
// brand codes joined by ","; in memory as a list of brand POI identifiers, (code | 3 << 24, 0).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/PairArray.h"

class SettingsAccess;

// The top byte of a brand's POI identifier.
inline constexpr std::uint32_t kBrandIdentifier = 0x3000000;
inline constexpr std::uint32_t kBrandCodeMask = 0xFFFFFF;
// The longest text the setting holds.
inline constexpr int kPreferredPetrolsChars = 255;

// The brand codes of the setting in its order: the one reader of the value, for the result lists
// and the settings alike. Blanks around a code are allowed; a field that is no number, or a number
// beyond 32 bits, names no brand and is skipped (it must not turn into brand 0). Empty without
// settings or without the value.
std::vector<std::uint32_t> ReadPreferredPetrolCodes(SettingsAccess* settings);
// Empties the list, then appends one pair per code of the setting: ((code & 0xFFFFFF) | 0x3000000, 0).
// Without settings the list stays empty.
void LoadPreferredPetrols(PairArray& list, SettingsAccess* settings);
// Writes the low 24 bits of each pair's first word, in list order, joined by "," (an empty text
// for an empty list).
void SavePreferredPetrols(const PairArray& list, SettingsAccess* settings);
