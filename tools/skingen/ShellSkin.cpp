/*
 * Produces the shell skin's files: it copies the shared definitions, then for each screen size
 * copies the layout files and writes the pictures, and finally copies the language texts. Button
 * looks and the icon strip come from shared drawing functions, while the level and battery strips
 * are drawn here, through one helper that stacks their states on a single board. A table of sizes
 * drives both the folder names and the picture dimensions. Each step reports success, and the
 * first failure ends the run, leaving the files written so far in place.
 */
#include "tools/skingen/ShellSkin.h"

#include <filesystem>

#include "graphics/surface/Surface.h"
#include "platform/Png.h"
#include "tools/skingen/ArtBoard.h"
#include "tools/skingen/SkinFiles.h"

namespace fs = std::filesystem;

namespace {

// The default skin's page, ink, accent and rule colours.
constexpr ArtColour kPage{242, 244, 247};
constexpr ArtColour kInk{26, 31, 36};
constexpr ArtColour kAccent{31, 111, 209};
// Marks the level bars above the current state.
constexpr ArtColour kRule{184, 194, 204};
constexpr ArtColour kGreen{46, 150, 70};
constexpr ArtColour kRed{204, 40, 40};
constexpr ArtColour kWhite{255, 255, 255};

// A strip of kShellIconStates tiles of width x height, top to bottom, drawn on the page's colour.
template <class DrawTile>
SurfacePtr DrawStateStrip(int width, int height, DrawTile draw) {
  // All states share one surface: a level icon 40 high gives a strip 320 high, with state 0 at the
  // top.
  const int total = kShellIconStates * height;
  SurfacePtr image(CreateDibSurface(width, total, PixelFormats::kRgb24));
  if (image == nullptr || image->GetBits() == nullptr) return nullptr;
  Board board(width, total);
  if (!board.Ready()) return nullptr;
  // The tiles paint just their own shapes, so the page colour has to lie beneath them first.
  board.Fill(kPage);
  // The callback gets the top of its tile and must add it to its own y values; tiles share the
  // board's coordinates, and nothing here confines one to its height.
  for (int state = 0; state < kShellIconStates; ++state) draw(board, state, state * height);
  // Brings the finished drawing into the surface; until this call the image holds none of it.
  board.ReduceInto(image.get(), 0);
  return image;
}

// Level state s: s + 1 of eight rising bars in the accent colour, the rest in the rule's grey.
SurfacePtr DrawLevelStrip(int width, int height) {
  // The captures by reference hold because DrawStateStrip runs the callback before it returns.
  return DrawStateStrip(width, height, [&](Board& board, int state, int top) {
    const double gap = width / 40.0;
    // Eight bars need nine gaps, counting both ends. At width 200 the gap is 5 and each bar (200 -
    // 45) / 8 = 19.375 wide.
    const double bar = (width - gap * (kShellIconStates + 1)) / kShellIconStates;
    for (int i = 0; i < kShellIconStates; ++i) {
      // Heights climb evenly from 0.2875 to 0.9 of the tile: at height 40, from 11.5 to 36.
      const double h = height * 0.2 + height * 0.7 * (i + 1) / kShellIconStates;
      const double x = gap + i * (bar + gap);
      // The bars stand on a common line at 0.95 of the height, so the tallest still leaves 0.05
      // free above it. State 0 lights one bar and state 7 all eight; no state is empty.
      board.RoundRect(x, top + height * 0.95 - h, bar, h, bar / 4, i <= state ? kAccent : kRule,
                      i <= state ? kAccent : kRule);
    }
  });
}

// Battery states: 0 to 3 a quarter to a full charge (the lowest red), 4 to 7 the same with the
// charging bolt, which the screens cycle through while the device is on external power.
SurfacePtr DrawBatteryStrip(int width, int height) {
  // Paints from back to front: dark body and terminal, white interior, charge, then the bolt. Each
  // layer covers part of the one before, so the order matters.
  return DrawStateStrip(width, height, [&](Board& board, int state, int top) {
    const double body = width * 0.86;
    const double y = top + height * 0.15;
    const double h = height * 0.7;
    // The frame scales with the tile but is kept at 2 or more, which takes effect below a height
    // of 32.
    const double line = std::max(2.0, height / 16.0);
    board.RoundRect(0.5, y, body, h, line * 1.5, kInk, kInk);
    // The terminal fills what the body leaves, ending half a pixel before the right side.
    board.Rect(body + 0.5, y + h * 0.3, width - body - 1.0, h * 0.4, kInk);
    // Inset by one line on each side, so that the dark shape beneath remains as a frame.
    board.RoundRect(0.5 + line, y + line, body - 2 * line, h - 2 * line, line, kWhite, kWhite);
    // States 4 to 7 repeat the charges of 0 to 3: state 5 gives 5 % 4 + 1 = 2 quarters.
    const int quarters = state % 4 + 1;
    // Frame and white margin take one line each at both ends. At 96 x 48 the line is 3 and the
    // body 82.56, leaving 70.56, of which state 5 fills 35.28.
    const double inner = body - 4 * line;
    board.Rect(0.5 + 2 * line, y + 2 * line, inner * quarters / 4, h - 4 * line, quarters == 1 ? kRed : kGreen);
    if (state >= 4) {
      // Centred on the body, not the tile, because the terminal takes up the right end. The bolt
      // reaches s above and below the centre, 0.84 of the body's height in all.
      const double cx = 0.5 + body / 2, cy = y + h / 2, s = h * 0.42;
      // The last three points mirror the first three through the centre, so a change to one needs
      // the opposite change to its partner.
      board.Polygon({{static_cast<float>(cx + s * 0.2), static_cast<float>(cy - s)},
                     {static_cast<float>(cx - s * 0.55), static_cast<float>(cy + s * 0.15)},
                     {static_cast<float>(cx - s * 0.05), static_cast<float>(cy + s * 0.15)},
                     {static_cast<float>(cx - s * 0.2), static_cast<float>(cy + s)},
                     {static_cast<float>(cx + s * 0.55), static_cast<float>(cy - s * 0.15)},
                     {static_cast<float>(cx + s * 0.05), static_cast<float>(cy - s * 0.15)}},
                    kInk);
    }
  });
}

// Used for the icon strip, whose alpha channel has to reach the file. A surface that could not be
// made arrives as null and is reported like a failed write; error may be null when no message is
// wanted.
bool WriteAlphaImage(Surface* surface, const fs::path& path, std::string* error) {
  if (surface != nullptr && ce::WriteBitmapPngWithAlpha(surface->GetBitmapHandle(), path.string())) return true;
  if (error) *error = "cannot write " + path.string();
  return false;
}

bool WriteSizeBitmaps(const ShellSkinSize& size, const fs::path& folder, std::string* error) {
  // The && chain stops at the first failure, so the message left in error belongs to that picture.
  // Each temporary surface lives until the whole expression ends, which keeps the raw pointers
  // from get() valid during the writes.
  return WriteSkinImage(DrawButtonLooks(ButtonLook::kTile, size.naviWidth, size.naviHeight).get(),
                        folder / "SHNavi.png", error) &&
         WriteSkinImage(DrawButtonLooks(ButtonLook::kTile, size.tileWidth, size.tileHeight).get(),
                        folder / "SHTile.png", error) &&
         WriteSkinImage(DrawButtonLooks(ButtonLook::kMenuStrip, size.buttonWidth, size.buttonHeight).get(),
                        folder / "SHButton.png", error) &&
         WriteSkinImage(DrawButtonLooks(ButtonLook::kMenuStrip, size.wideWidth, size.wideHeight).get(),
                        folder / "SHWide.png", error) &&
         WriteAlphaImage(DrawIconStrip(size.iconSize, kAccent).get(), folder / "SHIcons.png", error) &&
         WriteSkinImage(DrawLevelStrip(size.levelWidth, size.levelHeight).get(), folder / "SHLevel.png", error) &&
         WriteSkinImage(DrawBatteryStrip(size.batteryWidth, size.batteryHeight).get(), folder / "SHBattery.png",
                        error);
}

}  // namespace

