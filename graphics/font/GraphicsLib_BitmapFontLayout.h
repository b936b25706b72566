// Measuring and drawing converted text (zero-terminated glyph codes) with a bitmap font. Glyphs
// follow each other by the base advance plus the trailing offset of a glyph and the leading offset
// of the next (1/64 pixel); combining codes are drawn on the glyph before them; a code without a
// glyph halves the spacing on each side. Callers hold the font's mapper lock.
#pragma once

#include <cstdint>

#include "graphics/raster/GfxRect.h"

class GraphicsLib_BitmapFont;
class Renderer;

bool MeasureTextHorizontal(GraphicsLib_BitmapFont& font, Renderer* renderer, const std::uint16_t* codes, int flags,
                           int* width, int* height);
bool MeasureTextRotated(GraphicsLib_BitmapFont& font, Renderer* renderer, const std::uint16_t* codes, int flags,
                        int* width, int* height, int angle);
// The columns between which the letters of a horizontal text lie, from where drawing starts it:
// each letter is centred in its cell and takes its advance (blanks take none).
bool MeasureInkHorizontal(GraphicsLib_BitmapFont& font, const std::uint16_t* codes, int* left, int* right);
bool DrawTextHorizontal(GraphicsLib_BitmapFont& font, Renderer* renderer, const std::uint16_t* codes,
                        const GfxRect& rect, int flags);
bool DrawTextRotated(GraphicsLib_BitmapFont& font, Renderer* renderer, const std::uint16_t* codes, const GfxRect& rect,
                     int flags, int angle);
