#include "tools/skingen/SkinArtwork.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "graphics/font/GraphicsLib_BitmapFont.h"
#include "graphics/font/GraphicsLib_BitmapFontFactory.h"
#include "graphics/font/GraphicsLib_GlyphSet.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/image/GraphicsLib_PNG_LoadStrategy.h"
#include "graphics/render/CombinedRenderers.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/surface/DibSurface.h"
#include "tools/skingen/ArtBoard.h"

void SurfaceDeleter::operator()(Surface* surface) const {
  if (surface != nullptr) surface->Release();
}

namespace {

// ---- Button looks.

struct Palette {
  ArtColour ground;       // what surrounds the button: the bar, strip or page
  ArtColour fillTop, fillBottom;
  ArtColour border;
  double borderWidth;
};

// The colours of one look in one state. The bar's looks are tiles on the dark bar; the strip's
// and the page's are white keys with a grey edge. Focus is a wide blue edge, selection a blue
// fill (bar) or a pale blue fill with a blue edge (light looks).
Palette PaletteOf(ButtonLook look, ButtonState state) {
  constexpr ArtColour kBar{27, 43, 58};
  constexpr ArtColour kStrip{221, 227, 234};
  constexpr ArtColour kPage{242, 244, 247};
  constexpr ArtColour kAccent{22, 90, 178};
  constexpr ArtColour kFocus{79, 160, 255};
  constexpr ArtColour kFocusOnLight{31, 111, 209};
  if (look == ButtonLook::kMainMenuBar) {
    switch (state) {
      case ButtonState::kEnabled: return {kBar, {44, 66, 88}, {35, 54, 73}, {54, 78, 102}, 1};
      case ButtonState::kPushed: return {kBar, {14, 24, 34}, {18, 30, 42}, {10, 18, 26}, 1};
      case ButtonState::kFocussed: return {kBar, {44, 66, 88}, {35, 54, 73}, kFocus, 2.5};
      case ButtonState::kDisabled: return {kBar, {33, 50, 66}, {31, 47, 62}, {33, 50, 66}, 1};
      case ButtonState::kSelected: return {kBar, {30, 108, 207}, {22, 90, 178}, {52, 130, 228}, 1};
    }
  }
  const ArtColour ground = look == ButtonLook::kMenuStrip ? kStrip : kPage;
  switch (state) {
    case ButtonState::kEnabled: return {ground, {255, 255, 255}, {241, 244, 248}, {160, 172, 186}, 1};
    case ButtonState::kPushed: return {ground, {196, 212, 232}, {210, 223, 240}, {112, 134, 160}, 1};
    case ButtonState::kFocussed: return {ground, {255, 255, 255}, {241, 244, 248}, kFocusOnLight, 3};
    case ButtonState::kDisabled: return {ground, {233, 236, 240}, {233, 236, 240}, {204, 210, 217}, 1};
    case ButtonState::kSelected: return {ground, {222, 234, 250}, {208, 224, 246}, kAccent, 2};
  }
  return {};
}

// ---- Icons, in a design box of 24 x 24 units scaled to the icon's size; drawn white on black,
// black cutting holes.

class IconPen {
 public:
  IconPen(Board& board, double size) : board_(board), unit_(size / 24.0) {}

  void Poly(std::initializer_list<std::pair<double, double>> points, bool ink = true) {
    std::vector<FloatPoint> scaled;
    for (const auto& [x, y] : points) scaled.push_back({static_cast<float>(x * unit_), static_cast<float>(y * unit_)});
    board_.Polygon(scaled, ink ? kInk : kHole);
  }
  void Circle(double cx, double cy, double r, bool ink = true) {
    board_.Circle(cx * unit_, cy * unit_, r * unit_, ink ? kInk : kHole);
  }
  void RoundRect(double x, double y, double w, double h, double r, bool ink = true) {
    const ArtColour c = ink ? kInk : kHole;
    board_.RoundRect(x * unit_, y * unit_, w * unit_, h * unit_, r * unit_, c, c);
  }
  // A straight stroke of the given width with square ends.
  void Stroke(double x1, double y1, double x2, double y2, double width, bool ink = true) {
    const double len = std::hypot(x2 - x1, y2 - y1);
    if (len <= 0) return;
    const double nx = -(y2 - y1) / len * width / 2;
    const double ny = (x2 - x1) / len * width / 2;
    Poly({{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}}, ink);
  }

