/*
 * Builds the picture and text set of a small slide viewer for a table of screen sizes. For each
 * size it copies two layout files and writes PNGs: two button strips cut from the default skin's
 * artwork and one picture per slide. A slide is described once in a fixed unit frame, scaled to
 * the size's picture box, drawn enlarged on a Board and averaged down. Skin files shared by the
 * sizes are copied before the loop and the language texts after it, and the first step that fails
 * ends the run.
 */
#include "tools/skingen/IntroViewerSkin.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "graphics/surface/Surface.h"
#include "tools/skingen/ArtBoard.h"
#include "tools/skingen/SkinFiles.h"
#include "tools/skingen/SkinArtwork.h"

namespace fs = std::filesystem;

namespace {

// Slides count from 1, and DrawSlide has cases 1 to 6 with the last slide in its default branch. A
// higher count without a new case would write the start screen picture again.
constexpr int kSlides = 7;
constexpr int kLookStates = 3;  // enabled, pushed, focussed: the rows the viewer's buttons use

// Shared with the default skin: the accent blue, the bar's dark blue, the page and the ink.
constexpr ArtColour kAccent{31, 111, 209};
constexpr ArtColour kDark{27, 43, 58};
constexpr ArtColour kWhite{255, 255, 255};
constexpr ArtColour kSky{214, 230, 247};
constexpr ArtColour kGreen{198, 226, 180};
constexpr ArtColour kRoad{250, 250, 250};
constexpr ArtColour kRoadEdge{170, 178, 188};
constexpr ArtColour kRed{204, 40, 40};
constexpr ArtColour kOrange{240, 150, 30};

// The first three rows of a look image of the default skin's light buttons.
SurfacePtr DrawLooks(int width, int height) {
  // The source strip must be 24-bit and at least kLookStates tiles high, because the copy below
  // takes three bytes per pixel and does not check the height.
  SurfacePtr all = DrawButtonLooks(ButtonLook::kMenuStrip, width, height);
  if (all == nullptr) return nullptr;
  SurfacePtr rows(CreateDibSurface(width, kLookStates * height, PixelFormats::kRgb24));
  if (rows == nullptr || rows->GetBits() == nullptr) return nullptr;
  const int stride = all->GetStride();
  for (int y = 0; y < kLookStates * height; ++y) {
    // Each line is copied on its own, since either surface may pad its lines to a stride longer
    // than width * 3. At a width of 116, 348 bytes are copied per line.
    std::copy_n(static_cast<const std::uint8_t*>(all->GetBits()) + y * stride, width * 3,
                static_cast<std::uint8_t*>(rows->GetBits()) + y * rows->GetStride());
  }
  return rows;
}

// The shapes of one page's picture in a frame of 120 x 90 units, scaled to the picture box.
class Picture {
 public:
  // Only a reference to the board is kept, so the board must outlive the Picture. A 200 x 150 box
  // gives a factor of 1.667 both ways, so unit 60 across lands on pixel 100.
  Picture(Board& board, int width, int height) : board_(board), sx_(width / 120.0), sy_(height / 90.0) {}
  void Rect(double x, double y, double w, double h, ArtColour c) { board_.Rect(x * sx_, y * sy_, w * sx_, h * sy_, c); }
  void Round(double x, double y, double w, double h, double r, ArtColour top, ArtColour bottom) {
    // The radius takes the smaller of the two factors, so corners stay circular when the box is
    // not 4:3.
    board_.RoundRect(x * sx_, y * sy_, w * sx_, h * sy_, r * std::min(sx_, sy_), top, bottom);
  }
  void Poly(std::initializer_list<std::pair<double, double>> points, ArtColour c) {
    std::vector<FloatPoint> scaled;
    for (const auto& [x, y] : points) scaled.push_back({static_cast<float>(x * sx_), static_cast<float>(y * sy_)});
    board_.Polygon(scaled, c);
  }
  void Circle(double x, double y, double r, ArtColour c) { board_.Circle(x * sx_, y * sy_, r * std::min(sx_, sy_), c); }
  // The navigator's arrow, pointing up, centred at x, y, s units high.
  void Arrow(double x, double y, double s, ArtColour c) {
    // The third point is the notch in the tail. Around (60, 45) with s = 50 the points are (60,
    // 20), (79, 70), (60, 60) and (41, 70).
    Poly({{x, y - s / 2}, {x + s * 0.38, y + s / 2}, {x, y + s * 0.3}, {x - s * 0.38, y + s / 2}}, c);
  }

