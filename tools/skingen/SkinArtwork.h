// The bitmaps of the default skin, drawn with the graphics library: the looks of the buttons (one
// image with a row per state), the icon strips and the splash image. Shapes are drawn four times
// larger and averaged down, so their edges come out smooth at the screen's size; every run draws
// the same pixels.
#pragma once

#include <cstdint>
#include <memory>

class Surface;

// The state rows of a look image, top to bottom.
enum class ButtonState { kEnabled, kPushed, kFocussed, kDisabled, kSelected };
constexpr int kButtonStates = 5;

// Buttons of the dark main-menu bar, of the light menu strip and the tiles of the main-menu screen.
enum class ButtonLook { kMainMenuBar, kMenuStrip, kTile };

// The icons of an icon strip, top to bottom.
enum class IconShape { kMenu, kDestination, kNavigation, kMap, kSettings, kQuit };
constexpr int kIconShapes = 6;

struct SurfaceDeleter {
  void operator()(Surface* surface) const;
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

struct ArtColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// width x (5 x height) pixels, 24-bit: the look of each state in the order of ButtonState. Null
// when a surface cannot be made.
SurfacePtr DrawButtonLooks(ButtonLook look, int width, int height);

// size x (6 x size) pixels, 32-bit with alpha: the icons in the order of IconShape, in one colour
// on a transparent ground.
SurfacePtr DrawIconStrip(int size, ArtColour colour);

// The splash image, width x height, 24-bit: a dark blue ground, the navigation arrow and the
// program's name in the bitmap font given by its file bytes (none: no name).
SurfacePtr DrawSplash(int width, int height, const std::uint8_t* titleFont, std::uint32_t titleFontSize);

// The arrival icon, size x size, 24-bit: a chequered flag on a pole, on the manoeuvre icon's blue
// ground (the icon paints no ground of its own for the arrival).
SurfacePtr DrawDestinationFlag(int size);