 private:
  static constexpr ArtColour kInk{255, 255, 255};
  static constexpr ArtColour kHole{0, 0, 0};
  Board& board_;
  double unit_;
};

void DrawIcon(IconPen& pen, IconShape shape) {
  switch (shape) {
    case IconShape::kMenu:  // four squares
      pen.RoundRect(3, 3, 8, 8, 1.5);
      pen.RoundRect(13, 3, 8, 8, 1.5);
      pen.RoundRect(3, 13, 8, 8, 1.5);
      pen.RoundRect(13, 13, 8, 8, 1.5);
      break;
    case IconShape::kDestination:  // a map pin
      pen.Circle(12, 9.5, 7);
      pen.Poly({{6.2, 13.2}, {17.8, 13.2}, {12, 22.5}});
      pen.Circle(12, 9.5, 2.8, false);
      break;
    case IconShape::kNavigation:  // the arrow of the position on the map
      pen.Poly({{12, 1.5}, {21, 22}, {12, 17}, {3, 22}});
      break;
    case IconShape::kMap:  // a folded map of three panels
      pen.Poly({{2, 5}, {8.5, 2.5}, {15.5, 5}, {22, 2.5}, {22, 19}, {15.5, 21.5}, {8.5, 19}, {2, 21.5}});
      pen.Stroke(8.5, 3.5, 8.5, 18, 1.3, false);
      pen.Stroke(15.5, 6, 15.5, 20.5, 1.3, false);
      break;
    case IconShape::kSettings:  // a gear wheel
      for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        pen.Stroke(12 + 6 * std::cos(a), 12 + 6 * std::sin(a), 12 + 10.5 * std::cos(a), 12 + 10.5 * std::sin(a), 3.6);
      }
      pen.Circle(12, 12, 7.6);
      pen.Circle(12, 12, 3.2, false);
      break;
    case IconShape::kQuit:  // the power symbol: a ring open at the top and a bar in the gap
      pen.Circle(12, 13, 9.5);
      pen.Circle(12, 13, 6.8, false);
      pen.Poly({{12, 13}, {7.5, 0}, {16.5, 0}}, false);
      pen.RoundRect(10.6, 1.5, 2.8, 11, 1.4);
      break;
  }
}

// The fonts of the splash title live as long as this holder.
class TitleFont {
 public:
  TitleFont(const std::uint8_t* bytes, std::uint32_t size) : images_(CreateImageManager()) {
    if (images_ == nullptr || bytes == nullptr || size == 0) return;
    images_->GetLoader()->Register(new GraphicsLib_PNG_LoadStrategy);
    std::unique_ptr<GraphicsLib_GlyphSet> set;
    GraphicsLib_ImageRegion* region = nullptr;
    if (ReadGlyphBytes(images_, bytes, size, &set, &region)) {
      font_ = new GraphicsLib_BitmapFont(1, region, std::move(set), nullptr, nullptr);
    } else if (region != nullptr) {
      region->Release();
    }
  }
  ~TitleFont() {
    if (font_ != nullptr) font_->Release();
    if (images_ != nullptr) images_->Release();
  }
  TitleFont(const TitleFont&) = delete;
  TitleFont& operator=(const TitleFont&) = delete;
  GraphicsLib_Font* Get() const { return font_; }

 private:
  GraphicsLib_ImageManager* images_;
  GraphicsLib_Font* font_ = nullptr;
};

}  // namespace

SurfacePtr DrawButtonLooks(ButtonLook look, int width, int height) {
  SurfacePtr image(CreateDibSurface(width, height * kButtonStates, PixelFormats::kRgb24));
  if (image == nullptr || image->GetBits() == nullptr) return nullptr;
  // The bar's cells stand side by side: a gap of 2 on each side keeps them apart. The light
  // buttons fill their rectangle; the layout leaves the gaps.
  const double inset = look == ButtonLook::kMainMenuBar ? 2 : 0;
  const double radius = look == ButtonLook::kTile ? 8 : 6;
  for (int row = 0; row < kButtonStates; ++row) {
    const Palette p = PaletteOf(look, static_cast<ButtonState>(row));
    Board board(width, height);
    if (!board.Ready()) return nullptr;
    board.Fill(p.ground);
    const double x = inset, y = inset, w = width - 2 * inset, h = height - 2 * inset;
    board.RoundRect(x, y, w, h, radius, p.border, p.border);
    board.RoundRect(x + p.borderWidth, y + p.borderWidth, w - 2 * p.borderWidth, h - 2 * p.borderWidth,
                    std::max(0.0, radius - p.borderWidth), p.fillTop, p.fillBottom);
    board.ReduceInto(image.get(), row * height);
  }
  return image;
}

