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

void SurfaceDeleter::operator()(Surface* surface) const {
  if (surface != nullptr) surface->Release();
}

namespace {

// Shapes are drawn at this many times the final size, then each block of kScale x kScale pixels
// becomes one pixel of their average: sixteen coverage levels per edge pixel.
constexpr int kScale = 4;

struct RendererDeleter {
  void operator()(Renderer* renderer) const {
    if (renderer != nullptr) {
      renderer->End();
      renderer->Release();
    }
  }
};
using RendererPtr = std::unique_ptr<Renderer, RendererDeleter>;

ArtColour Mix(ArtColour a, ArtColour b, double t) {
  auto channel = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
  };
  return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
}

// A drawing board of the final size times kScale, 24-bit, with a direct-pixel renderer.
class Board {
 public:
  Board(int width, int height)
      : width_(width), height_(height), surface_(CreateDibSurface(width * kScale, height * kScale, PixelFormats::kRgb24)) {
    if (surface_ != nullptr && surface_->GetBits() != nullptr) renderer_.reset(CreateDirectRenderer(surface_.get()));
    if (renderer_ != nullptr) {
      renderer_->Begin();
      renderer_->pen.style = Pen::kNone;
      renderer_->pen.width = 0;
      renderer_->pen.dirty = true;
      renderer_->brush.style = Brush::kSolid;
      renderer_->brush.dirty = true;
    }
  }

  bool Ready() const { return renderer_ != nullptr; }

  void Fill(ArtColour colour) { Rect(0, 0, static_cast<double>(width_), static_cast<double>(height_), colour); }

  // Coordinates below are in final pixels (fractions allowed).
  void Rect(double x, double y, double w, double h, ArtColour colour) {
    Use(colour);
    renderer_->DrawRectangle(Px(x), Px(y), Px(x + w) - 1, Px(y + h) - 1);
  }

  void Polygon(const std::vector<FloatPoint>& points, ArtColour colour) {
    Use(colour);
    std::vector<FloatPoint> scaled;
    scaled.reserve(points.size());
    for (const FloatPoint& p : points) scaled.push_back({p.x * kScale, p.y * kScale});
    renderer_->DrawPolygonFloat(scaled.data(), static_cast<unsigned>(scaled.size()));
  }

  void Circle(double cx, double cy, double r, ArtColour colour) { Polygon(CirclePoints(cx, cy, r), colour); }

  // A rounded rectangle with a vertical gradient from top to bottom colour.
  void RoundRect(double x, double y, double w, double h, double r, ArtColour top, ArtColour bottom) {
    const int rows = Px(y + h) - Px(y);
    for (int row = 0; row < rows; ++row) {
      const double yy = y + (row + 0.5) / kScale;  // the row's centre in final pixels
      double inset = 0;
      const double fromTop = yy - y;
      const double fromBottom = y + h - yy;
      const double d = std::min(fromTop, fromBottom);
      if (d < r) inset = r - std::sqrt(std::max(0.0, r * r - (r - d) * (r - d)));
      const ArtColour colour = Mix(top, bottom, rows > 1 ? static_cast<double>(row) / (rows - 1) : 0.0);
      Use(colour);
      const int left = static_cast<int>(std::lround((x + inset) * kScale));
      const int right = static_cast<int>(std::lround((x + w - inset) * kScale)) - 1;
      if (right >= left) renderer_->DrawRectangle(left, Px(y) + row, right, Px(y) + row);
    }
  }

  // Averages each block of the board into the 24-bit surface (blue, green, red bytes), at row
  // offset top.
  void ReduceInto(Surface* target, int top) const {
    const std::uint8_t* bits = surface_->GetBits();
    const int stride = surface_->GetStride();
    std::uint8_t* out = target->GetBits();
    const int outStride = target->GetStride();
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = 0; dy < kScale; ++dy) {
            const std::uint8_t* row = bits + static_cast<size_t>(y * kScale + dy) * stride;
            for (int dx = 0; dx < kScale; ++dx) sum += row[(x * kScale + dx) * 3 + c];
          }
          out[static_cast<size_t>(top + y) * outStride + x * 3 + c] =
              static_cast<std::uint8_t>((sum + kScale * kScale / 2) / (kScale * kScale));
        }
      }
    }
  }

  // The average of the red channel of each block (the board drawn white on black) as the alpha of
  // a 32-bit surface whose colour is the given one, at row offset top.
  void ReduceAlphaInto(Surface* target, int top, ArtColour colour) const {
    const std::uint8_t* bits = surface_->GetBits();
    const int stride = surface_->GetStride();
    std::uint8_t* out = target->GetBits();
    const int outStride = target->GetStride();
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        int sum = 0;
        for (int dy = 0; dy < kScale; ++dy) {
          const std::uint8_t* row = bits + static_cast<size_t>(y * kScale + dy) * stride;
          for (int dx = 0; dx < kScale; ++dx) sum += row[(x * kScale + dx) * 3 + 2];
        }
        const int alpha = (sum + kScale * kScale / 2) / (kScale * kScale);
        std::uint8_t* pixel = out + static_cast<size_t>(top + y) * outStride + x * 4;
        // A fully transparent pixel keeps no colour, so that no tool shows a stray one.
        pixel[0] = alpha ? colour.blue : 0;
        pixel[1] = alpha ? colour.green : 0;
        pixel[2] = alpha ? colour.red : 0;
        pixel[3] = static_cast<std::uint8_t>(alpha);
      }
    }
  }

 private:
  static int Px(double v) { return static_cast<int>(std::lround(v * kScale)); }

  static std::vector<FloatPoint> CirclePoints(double cx, double cy, double r) {
    constexpr int kSteps = 72;
    std::vector<FloatPoint> points;
    for (int i = 0; i < kSteps; ++i) {
      const double a = 2 * std::numbers::pi * i / kSteps;
      points.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
    }
    return points;
  }

  void Use(ArtColour colour) {
    renderer_->brush.SetColor(Color4{colour.red, colour.green, colour.blue, 255});
    renderer_->brush.style = Brush::kSolid;
  }

  int width_;
  int height_;
  SurfacePtr surface_;
  RendererPtr renderer_;
};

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
