/*
 * Starts the region level's search on a newly made RegionLevelRoot.
 */
#include "search/RegionLevel.h"

#include "search/MultiMapLevelRoot.h"

int RegionLevel::BuildRoot() { return StartLevelRoot(std::make_unique<RegionLevelRoot>()); }