SurfacePtr DrawIconStrip(int size, ArtColour colour) {
  SurfacePtr image(CreateDibSurface(size, size * kIconShapes, PixelFormats::kRgb32));
  if (image == nullptr || image->GetBits() == nullptr) return nullptr;
  for (int row = 0; row < kIconShapes; ++row) {
    Board board(size, size);
    if (!board.Ready()) return nullptr;
    board.Fill({0, 0, 0});
    IconPen pen(board, size);
    DrawIcon(pen, static_cast<IconShape>(row));
    board.ReduceAlphaInto(image.get(), row * size, colour);
  }
  return image;
}

SurfacePtr DrawSplash(int width, int height, const std::uint8_t* titleFont, std::uint32_t titleFontSize) {
  SurfacePtr image(CreateDibSurface(width, height, PixelFormats::kRgb24));
  if (image == nullptr || image->GetBits() == nullptr) return nullptr;
  Board board(width, height);
  if (!board.Ready()) return nullptr;
  // A ground from the accent blue at the top to the bar's dark blue at the bottom.
  board.RoundRect(0, 0, width, height, 0, {22, 90, 178}, {20, 34, 48});
  // The navigation arrow above the middle, a third of the shorter side high.
  const double s = std::min(width, height) / 3.0;
  const double cx = width / 2.0;
  const double top = height / 2.0 - s * 0.9;
  auto at = [&](double ux, double uy) { return FloatPoint{static_cast<float>(cx + (ux - 12) * s / 24), static_cast<float>(top + uy * s / 24)}; };
  board.Polygon({at(12, 1.5), at(21, 22), at(12, 17), at(3, 22)}, {255, 255, 255});
  board.ReduceInto(image.get(), 0);

  TitleFont font(titleFont, titleFontSize);
  if (font.Get() != nullptr) {
    RendererPtr renderer(CreateCombinedRenderer(image.get()));
    if (renderer == nullptr) return nullptr;
    renderer->Begin();
    FontRef ref;
    ref.font = font.Get();
    renderer->SelectFont(&ref);
    renderer->pen.SetColor(Color4{255, 255, 255, 255});
    renderer->pen.style = Pen::kSolid;
    renderer->pen.width = 1;
    const int titleTop = static_cast<int>(top + s * 1.05);
    const GfxRect rect{0, titleTop, width, std::min(height, titleTop + static_cast<int>(s))};
    renderer->DrawText("Velomar", &rect, GraphicsLib_Font::kCentre | GraphicsLib_Font::kCentreVertically, 0);
  }
  return image;
}

SurfacePtr DrawDestinationFlag(int size) {
  SurfacePtr image(CreateDibSurface(size, size, PixelFormats::kRgb24));
  if (image == nullptr || image->GetBits() == nullptr) return nullptr;
  Board board(size, size);
  if (!board.Ready()) return nullptr;
  const ArtColour ground{90, 130, 255};
  const ArtColour dark{0, 0, 0};
  const ArtColour light{255, 255, 255};
  board.Fill(ground);
  const double unit = size / 16.0;
  // The pole, and a cloth of 4 x 3 squares hanging from its top.
  board.Rect(3 * unit, 2 * unit, unit, 12 * unit, dark);
  board.Rect(4 * unit, 2 * unit, 10 * unit, 7.5 * unit, dark);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      const ArtColour square = (row + column) % 2 == 0 ? light : dark;
      board.Rect((4.5 + 2.25 * column) * unit, (2.5 + 2.25 * row) * unit, 2.25 * unit, 2.25 * unit, square);
    }
  }
  board.ReduceInto(image.get(), 0);
  return image;
}
