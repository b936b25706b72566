// The countries the installed map data covers: the country numbers of every route job's maps,
// ascending, each once. The free destination input, the POI input and the country selection offer
// these.
#pragma once

#include "foundation/GrowableArray.h"

class NavEngineApi;

// Appends to numbers and sorts them; nothing is appended without an engine.
void CollectAvailableCountries(NavEngineApi* engine, IntArray& numbers);
