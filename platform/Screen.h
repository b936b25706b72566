// The device's screen: one 5:6:5 bitmap of the screen's size that every window DC of the program
// draws into, and the list of rectangles changed since the display last looked.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace ce::screen {

// The screen's surface, made on first use at the device's screen size (GetSystemMetrics) and made
// again, blank, when that size changed. Owned here: never delete it.
HBITMAP Surface();

// The surface's pixels: rows top-down, `stride` bytes apart, one 16-bit 5:6:5 value per pixel.
struct Pixels {
  const std::uint16_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};
Pixels Read();

// What the screen shows: the surface with the input panel, when it is shown, as a plain grey panel
// over its rectangle; colours as the 5:6:5 values unpacked with zero low bits, row by row.
std::vector<COLORREF> Compose();
// The input panel's rectangle while it is shown (pointer input there reaches no window).
bool ShownInputPanel(RECT& rect);

// Window DCs report what they may have drawn when they are released. Rectangles in screen
// coordinates; the list never grows past a few dozen (then it becomes the whole screen).
void MarkChanged(const RECT& rect);
// The changed rectangles since the last call, clipped to the screen; empty when nothing changed.
std::vector<RECT> TakeChanges();

}  // namespace ce::screen
