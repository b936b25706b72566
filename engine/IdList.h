// The engine's id lists (active provider ids, SGU numbers, traffic link ids) are the foundation's
// growable arrays of 32-bit values; this header only names them for engine code.
#pragma once

#include "foundation/GrowableArray.h"
