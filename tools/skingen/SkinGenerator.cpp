/*
 * Builds a complete skin folder from a source tree and from artwork drawn in code.
 * GenerateDefaultSkin runs the steps in order: copy the sources, render the fonts, write the
 * pictures shared by the screen sizes, then write one folder of bitmaps per screen size. The
 * tables of sizes, fonts and code pages drive the loops, so a new row there yields new files
 * without other changes. Each step returns false at the first failure with its message in *error,
 * and what was written before stays on disk. Surfaces belong to the smart pointers the drawing
 * functions return; the writers here only borrow them.
 */
#include "tools/skingen/SkinGenerator.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "graphics/surface/Surface.h"
#include "platform/Png.h"
#include "tools/fontgen/BitmapFontGenerator.h"
#include "tools/skingen/RoadShieldArtwork.h"
#include "tools/skingen/ManoeuvreMaskArtwork.h"
#include "tools/skingen/MapArtwork.h"
#include "tools/skingen/SkinArtwork.h"
#include "tools/skingen/PoiIconArtwork.h"
#include "tools/skingen/TrafficIconArtwork.h"
#include "tools/skingen/GuidanceStatusArtwork.h"

namespace fs = std::filesystem;

namespace {

// The skin fonts and the splash title are rendered from these two files, so the machine that runs
// the generator needs them at exactly these paths.
constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The icons on the dark bar and on the white tiles.
constexpr ArtColour kIconOnBar{236, 241, 246};
// The same values as the accent colour in the button artwork, which is a separate constant there;
// a change of the accent has to be made in both places.
constexpr ArtColour kIconOnTile{22, 90, 178};
// The lit bars of the GPS signal and of the traffic receiver's reception.
constexpr ArtColour kSignalLit{40, 150, 60};
// TbtSignal.png and TbtReception.png come from the same drawing call with the same size and
// states, so these two colours are all that tells the strips apart.
constexpr ArtColour kReceptionLit{230, 130, 0};

// Returns false so that a caller can set the message and leave in one return statement. A null
// error is allowed and drops the message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// A file that could not be opened leaves the stream in its failed state, so the one test at the
// end covers opening, writing and flushing.
bool WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The explicit flush pushes the buffered bytes out while the result can still be returned; left
  // to the destructor, a full disk would go unnoticed.
  return static_cast<bool>(out.flush());
}

// Copies every skin file, text, road icon file, traffic event type file and POI category file of
// the source tree (not its README), and the program's factory settings, to the same place below
// the output folder.
bool CopySources(const fs::path& source, const fs::path& output, std::string* error) {
  // Shared by the walk and the copying: a failed increment sets it and ends the loop, and the
  // check after the loop then tells an unreadable tree from a finished walk.
  std::error_code failed;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(source, failed), end; !failed && it != end; it.increment(failed)) {
    if (!it->is_regular_file()) continue;
    const std::string extension = it->path().extension().string();
    // Within the loop body this flag hides the folder parameter of the same name. The comparison
    // is exact, so an extension in capitals such as .TXT is left out.
    const bool source = extension == ".skn" || extension == ".txt" || extension == ".ri" || extension == ".te" ||
                        extension == ".pc" || extension == ".reg";
    if (source) files.push_back(it->path());
  }
  if (failed) return Fail(error, "cannot read the skin sources in " + source.string());
  // An empty result counts as an error, so a wrong source folder does not pass as a skin without
  // texts.
  if (files.empty()) return Fail(error, "no skin files in " + source.string());
  // Directory order is unspecified; sorting makes the copy order, and so the first file reported
  // on failure, the same for the same tree.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    // The path relative to the source root is kept: a/b.skn below the source becomes a/b.skn below
    // the output.
    const fs::path target = output / fs::relative(file, source);
    fs::create_directories(target.parent_path(), failed);
    if (failed || !fs::copy_file(file, target, fs::copy_options::overwrite_existing, failed) || failed) {
      return Fail(error, "cannot copy " + file.string());
    }
  }
  return true;
}

// "VMSans16.bf" for the first code page (the one the skin names), "VMSans16_1253.bf" for another:
// the skin toolkit takes that one while 1253 is active.
std::string FontFileName(const char* name, unsigned codePage) {
  // The name must contain ".bf", because insert throws when rfind finds nothing. VMRoadBold11o.bf
  // with page 1250 becomes VMRoadBold11o_1250.bf.
  std::string file(name);
  if (codePage == SkinFontCodePages().front()) return file;
  return file.insert(file.rfind(".bf"), "_" + std::to_string(codePage));
}

