// The POI category the map view's quick search for POIs nearby uses: kept as the category's path
// in the binary value FastPoiAmbitSearchCategory of CommonSettings, resolved in the engine host's
// POI category tree. Without a stored path it is the proximity search's fuel group (id 55), or
// its last group when there is no such group.
#pragma once

#include <cstdint>

class NavigationComponent;
class PoiCategoryNode;
class SettingsStore;

// The longest path the setting holds.
constexpr std::uint16_t kFastPoiCategoryPathBytes = 64;
// The proximity search's group the quick search starts with.
constexpr std::int32_t kDefaultFastPoiCategoryId = 55;

// Null without navigation component, engine host or POI categories, for a stored path that names
// no node, and without a stored path when the proximity search has no groups.
PoiCategoryNode* GetFastPoiAmbitSearchCategory(NavigationComponent* navigation, SettingsStore* settings);
// Writes the node's path; false (nothing written) without a node or settings.
bool SaveFastPoiAmbitSearchCategory(const PoiCategoryNode* node, SettingsStore* settings);
