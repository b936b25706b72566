// The drawing board of the skin generator's bitmaps: shapes drawn at kScale times the final size
// with a direct-pixel renderer, then averaged down into the final image, so that their edges come
// out smooth; every run draws the same pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "graphics/render/DirectRenderers.h"
#include "graphics/surface/DibSurface.h"
#include "tools/skingen/SkinArtwork.h"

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

inline ArtColour Mix(ArtColour a, ArtColour b, double t) {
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
    ForEachPixel(target, top, 3, [this](int x, int y, std::uint8_t* pixel) {
      for (int c = 0; c < 3; ++c) pixel[c] = BlockAverage(x, y, c);
    });
  }

  // The average of the red channel of each block (the board drawn white on black) as the alpha of
  // a 32-bit surface whose colour is the given one, at row offset top.
  void ReduceAlphaInto(Surface* target, int top, ArtColour colour) const {
    ForEachPixel(target, top, 4, [this, colour](int x, int y, std::uint8_t* pixel) {
      const std::uint8_t alpha = BlockAverage(x, y, 2);
      // A fully transparent pixel keeps no colour, so that no tool shows a stray one.
      pixel[0] = alpha ? colour.blue : 0;
      pixel[1] = alpha ? colour.green : 0;
      pixel[2] = alpha ? colour.red : 0;
      pixel[3] = alpha;
    });
  }

  // The average of the red channel of each block (the board drawn white on black) as the grey
  // value of an 8-bit grey surface, at row offset top: the coverage of a mask.
  void ReduceGreyInto(Surface* target, int top) const {
    ForEachPixel(target, top, 1, [this](int x, int y, std::uint8_t* pixel) { pixel[0] = BlockAverage(x, y, 2); });
  }

 private:
  // The rounded average of one channel (0 blue, 1 green, 2 red) over the block of final pixel
  // (x, y).
  std::uint8_t BlockAverage(int x, int y, int channel) const {
    const std::uint8_t* bits = surface_->GetBits();
    const int stride = surface_->GetStride();
    int sum = 0;
    for (int dy = 0; dy < kScale; ++dy) {
      const std::uint8_t* row = bits + static_cast<size_t>(y * kScale + dy) * stride;
      for (int dx = 0; dx < kScale; ++dx) sum += row[(x * kScale + dx) * 3 + channel];
    }
    return static_cast<std::uint8_t>((sum + kScale * kScale / 2) / (kScale * kScale));
  }

  // Calls set(x, y, pixel) for every final pixel with its bytes in the target (bytes each),
  // rows from top.
  template <typename Set>
  void ForEachPixel(Surface* target, int top, int bytes, Set set) const {
    std::uint8_t* out = target->GetBits();
    const int outStride = target->GetStride();
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) set(x, y, out + static_cast<size_t>(top + y) * outStride + x * bytes);
    }
  }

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