// Renders each font once per code page. With nine fonts, two of them with an outline file, and
// five pages this makes 45 main files and 10 outline files.
bool WriteFonts(const fs::path& output, std::string* error) {
  for (const SkinFontSpec& spec : DefaultSkinFonts()) {
    for (unsigned codePage : SkinFontCodePages()) {
      BitmapFontOptions options;
      options.fontPath = spec.face;
      options.cellHeight = spec.cellHeight;
      options.codePage = codePage;
      if (spec.anyAngle) {
        // Road names lie at their road's angle brought into -90 to 90 degrees; the nearest strip
        // draws them, so every 10 degrees keeps each road within 5 of one. 0 is among them, which
        // rotated drawing needs.
        options.angles.clear();
        // Both ends are included, which gives 19 strips. The clear above drops any angles the
        // options start with, so the list holds just these.
        for (int angle = -90; angle <= 90; angle += 10) options.angles.push_back(angle);
      }
      BitmapFontFiles files;
      std::string message;
      const std::string file = FontFileName(spec.file, codePage);
      if (!GenerateBitmapFont(options, &files, &message)) return Fail(error, file + ": " + message);
      // The outline bytes are written only for a font that names an outline file. The message
      // below names the main file in either case.
      if (!WriteBytes(output / file, files.main) ||
          (spec.outlineFile != nullptr && !WriteBytes(output / FontFileName(spec.outlineFile, codePage), files.outline))) {
        return Fail(error, "cannot write " + file);
      }
    }
  }
  return true;
}

// Alpha is true only for the two icon strips, which DrawIconStrip makes as 32-bit surfaces with a
// transparent ground. The null test turns a failed drawing into a message, so callers can pass the
// drawing's result straight in.
bool WritePng(Surface* surface, const fs::path& path, bool alpha, std::string* error) {
  if (surface == nullptr) return Fail(error, "cannot draw " + path.filename().string());
  const bool written = alpha ? ce::WriteBitmapPngWithAlpha(surface->GetBitmapHandle(), path.string())
                             : ce::WriteBitmapPng(surface->GetBitmapHandle(), path.string());
  return written || Fail(error, "cannot write " + path.string());
}

// Like WritePng, but stores the surface as a grey PNG, since a mask carries coverage and no
// colour.
bool WriteMask(Surface* surface, const fs::path& path, std::string* error) {
  if (surface == nullptr) return Fail(error, "cannot draw " + path.filename().string());
  return ce::WriteBitmapPngGrey(surface->GetBitmapHandle(), path.string()) || Fail(error, "cannot write " + path.string());
}

// The masks of the bitmap manoeuvre icon and the lane display. Their separators are a sixth of
// an arrow wide, the more-lanes sign two thirds.
bool WriteMasks(const SkinScreenSize& size, const fs::path& folder, std::string* error) {
  // Pairs each strip with its file name; a further leg strip needs only a row here.
  const struct {
    LegStrip strip;
    const char* file;
  } strips[] = {
      {LegStrip::kJunctionArrows, "ManJunction.png"},
      {LegStrip::kJunctionRoads, "ManJunctionLegs.png"},
      {LegStrip::kRoundaboutCounterClockwise, "ManRoundRight.png"},
      {LegStrip::kRoundaboutClockwise, "ManRoundLeft.png"},
      {LegStrip::kRoundaboutRoads, "ManRoundLegs.png"},
      {LegStrip::kHoming, "ManHoming.png"},
  };
  for (const auto& [strip, file] : strips) {
    if (!WriteMask(DrawLegStrip(strip, size.manoeuvreIcon).get(), folder / file, error)) return false;
  }
  // Integer division rounds the lane parts down: a lane width of 24 gives separators of 4 and a
  // sign of 16. Multiplying by 2 before dividing by 3 matters, as 2 / 3 alone would be 0.
  return WriteMask(DrawIconPictures(size.manoeuvreIcon).get(), folder / "ManPictures.png", error) &&
         WriteMask(DrawLaneArrowStrip(LaneArrow::kInline, size.laneWidth, size.laneHeight).get(),
                   folder / "LaneInline.png", error) &&
         WriteMask(DrawLaneArrowStrip(LaneArrow::kOutline, size.laneWidth, size.laneHeight).get(),
                   folder / "LaneOutline.png", error) &&
         WriteMask(DrawLaneParts(size.laneWidth / 6, size.laneWidth * 2 / 3, size.laneHeight).get(),
                   folder / "LaneParts.png", error);
}

