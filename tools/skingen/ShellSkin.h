// The start-screen shell's skin as part of the device image: written into the program folder beside
// the default skin, whose fonts and language folders it uses.
//   SHCommon.skn, SHForms.skn                     copied from the source folder (data/shell)
//   Skin480x272\, Skin320x240\, Skin240x320\      each: Settings.skn and SHLayout.skn (copied),
//       SHNavi.png, SHTile.png, SHButton.png,     the looks of the navigation button, the main
//       SHWide.png                                screen's tiles and the other buttons, a row per state
//       SHIcons.png                               the icon strip of the default skin's tiles
//       SHLevel.png, SHBattery.png                the level and battery icons, a tile per state
//   res\<code>\SHTexts.skn                        copied for each language the image ships (a folder
//                                                 res\<code>\ in the output), or for every language
//                                                 of the source with allLanguages
// Every run writes the same bytes. The sizes below match the constants of each SHLayout.skn.
#pragma once

#include <string>
#include <vector>

struct ShellSkinSize {
  int width;
  int height;
  int naviWidth;  // the navigation button of the main screen
  int naviHeight;
  int tileWidth;  // a settings tile of the main screen
  int tileHeight;
  int buttonWidth;  // the back, yes and no buttons
  int buttonHeight;
  int wideWidth;  // the reboot screen's two buttons
  int wideHeight;
  int levelWidth;  // the brightness and volume levels, 8 states
  int levelHeight;
  int batteryWidth;  // the battery icon, 8 states
  int batteryHeight;
  int iconSize;  // the icon strip
};

// 480 x 272, 320 x 240, 240 x 320.
const std::vector<ShellSkinSize>& ShellSkinSizes();

// The states of the level and battery icons.
constexpr int kShellIconStates = 8;

// False with a message when a source cannot be read or an output cannot be made or written.
bool GenerateShellSkin(const std::string& sourceFolder, const std::string& outputFolder, bool allLanguages,
                       std::string* error);
