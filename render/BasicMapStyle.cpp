/*
 * Answers the renderer's questions about map style with one plain look for everything: thin black
 * roads, a blue route, grey areas and arrows, black on white labels. The unnamed arguments are
 * ignored, so the answer is the same whatever is asked about. Only the background varies, as it
 * comes from a member. Results go out through the reference parameters, and the return value says
 * whether they were filled.
 */
#include "render/BasicMapStyle.h"

namespace {

Colour Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  Colour c;
  c.SetRgba(r, g, b, a);
  return c;
}

}  // namespace

bool BasicMapStyle::GetRoadStyle(int, int, std::uint16_t& width, std::uint16_t& outline, int) {
  width = 1;
  outline = 0;
  return true;
}

bool BasicMapStyle::GetRoadColours(int, int, Colour& fill, Colour& outline) {
  fill = Rgba(0, 0, 0, 255);
  outline = Rgba(0, 0, 0, 0);
  return true;
}

bool BasicMapStyle::GetDoubleRoadStyle(int, int, std::uint16_t& width, std::uint16_t& outline) {
  width = 1;
  outline = 0;
  return true;
}

// Alpha 127 makes the shadow about half transparent.
bool BasicMapStyle::GetShadowColours(int, int, Colour& fill, Colour& outline) {
  fill = Rgba(0, 0, 0, 127);
  outline = Rgba(0, 0, 0, 0);
  return true;
}

bool BasicMapStyle::GetRouteStyle(int, int, std::uint16_t& width, std::uint16_t& outline, int, int) {
  width = 1;
  outline = 0;
  return true;
}

bool BasicMapStyle::GetRouteColours(int, int, Colour& fill, Colour& outline) {
  fill = Rgba(0, 0, 255, 255);
  outline = Rgba(0, 0, 0, 0);
  return true;
}

bool BasicMapStyle::GetAreaColours(int, int, Colour& fill, Colour& outline) {
  fill = Rgba(128, 128, 128, 255);
  outline = Rgba(0, 0, 0, 255);
  return true;
}

// With width 0, the opaque black outline from GetAreaColours has no extent.
bool BasicMapStyle::GetAreaOutlineWidth(int, int, std::uint16_t& width) {
  width = 0;
  return true;
}

bool BasicMapStyle::GetBackgroundColour(Colour& colour) {
  // Red sits in the lowest byte and alpha in the highest: 0xFF102030 gives red 0x30, green 0x20,
  // blue 0x10, alpha 0xFF.
  colour = Rgba(static_cast<std::uint8_t>(background_), static_cast<std::uint8_t>(background_ >> 8),
                static_cast<std::uint8_t>(background_ >> 16), static_cast<std::uint8_t>(background_ >> 24));
  return true;
}

bool BasicMapStyle::GetLabelBackColour(int, Colour& colour) {
  colour = Rgba(255, 255, 255, 255);
  return true;
}

bool BasicMapStyle::GetLabelTextColour(int, Colour& colour) {
  colour = Rgba(0, 0, 0, 255);
  return true;
}

bool BasicMapStyle::GetArrowColours(int, int, int, Colour& inner, Colour& border) {
  inner = Rgba(128, 128, 128, 255);
  border = Rgba(0, 0, 0, 255);
  return true;
}

bool BasicMapStyle::GetArrowSegmentStyle(int, int, int, std::uint16_t& width, std::uint16_t& outline, int, int) {
  width = 0;
  outline = 0;
  return true;
}

// The one getter here that returns false; both lengths stay as the caller left them, so they must
// not be read as an answer.
bool BasicMapStyle::GetArrowLengths(int, int, int, int&, int&) { return false; }

bool BasicMapStyle::GetArrowHeadStyle(int, int, int& value) {
  value = 0;
  return true;
}
