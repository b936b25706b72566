// The default skin as the skin part of the device image. The output folder is the program folder
// of the device (a host path); the generator writes into it
//   VMCommon.skn, VMForms.skn, DejaVu-LICENSE.txt   copied from the source folder (data/skin)
//   *.bf                                            the bitmap fonts, made by the font generator
//   res\gb\VMTexts.skn                              copied: the texts of the language
//   roadicon\roadicons.ri                            copied: the road number shields
//   roadicon\RoadIcons49.png, ...                    their strips, one per country
//   Skin480x272\, Skin320x240\, Skin240x320\        each: VMSkin.skn and VMLayout.skn (copied),
//       MMButton.png, MenuButton.png, Tile.png      button looks, a row per state
//       MMIcons.png, TileIcons.png                  icon strips (light for the bar, blue for tiles)
//       destreached.png                             the manoeuvre icon's arrival flag
//       SplashScreen.png                            the splash image at the screen's size
// Every run writes the same bytes. The bitmap sizes below match the constants of each size's
// VMLayout.skn (the generator's tests hold the two together).
#pragma once

#include <string>
#include <vector>

struct SkinScreenSize {
  int width;
  int height;
  int barButtonWidth;  // a cell of the main-menu bar
  int barButtonHeight;
  int menuButtonWidth;  // a button of the menu area
  int menuButtonHeight;
  int tileWidth;  // a tile of the main-menu screen
  int tileHeight;
  int iconSize;  // the icons of both strips, square
  int keyWidth;  // a key of the keyboards' key blocks
  int keyHeight;
};

// 480 x 272, 320 x 240, 240 x 320.
const std::vector<SkinScreenSize>& DefaultSkinSizes();
// "Skin480x272" and so on.
std::string SkinSizeFolder(const SkinScreenSize& size);

struct SkinFontSpec {
  const char* file;
  const char* outlineFile;  // null: no halo
  const char* face;         // a TrueType file
  int cellHeight;
  bool anyAngle;  // strips every 10 degrees from -90 to 90, for text along roads
};

// The fonts that VMCommon.skn names.
const std::vector<SkinFontSpec>& DefaultSkinFonts();

// False with a message when a source cannot be read or an output cannot be made or written.
bool GenerateDefaultSkin(const std::string& sourceFolder, const std::string& outputFolder, std::string* error);