// The map menu's button looks, the vehicles on the map, the north arrow and the compass rose; the
// pictures' sizes follow the icons'.
bool WriteMapPictures(const SkinScreenSize& size, const fs::path& folder, std::string* error) {
  // The cast needs the VehicleArt values to run from 0 without gaps. Each vehicle gives two files,
  // a flat one and a larger 3D one.
  for (int i = 0; i < kVehicleArts; ++i) {
    const auto vehicle = static_cast<VehicleArt>(i);
    if (!WritePng(DrawVehicleStrip(vehicle, false, MapVehicleSize(size)).get(), folder / VehicleStripFile(vehicle, false),
                  false, error) ||
        !WritePng(DrawVehicleStrip(vehicle, true, MapVehicle3DSize(size)).get(), folder / VehicleStripFile(vehicle, true),
                  false, error)) {
      return false;
    }
  }
  // The button width comes from MapMenuButtonWidth and not from size.menuButtonWidth, because four
  // of these share the screen's width. The two item pictures at the end take no size, so each
  // screen folder gets the same drawing.
  return WritePng(DrawButtonLooks(ButtonLook::kMenuStrip, MapMenuButtonWidth(size), size.menuButtonHeight).get(),
                  folder / "MapMenuButton.png", false, error) &&
         WritePng(DrawNorthArrowStrip(MapNorthArrowSize(size)).get(), folder / kNorthArrowFile, false, error) &&
         WritePng(DrawCompassStrip(MapCompassSize(size)).get(), folder / kCompassFile, false, error) &&
         WritePng(DrawSignalStrip(MapNorthArrowSize(size)).get(), folder / kSignalFile, false, error) &&
         WritePng(DrawBatteryStrip(MapNorthArrowSize(size)).get(), folder / kBatteryFile, false, error) &&
         WritePng(DrawModeIconStrip(MapNorthArrowSize(size)).get(), folder / kModeIconFile, false, error) &&
         WritePng(DrawRoadMarkStrip(MapRoadMarkSize(size)).get(), folder / kRoadMarkFile, false, error) &&
         WritePng(DrawTelephoneStrip(MapNorthArrowSize(size)).get(), folder / kTelephoneFile, false, error) &&
         WritePng(DrawGimmickStrip(MapNorthArrowSize(size)).get(), folder / kGimmickFile, false, error) &&
         WritePng(DrawSky(size.width, MapSkyHeight(size), false).get(), folder / kDaySkyFile, false, error) &&
         WritePng(DrawSky(size.width, MapSkyHeight(size), true).get(), folder / kNightSkyFile, false, error) &&
         WritePng(DrawItemInfoIcon().get(), folder / kItemInfoFile, false, error) &&
         WritePng(DrawItemIconStrip().get(), folder / kItemStripFile, false, error);
}

