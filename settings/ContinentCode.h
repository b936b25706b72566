// The continent of the maps, as the time zone settings know it: 0 Europe, 1 North America,
// 2 Oceania. It is the world region of the first usable map file; the engine's search service
// reports that file's region as world region << 8 | vehicle type.
#pragma once

int ContinentCodeOfMapRegion(int firstFileRegion);
