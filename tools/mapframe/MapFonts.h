// The map's fonts made from the system's scalable fonts by the bitmap font generator, under the
// numbers the renderer selects: 2 (POI placement), 8 (special items), 32 (shield numbers), 100
// (icon names) and 101 (road names, drawn along their roads at any angle).
#pragma once

#include <map>
#include <string>

#include "mapview/MapFontSource.h"

class GraphicsLib_ImageManager;

class MapFonts : public MapFontSource {
 public:
  MapFonts();
  ~MapFonts() override;
  MapFonts(const MapFonts&) = delete;
  MapFonts& operator=(const MapFonts&) = delete;

  // Generates the five fonts; false with a message when one cannot be made.
  bool Make(std::string* error);
  GraphicsLib_Font* GetMapFont(int number) override;

 private:
  GraphicsLib_ImageManager* images_;
  std::map<int, GraphicsLib_Font*> fonts_;
};