// Makes the folder first, since the writers below, WriteMasks and WriteMapPictures included, do
// not create it. The title font arrives as the bytes of a font file and is only read.
bool WriteSizeBitmaps(const SkinScreenSize& size, const fs::path& folder, const std::vector<std::uint8_t>& titleFont,
                      std::string* error) {
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (failed) return Fail(error, "cannot make " + folder.string());
  // One && chain, so the first failure skips the rest and its message stays in *error. The drawn
  // surfaces are temporaries of this single expression and are released together when it ends, not
  // after each file.
  return WritePng(DrawButtonLooks(ButtonLook::kMainMenuBar, size.barButtonWidth, size.barButtonHeight).get(),
                  folder / "MMButton.png", false, error) &&
         WritePng(DrawButtonLooks(ButtonLook::kMenuStrip, size.menuButtonWidth, size.menuButtonHeight).get(),
                  folder / "MenuButton.png", false, error) &&
         WritePng(DrawButtonLooks(ButtonLook::kTile, size.tileWidth, size.tileHeight).get(), folder / "Tile.png", false,
                  error) &&
         WritePng(DrawButtonLooks(ButtonLook::kMenuStrip, size.keyWidth, size.keyHeight).get(), folder / "Key.png",
                  false, error) &&
         WritePng(DrawIconStrip(size.iconSize, kIconOnBar).get(), folder / "MMIcons.png", true, error) &&
         WritePng(DrawIconStrip(size.iconSize, kIconOnTile).get(), folder / "TileIcons.png", true, error) &&
         WritePng(DrawDestinationFlag(2 * size.iconSize).get(), folder / "destreached.png", false, error) &&
         WritePng(DrawSplash(size.width, size.height, titleFont.data(), static_cast<std::uint32_t>(titleFont.size())).get(),
                  folder / "SplashScreen.png", false, error) &&
         WritePng(DrawButtonLooks(ButtonLook::kMenuStrip, size.navButtonWidth, size.navButtonHeight).get(),
                  folder / "NavButton.png", false, error) &&
         WritePng(DrawDistanceBarStrip(size.distanceBarWidth, size.distanceBarHeight, kDistanceBarStates).get(),
                  folder / "TbtBar.png", false, error) &&
         WritePng(DrawSignalStrip(size.statusIcon, kSignalStates, kSignalLit).get(), folder / "TbtSignal.png", false,
                  error) &&
         WritePng(DrawProgressStrip(size.distanceBarWidth, size.distanceBarHeight, kCalcProgressStates).get(),
                  folder / "CalcProgress.png", false, error) &&
         WritePng(DrawSignalStrip(size.statusIcon, kSignalStates, kReceptionLit).get(), folder / "TbtReception.png",
                  false, error) &&
         WritePng(DrawBatteryStrip(size.batteryWidth, size.batteryHeight, kBatteryStates).get(),
                  folder / "TbtBattery.png", false, error) &&
         WritePng(DrawDirectionStrip(size.statusIcon).get(), folder / "TbtDirection.png", false, error) &&
         WriteMasks(size, folder, error) && WriteMapPictures(size, folder, error) &&
         WritePng(DrawTrafficListStrip().get(), folder / TrafficListIconFile(), false, error) &&
         WritePng(DrawTrafficFlagStrip().get(), folder / TrafficFlagFile(), false, error);
}

// The shield strips the road icon file names, shared by every screen size.
bool WriteRoadShields(const fs::path& folder, std::string* error) {
  // The same pattern as the other shared icon folders: create_directories reports no error for a
  // folder that is already there, so a second run into the same output works.
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (failed) return Fail(error, "cannot make " + folder.string());
  for (const RoadShieldCountry& country : DefaultRoadShields()) {
    if (!WritePng(DrawRoadShieldStrip(country).get(), folder / RoadShieldFile(country.country), false, error)) {
      return false;
    }
  }
  return true;
}

// The traffic event icons the event type file names, shared by every screen size.
bool WriteTrafficIcons(const fs::path& folder, std::string* error) {
  // The file name comes from TrafficIconFile, so the drawing code and not this function decides
  // it.
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (failed) return Fail(error, "cannot make " + folder.string());
  return WritePng(DrawTrafficIconStrip().get(), folder / TrafficIconFile(), false, error);
}

// One strip serves the whole skin, as it is written once and outside the folders of the screen
// sizes.
bool WritePoiIcons(const fs::path& folder, std::string* error) {
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (failed) return Fail(error, "cannot make " + folder.string());
  return WritePng(DrawPoiIconStrip().get(), folder / PoiIconFile(), false, error);
}

}  // namespace

// Each row fills SkinScreenSize by position with 21 integers, so the values must follow the order
// of its fields; two swapped values still compile. A new row gets its own folder from
// GenerateDefaultSkin.
const std::vector<SkinScreenSize>& DefaultSkinSizes() {
  static const std::vector<SkinScreenSize> sizes = {
      {480, 272, 80, 56, 116, 44, 228, 68, 28, 48, 36, 64, 24, 32, 76, 168, 12, 20, 32, 16, 44},
      {320, 240, 52, 48, 76, 44, 150, 56, 24, 32, 32, 64, 24, 32, 50, 72, 10, 18, 28, 14, 44},
      {240, 320, 40, 56, 116, 44, 111, 90, 28, 24, 40, 48, 18, 24, 77, 112, 10, 18, 28, 14, 21},
  };
  return sizes;
}

