#include "tools/skingen/TrafficIconArtwork.h"

#include <cstdint>

#include "graphics/surface/DibSurface.h"

namespace {

constexpr ArtColour kWhite{255, 255, 255};
constexpr ArtColour kBlack{0, 0, 0};
constexpr int kEdge = 2;

// The pictograms, 8 x 7, drawn black in the triangle's lower part.
constexpr int kPictogramWidth = 8;
constexpr int kPictogramHeight = 7;
constexpr const char* kPictograms[kTrafficFamilies][kPictogramHeight] = {
    // queue: three cars one behind the other
    {"..##....", ".####...", "...##...", "..####..", ".....##.", "....####", "........"},
    // accident: two cars crossed
    {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"},
    // roadworks: a worker with a shovel
    {"...##...", "...##...", "..####.#", ".#.##.#.", "...##.#.", "..#..#..", ".#...##."},
    // closure: a striped barrier on posts
    {"........", "########", "#..##..#", "########", ".#....#.", ".#....#.", ".#....#."},
    // weather: a snow flake
    {"...#....", "#..#..#.", ".#.#.#..", "..###...", ".#.#.#..", "#..#..#.", "...#...."},
    // hazard: an exclamation mark
    {"...##...", "...##...", "...##...", "...##...", "........", "...##...", "...##..."},
    // information: an "i"
    {"...##...", "........", "..###...", "...##...", "...##...", "...##...", "..####.."},
};

// Whether the centre of pixel (x, y) lies in the triangle standing on the icon's bottom edge.
bool Inside(int x, int y) {
  if (x < 0 || y < 0 || x >= kTrafficIconWidth || y >= kTrafficIconHeight) return false;
  const double cx = x + 0.5, cy = y + 0.5;
  const double half = kTrafficIconWidth / 2.0 * cy / kTrafficIconHeight;
  return cx >= kTrafficIconWidth / 2.0 - half && cx <= kTrafficIconWidth / 2.0 + half;
}

bool OnEdge(int x, int y) {
  for (int d = 1; d <= kEdge; ++d) {
    if (!Inside(x - d, y) || !Inside(x + d, y) || !Inside(x, y + d) || !Inside(x, y - d)) return true;
  }
  return false;
}

void Put(Surface* surface, int x, int y, ArtColour c) {
  std::uint8_t* pixel = surface->GetBits() + static_cast<std::size_t>(y) * surface->GetStride() + x * 3;
  pixel[0] = c.blue;
  pixel[1] = c.green;
  pixel[2] = c.red;
}

}  // namespace

std::string TrafficIconFile() { return "TrafficIcons.png"; }

SurfacePtr DrawTrafficIconStrip() {
  const int width = kTrafficIconWidth * kTrafficFamilies, height = kTrafficIconHeight * 2;
  SurfacePtr surface(CreateDibSurface(width, height, PixelFormats::kRgb24));
  if (surface == nullptr || surface->GetBits() == nullptr) return nullptr;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Put(surface.get(), x, y, kTrafficIconTransparent);
  }
  const int pictogramLeft = (kTrafficIconWidth - kPictogramWidth) / 2;
  const int pictogramTop = kTrafficIconHeight - kEdge - 2 - kPictogramHeight;
  for (int row = 0; row < 2; ++row) {
    const ArtColour edge = row == 0 ? kTrafficOnRouteEdge : kTrafficOtherEdge;
    for (int family = 0; family < kTrafficFamilies; ++family) {
      const int left = family * kTrafficIconWidth, top = row * kTrafficIconHeight;
      for (int y = 0; y < kTrafficIconHeight; ++y) {
        for (int x = 0; x < kTrafficIconWidth; ++x) {
          if (!Inside(x, y)) continue;
          Put(surface.get(), left + x, top + y, OnEdge(x, y) ? edge : kWhite);
        }
      }
      for (int y = 0; y < kPictogramHeight; ++y) {
        for (int x = 0; x < kPictogramWidth; ++x) {
          if (kPictograms[family][y][x] == '#') Put(surface.get(), left + pictogramLeft + x, top + pictogramTop + y, kBlack);
        }
      }
    }
  }
  return surface;
}
