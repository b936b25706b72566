// The road number shields of the default skin: one strip image per country, a row per
// road-number class and in each row one shield per number length, 1 to 5 characters, left to
// right. The road icon file (data/skin/roadicon/roadicons.ri) names their rectangles; the shields
// are drawn with hard edges on magenta, the colour it names transparent, so that no edge pixel
// mixes with it.
#pragma once

#include <string>
#include <vector>

#include "tools/skingen/SkinArtwork.h"

enum class ShieldShape { kRectangle, kHexagon };

struct RoadShieldStyle {
  int roadClass;
  ShieldShape shape;
  ArtColour fill;
  ArtColour edge;       // the outer ring
  bool innerRing;       // a ring of the ring colour inside the edge (the Autobahn's white line)
  ArtColour ring;
};

struct RoadShieldCountry {
  int country;  // the map's country number
  std::vector<RoadShieldStyle> classes;  // the rows, top to bottom
};

// Germany (Autobahn 2, Bundesstrasse 3, Landes- and Kreisstrasse 4 and 5), Liechtenstein,
// Austria and Switzerland (every number class 2, as the map compiler writes them).
const std::vector<RoadShieldCountry>& DefaultRoadShields();

constexpr int kRoadShieldHeight = 17;
constexpr int kRoadShieldLengths = 5;
constexpr ArtColour kRoadShieldTransparent{255, 0, 255};
// A shield for numbers of that many characters: its text box, one pixel inside its edge, holds
// them as the shield font (font 32) measures them.
int RoadShieldWidth(int characters);
// Its left edge in the row.
int RoadShieldLeft(int characters);
int RoadShieldStripWidth();
// "RoadIcons49.png": the strip's file in the skin's "roadicon" folder.
std::string RoadShieldFile(int country);

// The strip of a country, 24-bit: its rows of shields on magenta. Null when a surface cannot be made.
SurfacePtr DrawRoadShieldStrip(const RoadShieldCountry& country);
