/*
 * Passes the settings to the stores' reader and returns its codes unchanged.
 */
#include "destination/lists/PreferredPetrols.h"

#include "destination/stores/PreferredPetrols.h"

std::vector<std::uint32_t> LoadPreferredPetrols(SettingsAccess* settings) { return ReadPreferredPetrolCodes(settings); }