const std::vector<ShellSkinSize>& ShellSkinSizes() {
  // Values are matched to the fields of ShellSkinSize by position, and as all are int, a swapped
  // pair still compiles. The first row reads: screen 480 x 272, navigation button 150 x 220, tile
  // 98 x 68, and so on to icon size 48. A new row also needs its own source folder with both
  // layout files.
  static const std::vector<ShellSkinSize> kSizes = {
      {480, 272, 150, 220, 98, 68, 110, 44, 220, 52, 200, 40, 96, 48, 48},
      {320, 240, 312, 40, 100, 50, 102, 40, 148, 52, 150, 30, 96, 48, 32},
      {240, 320, 232, 48, 114, 42, 112, 42, 228, 44, 150, 30, 96, 48, 32},
  };
  return kSizes;
}

bool GenerateShellSkin(const std::string& sourceFolder, const std::string& outputFolder, bool allLanguages,
                       std::string* error) {
  const fs::path source(sourceFolder);
  const fs::path output(outputFolder);
  for (const char* file : {"SHCommon.skn", "SHForms.skn"}) {
    if (!CopySkinFile(source / file, output / file, error)) return false;
  }
  for (const ShellSkinSize& size : ShellSkinSizes()) {
    // A relative name such as Skin480x272, joined to the source for reading and to the output for
    // writing, so both trees must use the same naming.
    const fs::path folder = "Skin" + std::to_string(size.width) + "x" + std::to_string(size.height);
    if (!CopySkinFile(source / folder / "Settings.skn", output / folder / "Settings.skn", error) ||
        !CopySkinFile(source / folder / "SHLayout.skn", output / folder / "SHLayout.skn", error) ||
        !WriteSizeBitmaps(size, output / folder, error)) {
      return false;
    }
  }
  // With allLanguages false, the output's language folders decide what is copied, so they must
  // exist before this runs.
  return CopyLanguageTexts(source, output, "SHTexts.skn", allLanguages, error);
}