 private:
  Board& board_;
  double sx_;
  double sy_;
};

// Paints one slide from back to front: later shapes cover earlier ones, so the order of the calls
// is part of the picture. The background has rounded corners, outside which the colour already on
// the board stays visible.
void DrawSlide(int slide, Picture& p) {
  switch (slide) {
    case 1:  // welcome: the arrow on the splash's blue
      p.Round(0, 0, 120, 90, 8, {22, 90, 178}, {20, 34, 48});
      p.Arrow(60, 45, 50, kWhite);
      return;
    case 2:  // an address: a keyboard of rounded keys under an input line
      p.Round(0, 0, 120, 90, 8, kSky, kSky);
      p.Round(10, 8, 100, 16, 3, kWhite, kWhite);
      p.Rect(14, 12, 2, 8, kDark);
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 6; ++column) {
          p.Round(8 + column * 17.5, 32 + row * 18, 15, 15, 3, column == 2 && row == 1 ? kAccent : kWhite,
                  column == 2 && row == 1 ? kAccent : kWhite);
        }
      }
      return;
    case 3:  // guidance: a road turning right and the turn arrow
      p.Round(0, 0, 120, 90, 8, kGreen, kGreen);
      // Both edge strips go down before both road strips. Drawn road by road, the second edge
      // would leave a grey line across the bend.
      p.Rect(44, 40, 22, 50, kRoadEdge);
      p.Rect(44, 30, 76, 22, kRoadEdge);
      p.Rect(47, 40, 16, 50, kRoad);
      p.Rect(47, 33, 73, 16, kRoad);
      p.Poly({{52, 88}, {58, 88}, {58, 44}, {88, 44}, {88, 50}, {100, 41}, {88, 32}, {88, 38}, {52, 38}}, kAccent);
      return;
    case 4:  // the map: blocks between roads, zoom buttons
      p.Round(0, 0, 120, 90, 8, {236, 232, 222}, {236, 232, 222});
      p.Rect(0, 38, 120, 8, kRoad);
      p.Rect(50, 0, 8, 90, kRoad);
      p.Poly({{0, 80}, {90, 0}, {100, 0}, {10, 90}, {0, 90}}, {255, 214, 120});
      p.Rect(70, 55, 30, 25, kGreen);
      p.Round(96, 6, 18, 18, 4, kWhite, kWhite);
      p.Rect(100, 14, 10, 2, kDark);
      p.Rect(104, 10, 2, 10, kDark);
      p.Round(96, 28, 18, 18, 4, kWhite, kWhite);
      p.Rect(100, 36, 10, 2, kDark);
      p.Arrow(30, 62, 16, kAccent);
      return;
    case 5:  // traffic: a warning triangle over a road
      p.Round(0, 0, 120, 90, 8, kGreen, kGreen);
      p.Rect(0, 62, 120, 16, kRoad);
      p.Poly({{60, 8}, {92, 60}, {28, 60}}, kRed);
      // The smaller white triangle leaves the red one showing as a border.
      p.Poly({{60, 20}, {82, 55}, {38, 55}}, kWhite);
      p.Rect(58, 30, 4, 14, kDark);
      p.Rect(58, 47, 4, 4, kDark);
      p.Rect(16, 66, 14, 8, kOrange);
      p.Rect(36, 66, 14, 8, kOrange);
      return;
    case 6: {  // settings: a gear wheel
      p.Round(0, 0, 120, 90, 8, kSky, kSky);
      constexpr int kTeeth = 8;
      for (int i = 0; i < kTeeth; ++i) {
        const double a = i * 2 * std::numbers::pi / kTeeth;
        const double c = std::cos(a), s = std::sin(a);
        const double w = 6;
        // A tooth runs along the direction (c, s) from radius 20 to 34 and reaches 6 units to each
        // side along (-s, c). For i = 0 its corners are (80, 51), (94, 51), (94, 39) and (80, 39).
        p.Poly({{60 + c * 20 - s * w, 45 + s * 20 + c * w}, {60 + c * 34 - s * w, 45 + s * 34 + c * w},
                {60 + c * 34 + s * w, 45 + s * 34 - c * w}, {60 + c * 20 + s * w, 45 + s * 20 - c * w}},
               kDark);
      }
      // The disc of radius 26 hides the inner ends of the teeth, leaving 8 units of each outside,
      // and the sky-coloured circle then cuts the hole.
      p.Circle(60, 45, 26, kDark);
      p.Circle(60, 45, 10, kSky);
      return;
    }
    default:  // the start screen: a device with four tiles
      p.Round(0, 0, 120, 90, 8, kSky, kSky);
      p.Round(18, 8, 84, 74, 6, kDark, kDark);
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
          const ArtColour tile = row == 0 && column == 0 ? kAccent : kWhite;
          // Tiles are 34 x 29 at a pitch of 36 x 31, which leaves gaps of 2 units and a margin of
          // 7 inside the device.
          p.Round(25 + column * 36, 15 + row * 31, 34, 29, 4, tile, tile);
        }
      }
      return;
  }
}

