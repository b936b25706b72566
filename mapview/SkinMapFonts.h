// The program's map fonts: the skin's fonts by number, through the skin manager. The map canvas
// selects their graphics font objects (bitmap fonts have no platform handle).
#pragma once

#include "mapview/MapFontSource.h"

class SkinManager;

class SkinMapFonts : public MapFontSource {
 public:
  explicit SkinMapFonts(SkinManager* skins) : skins_(skins) {}
  // Null without a skin manager, or when the skin has no such font.
  GraphicsLib_Font* GetMapFont(int number) override;

 private:
  SkinManager* skins_;
};
