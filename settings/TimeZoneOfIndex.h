// The rules of a built-in time zone by its index, as the clock conversion takes them.
#pragma once

#include "foundation/TimeZone.h"

// The rules of the zone's preset; an index without a preset gives zone 0's rules (never those of
// a zone chosen before).
TimeZoneRecord TimeZoneRecordOfIndex(int index);
