// The default skin as the skin part of the device image. The output folder is the program folder
// of the device (a host path); the generator writes into it
//   VMCommon.skn, VMForms.skn, DejaVu-LICENSE.txt   copied from the source folder (data/skin)
//   *.bf                                            the bitmap fonts, made by the font generator
//   res\<code>\VMTexts.skn                          copied: the texts of each language (gb English,
//                                                   de German), one folder per language
//   roadicon\roadicons.ri                            copied: the road number shields
//   roadicon\RoadIcons49.png, ...                    their strips, one per country
//   Skin480x272\, Skin320x240\, Skin240x320\        each: VMSkin.skn and VMLayout.skn (copied),
//       MMButton.png, MenuButton.png, Tile.png      button looks, a row per state
//       MMIcons.png, TileIcons.png                  icon strips (light for the bar, blue for tiles)
//       destreached.png                             the manoeuvre icon's arrival flag
//       ManJunction.png, ManJunctionLegs.png,       grey masks of the bitmap manoeuvre icon: strips
//       ManRoundRight.png, ManRoundLeft.png,        of 16 tiles by leg (arrows, roads, homing
//       ManRoundLegs.png, ManHoming.png             arrows) ...
//       ManPictures.png                             ... and its single pictures, a tile each
//       LaneInline.png, LaneOutline.png             grey masks of the lane arrows, 16 directions
//       LaneParts.png                               the lane row's separators and more-lanes sign
//       SplashScreen.png                            the splash image at the screen's size
//       NavButton.png                               the navigation menu's buttons, a row per state
//       TbtBar.png, TbtSignal.png, TbtReception.png, the turn-by-turn screen's distance bar, GPS
//       TbtBattery.png                              signal, reception and battery, a tile per state
//       Vehicle2D_Car.png, Vehicle3D_Car.png, ...   the vehicle on the map, per kind and view
//       NorthArrow.png, CompassRose.png             the north arrow and the compass rose
//       MapMenuButton.png                           the looks of the map menu's four buttons
//       GpsSignal.png, Battery.png                  the status icons over the map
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
  int manoeuvreIcon;  // the bitmap manoeuvre icon's tiles, square
  int laneWidth;      // a lane arrow's tile
  int laneHeight;
  int navButtonWidth;  // a button of the navigation menu
  int distanceBarWidth;  // a tile of the turn-by-turn screen's distance bar
  int distanceBarHeight;
  int statusIcon;  // the signal and reception icons' tiles, square
  int batteryWidth;  // the battery icon's tile
  int batteryHeight;
  int navButtonHeight;  // a button of the navigation menu (the menu button height, or half of it
                        // where its buttons stand in two rows)
};

// 480 x 272, 320 x 240, 240 x 320.
const std::vector<SkinScreenSize>& DefaultSkinSizes();
// The square frames of the map screen's pictures (tools/skingen/MapArtwork.h): the plan-view and
// the 3D vehicle, the north arrow and the compass rose.
int MapVehicleSize(const SkinScreenSize& size);
int MapVehicle3DSize(const SkinScreenSize& size);
int MapNorthArrowSize(const SkinScreenSize& size);
int MapCompassSize(const SkinScreenSize& size);
// The road text's marks (square) and the 3D map's sky (screen width x MapSkyHeight).
int MapRoadMarkSize(const SkinScreenSize& size);
int MapSkyHeight(const SkinScreenSize& size);
// The map menu's four buttons ("MapMenuButton.png", a row per state).
int MapMenuButtonWidth(const SkinScreenSize& size);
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
// The code pages each font is made for, the skin's own (1252) first.
const std::vector<unsigned>& SkinFontCodePages();

// The grey masks of the bitmap manoeuvre icon and the lane display at the size, into the folder
// (the Man*.png and Lane*.png files above); false with a message when one cannot be written.
bool WriteManoeuvreMasks(const SkinScreenSize& size, const std::string& folder, std::string* error);

// False with a message when a source cannot be read or an output cannot be made or written.
bool GenerateDefaultSkin(const std::string& sourceFolder, const std::string& outputFolder, std::string* error);
