// Reading back DIB surfaces in tests: the colour of a pixel in any direct format, and the
// bounding box of the pixels that differ from black.
#pragma once

#include "graphics/raster/GfxRect.h"
#include "graphics/render/Color4.h"

class Surface;

Color4 ColourAt(const Surface& surface, int x, int y);
// Painted = any colour component not zero. Empty: right < left.
GfxRect PaintedBox(const Surface& surface);
int PaintedCount(const Surface& surface);
// Writes the surface's bitmap as an RGB PNG, each pixel as a square of scale x scale; false on
// failure (also for a surface without bitmap).
bool WritePng(const Surface& surface, const char* path, int scale = 1);
