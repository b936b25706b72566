// Where the map canvas takes its fonts from, by the skin's font number: the skin manager in the
// program, generated bitmap fonts in tests and tools.
#pragma once

class GraphicsLib_Font;

class MapFontSource {
 public:
  virtual ~MapFontSource() = default;
  // The graphics font of the number, or null when there is none; the source keeps it.
  virtual GraphicsLib_Font* GetMapFont(int number) = 0;
};