int MapVehicleSize(const SkinScreenSize& size) { return size.iconSize; }
// The half is rounded down: an icon of 28 gives 42, one of 25 gives 37.
int MapVehicle3DSize(const SkinScreenSize& size) { return size.iconSize + size.iconSize / 2; }
int MapNorthArrowSize(const SkinScreenSize& size) { return size.iconSize; }
int MapCompassSize(const SkinScreenSize& size) { return 2 * size.iconSize; }
// A little lower than the road text beside it (24 or 22 pixels high).
int MapRoadMarkSize(const SkinScreenSize& size) { return size.iconSize - 6; }
// The map fills the main area, between the menu area (a menu button and 4 pixels) and the main-menu
// bar; its sky covers the top 12/40 of it, as the renderer's own sky bands do.
int MapSkyHeight(const SkinScreenSize& size) {
  // Multiplying before dividing keeps the fraction, since 12 / 40 alone is 0 in integers. A screen
  // 272 high with a bar of 56 and menu buttons of 44 leaves 168, and 168 * 12 / 40 gives 50.
  return (size.height - size.barButtonHeight - (size.menuButtonHeight + 4)) * 12 / 40;
}
// Four buttons side by side with gaps of 2.
int MapMenuButtonWidth(const SkinScreenSize& size) { return (size.width - 8) / 4; }

// A width of 480 and a height of 272 give "Skin480x272". Two sizes with equal width and height
// would share a folder and overwrite each other's files.
std::string SkinSizeFolder(const SkinScreenSize& size) {
  return "Skin" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The second entry of a row is the outline file, or null for a font without one. The last turns on
// the strips for rotated text, which only the road name font uses.
const std::vector<SkinFontSpec>& DefaultSkinFonts() {
  static const std::vector<SkinFontSpec> fonts = {
      {"VMSans16.bf", nullptr, kSans, 16, false},
      {"VMSansBold16.bf", nullptr, kSansBold, 16, false},
      {"VMSansBold22.bf", nullptr, kSansBold, 22, false},
      {"VMSans13.bf", nullptr, kSans, 13, false},
      {"VMSansBold13.bf", nullptr, kSansBold, 13, false},
      {"VMMapSans12.bf", "VMMapSans12o.bf", kSans, 12, false},
      {"VMMapSans11.bf", nullptr, kSans, 11, false},
      {"VMMapSansBold11.bf", nullptr, kSansBold, 11, false},
      {"VMRoadBold11.bf", "VMRoadBold11o.bf", kSansBold, 11, true},
  };
  return fonts;
}

// The first page is special: FontFileName leaves its files without a suffix. Moving another page
// to the front would rename the files, while the order of the rest has no effect on names.
const std::vector<unsigned>& SkinFontCodePages() {
  // The pages of the device's languages (Central European, Cyrillic, Greek, Turkish).
  static const std::vector<unsigned> pages = {1252, 1250, 1251, 1253, 1254};
  return pages;
}

// Gives code outside this file the mask step alone. The folder must already exist, because
// WriteMasks does not make it.
bool WriteManoeuvreMasks(const SkinScreenSize& size, const std::string& folder, std::string* error) {
  return WriteMasks(size, fs::path(folder), error);
}

bool GenerateDefaultSkin(const std::string& sourceFolder, const std::string& outputFolder, std::string* error) {
  const fs::path output(outputFolder);
  std::error_code failed;
  fs::create_directories(output, failed);
  if (failed) return Fail(error, "cannot make " + outputFolder);
  // The output root has to exist by now, because WriteFonts writes straight into it without making
  // folders.
  if (!CopySources(sourceFolder, output, error) || !WriteFonts(output, error) ||
      !WriteRoadShields(output / "roadicon", error) || !WriteTrafficIcons(output / "tti", error) ||
      !WritePoiIcons(output / "poi", error)) {
    return false;
  }
  // The splash title's font is made here and not shipped.
  BitmapFontOptions title;
  // Only face and height are set; code page and angles keep the defaults of BitmapFontOptions.
  title.fontPath = kSansBold;
  title.cellHeight = 36;
  BitmapFontFiles titleFont;
  std::string message;
  if (!GenerateBitmapFont(title, &titleFont, &message)) return Fail(error, "splash title font: " + message);
  // The title font is rendered once and its main file's bytes are reused for each size; DrawSplash
  // gets a bare pointer to them, so titleFont must outlive this loop.
  for (const SkinScreenSize& size : DefaultSkinSizes()) {
    if (!WriteSizeBitmaps(size, output / SkinSizeFolder(size), titleFont.main, error)) return false;
  }
  return true;
}