SurfacePtr DrawSlidePicture(int slide, int width, int height) {
  SurfacePtr image(CreateDibSurface(width, height, PixelFormats::kRgb24));
  if (image == nullptr || image->GetBits() == nullptr) return nullptr;
  Board board(width, height);
  if (!board.Ready()) return nullptr;
  board.Fill({242, 244, 247});  // the page's colour behind the rounded corners
  Picture picture(board, width, height);
  DrawSlide(slide, picture);
  board.ReduceInto(image.get(), 0);
  return image;
}

bool WriteSizeBitmaps(const IntroViewerSize& size, const fs::path& folder, std::string* error) {
  // The temporary surface lives until the end of the full expression, so the raw pointer stays
  // valid during the write.
  if (!WriteSkinImage(DrawLooks(size.navWidth, size.navHeight).get(), folder / "IVNav.png", error) ||
      !WriteSkinImage(DrawLooks(size.topicWidth, size.topicHeight).get(), folder / "IVTopic.png", error)) {
    return false;
  }
  for (int slide = 1; slide <= kSlides; ++slide) {
    const fs::path file = folder / ("IVSlide" + std::to_string(slide) + ".png");
    if (!WriteSkinImage(DrawSlidePicture(slide, size.pictureWidth, size.pictureHeight).get(), file, error)) return false;
  }
  return true;
}

}  // namespace

const IntroViewerSize* IntroViewerSizes(int& count) {
  static const IntroViewerSize kSizes[] = {
      {480, 272, 116, 44, 228, 40, 200, 150},
      {320, 240, 76, 44, 150, 34, 140, 105},
      {240, 320, 58, 44, 228, 28, 120, 90},
  };
  // The count follows the table, so a new row is picked up by the generator's loop without another
  // change here.
  count = static_cast<int>(std::size(kSizes));
  return kSizes;
}

// Files written before a failure stay in the output folder; nothing is rolled back.
bool GenerateIntroViewerSkin(const std::string& sourceFolder, const std::string& outputFolder, bool allLanguages,
                             std::string* error) {
  const fs::path source(sourceFolder);
  const fs::path output(outputFolder);
  for (const char* file : {"IVCommon.skn", "IVForms.skn"}) {
    if (!CopySkinFile(source / file, output / file, error)) return false;
  }
  int count = 0;
  const IntroViewerSize* sizes = IntroViewerSizes(count);
  for (int i = 0; i < count; ++i) {
    // The same folder name is used below source and output, so each size in the table needs its
    // own source folder holding both layout files.
    const std::string folder = "Skin" + std::to_string(sizes[i].width) + "x" + std::to_string(sizes[i].height);
    if (!CopySkinFile(source / folder / "IntroViewer.skn", output / folder / "IntroViewer.skn", error) ||
        !CopySkinFile(source / folder / "IVLayout.skn", output / folder / "IVLayout.skn", error) ||
        !WriteSizeBitmaps(sizes[i], output / folder, error)) {
      return false;
    }
  }
  return CopyLanguageTexts(source, output, "IVTexts.skn", allLanguages, error);
}
