// The POI icons of the default skin: one strip image of 20 x 20 icons, one per map POI category
// in code order (category 1 at x = 0, category n at x = 20 * (n - 1)). Each icon is a square with
// cut corners in its group's colour, a darker edge and a white pictogram, drawn with hard edges on
// magenta, the colour the POI category file (data/skin/poi/poi.pc) names transparent.
#pragma once

#include <string>

#include "tools/skingen/SkinArtwork.h"

constexpr int kPoiIconSize = 20;
// Categories 1 to 30 have icons; the postcode points (36) are never drawn.
constexpr int kPoiIcons = 30;
constexpr ArtColour kPoiIconTransparent{255, 0, 255};

// "poi\PoiIcons.png" in the skin.
std::string PoiIconFile();
// The fill colour of a category's icon (1 to kPoiIcons).
ArtColour PoiIconColour(int category);

// The strip, 24-bit, kPoiIcons icons wide. Null when a surface cannot be made.
SurfacePtr DrawPoiIconStrip();
