/*
 * Drops the low eight bits: 0x0105 gives 1.
 */
#include "settings/ContinentCode.h"

int ContinentCodeOfMapRegion(int firstFileRegion) { return firstFileRegion >> 8; }
