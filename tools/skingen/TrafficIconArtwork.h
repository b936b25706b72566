// The traffic event icons of the default skin: one strip image, a column per event family and two
// rows, the icons of messages on the route (red edge) above those of the others (orange edge).
// Each icon is a warning triangle with the family's pictogram, drawn with hard edges on magenta,
// the colour the event type file (data/skin/tti/tti.te) names transparent. The traffic list
// takes its pictures from the same strip: position = family for other messages, family + the
// number of families for those on the route.
#pragma once

#include <string>

#include "tools/skingen/SkinArtwork.h"

enum class TrafficFamily { kQueue, kAccident, kRoadworks, kClosure, kWeather, kHazard, kInformation };
constexpr int kTrafficFamilies = 7;

constexpr int kTrafficIconWidth = 22;
constexpr int kTrafficIconHeight = 20;
constexpr ArtColour kTrafficIconTransparent{255, 0, 255};
// The edge colours of the two rows.
constexpr ArtColour kTrafficOnRouteEdge{200, 16, 46};
constexpr ArtColour kTrafficOtherEdge{230, 130, 0};

// "tti\TrafficIcons.png" in the skin.
std::string TrafficIconFile();

// The strip, 24-bit: kTrafficFamilies icons wide, two rows high. Null when a surface cannot be made.
SurfacePtr DrawTrafficIconStrip();

// The traffic list's pictures, in each screen size's folder. A list row picks a picture by the
// number in front of its text, one picture per row of the strip.
// The event icons one above the other: the families of other messages, then those on the route
// (position = family, family + kTrafficFamilies on the route).
std::string TrafficListIconFile();
SurfacePtr DrawTrafficListStrip();
// The flags of the country headers, by the number in front of the country's text: 1 Germany, 2
// Liechtenstein, 3 Austria; row 0 is empty.
constexpr int kTrafficFlags = 4;
constexpr int kTrafficFlagWidth = 24;
constexpr int kTrafficFlagHeight = 18;
std::string TrafficFlagFile();
SurfacePtr DrawTrafficFlagStrip();
