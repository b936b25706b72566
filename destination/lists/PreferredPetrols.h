// The fuel brands the user prefers: the setting "PreferredPetrols" of "CommonSettings", brand
// codes as decimal numbers separated by ",". The result lists put POIs of these brands first; the
// map display settings edit the list.
#pragma once

#include <cstdint>
#include <vector>

class SettingsAccess;

// The codes in the setting's order, as the settings' reader gives them
// (destination/stores/PreferredPetrols.h): a field that is no number is skipped. Empty without
// settings or without the value.
std::vector<std::uint32_t> LoadPreferredPetrols(SettingsAccess* settings);
