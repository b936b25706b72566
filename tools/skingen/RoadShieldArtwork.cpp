#include "tools/skingen/RoadShieldArtwork.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "graphics/surface/DibSurface.h"

namespace {

// A digit of the shield font advances 6 pixels, and the font measures a number 10 pixels wider
// than its digits: the text box one pixel inside the edge must hold that much, or the number is
// aligned left instead of centred.
constexpr int kDigitWidth = 6;
constexpr int kSides = 12;
// The hexagon's points reach this far in from its corners.
constexpr double kHexagonPoint = 4.0;
// The rectangle's rounded corners.
constexpr double kCornerRadius = 2.5;

constexpr ArtColour kWhite{255, 255, 255};
constexpr ArtColour kBlack{0, 0, 0};
// The blue of motorway signs, the yellow of German federal roads, the red of Swiss motorways.
constexpr ArtColour kBlue{0, 74, 173};
constexpr ArtColour kYellow{255, 204, 0};
constexpr ArtColour kRed{200, 16, 46};

// Whether the centre of pixel (x, y) lies inside the shape of a w x h shield.
bool Inside(ShieldShape shape, int w, int h, int x, int y) {
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  const double cx = x + 0.5, cy = y + 0.5;
  if (shape == ShieldShape::kHexagon) {
    // Points at the middle of the left and right sides.
    const double half = h / 2.0;
    const double in = kHexagonPoint * std::abs(cy - half) / half;
    return cx >= in && cx <= w - in;
  }
  const double r = kCornerRadius;
  const double dx = cx < r ? r - cx : (cx > w - r ? cx - (w - r) : 0.0);
  const double dy = cy < r ? r - cy : (cy > h - r ? cy - (h - r) : 0.0);
  return dx * dx + dy * dy <= r * r;
}

// 0 outside, 1 the outer ring, 2 the ring inside it, 3 within.
int Depth(ShieldShape shape, int w, int h, int x, int y) {
  if (!Inside(shape, w, h, x, y)) return 0;
  int depth = 3;
  for (int d = 1; d <= 2 && depth == 3; ++d) {
    if (!Inside(shape, w, h, x - d, y) || !Inside(shape, w, h, x + d, y) || !Inside(shape, w, h, x, y - d) ||
        !Inside(shape, w, h, x, y + d)) {
      depth = d;
    }
  }
  return depth;
}

void Put(Surface* surface, int x, int y, ArtColour c) {
  std::uint8_t* pixel = surface->GetBits() + static_cast<std::size_t>(y) * surface->GetStride() + x * 3;
  pixel[0] = c.blue;
  pixel[1] = c.green;
  pixel[2] = c.red;
}

}  // namespace

const std::vector<RoadShieldCountry>& DefaultRoadShields() {
  static const std::vector<RoadShieldCountry> shields = {
      {49,
       {{2, ShieldShape::kHexagon, kBlue, kBlue, true, kWhite},
        {3, ShieldShape::kRectangle, kYellow, kBlack, false, kBlack},
        {4, ShieldShape::kRectangle, kWhite, kBlack, false, kBlack},
        {5, ShieldShape::kRectangle, kWhite, kBlack, false, kBlack}}},
      {75, {{2, ShieldShape::kRectangle, kBlue, kBlue, true, kWhite}}},
      {43, {{2, ShieldShape::kRectangle, kBlue, kBlue, true, kWhite}}},
      {41, {{2, ShieldShape::kRectangle, kRed, kRed, true, kWhite}}},
  };
  return shields;
}

int RoadShieldWidth(int characters) { return kDigitWidth * characters + kSides; }

int RoadShieldLeft(int characters) {
  int left = 0;
  for (int n = 1; n < characters; ++n) left += RoadShieldWidth(n);
  return left;
}

int RoadShieldStripWidth() { return RoadShieldLeft(kRoadShieldLengths + 1); }

std::string RoadShieldFile(int country) { return "RoadIcons" + std::to_string(country) + ".png"; }

SurfacePtr DrawRoadShieldStrip(const RoadShieldCountry& country) {
  const int width = RoadShieldStripWidth();
  const int height = kRoadShieldHeight * static_cast<int>(country.classes.size());
  SurfacePtr surface(CreateDibSurface(width, height, PixelFormats::kRgb24));
  if (surface == nullptr || surface->GetBits() == nullptr) return nullptr;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Put(surface.get(), x, y, kRoadShieldTransparent);
  }
  for (std::size_t row = 0; row < country.classes.size(); ++row) {
    const RoadShieldStyle& style = country.classes[row];
    const int top = static_cast<int>(row) * kRoadShieldHeight;
    for (int n = 1; n <= kRoadShieldLengths; ++n) {
      const int w = RoadShieldWidth(n), left = RoadShieldLeft(n);
      for (int y = 0; y < kRoadShieldHeight; ++y) {
        for (int x = 0; x < w; ++x) {
          const int depth = Depth(style.shape, w, kRoadShieldHeight, x, y);
          if (depth == 0) continue;
          const ArtColour c = depth == 1 ? style.edge : (depth == 2 && style.innerRing ? style.ring : style.fill);
          Put(surface.get(), left + x, top + y, c);
        }
      }
    }
  }
  return surface;
}
