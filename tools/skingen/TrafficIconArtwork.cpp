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

// A surface of the size filled with the transparent magenta.
SurfacePtr MagentaSurface(int width, int height) {
  SurfacePtr surface(CreateDibSurface(width, height, PixelFormats::kRgb24));
  if (surface == nullptr || surface->GetBits() == nullptr) return nullptr;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Put(surface.get(), x, y, kTrafficIconTransparent);
  }
  return surface;
}

// One warning triangle with the family's pictogram, its top left corner at (left, top).
void DrawIcon(Surface* surface, int left, int top, int family, bool onRoute) {
  const ArtColour edge = onRoute ? kTrafficOnRouteEdge : kTrafficOtherEdge;
  const int pictogramLeft = (kTrafficIconWidth - kPictogramWidth) / 2;
  const int pictogramTop = kTrafficIconHeight - kEdge - 2 - kPictogramHeight;
  for (int y = 0; y < kTrafficIconHeight; ++y) {
    for (int x = 0; x < kTrafficIconWidth; ++x) {
      if (Inside(x, y)) Put(surface, left + x, top + y, OnEdge(x, y) ? edge : kWhite);
    }
  }
  for (int y = 0; y < kPictogramHeight; ++y) {
    for (int x = 0; x < kPictogramWidth; ++x) {
      if (kPictograms[family][y][x] == '#') Put(surface, left + pictogramLeft + x, top + pictogramTop + y, kBlack);
    }
  }
}

}  // namespace

std::string TrafficIconFile() { return "TrafficIcons.png"; }

SurfacePtr DrawTrafficIconStrip() {
  SurfacePtr surface = MagentaSurface(kTrafficIconWidth * kTrafficFamilies, kTrafficIconHeight * 2);
  if (surface == nullptr) return nullptr;
  for (int row = 0; row < 2; ++row) {
    for (int family = 0; family < kTrafficFamilies; ++family) {
      DrawIcon(surface.get(), family * kTrafficIconWidth, row * kTrafficIconHeight, family, row == 0);
    }
  }
  return surface;
}

std::string TrafficListIconFile() { return "TrafficList.png"; }

SurfacePtr DrawTrafficListStrip() {
  SurfacePtr surface = MagentaSurface(kTrafficIconWidth, kTrafficIconHeight * 2 * kTrafficFamilies);
  if (surface == nullptr) return nullptr;
  for (int position = 0; position < 2 * kTrafficFamilies; ++position) {
    DrawIcon(surface.get(), 0, position * kTrafficIconHeight, position % kTrafficFamilies, position >= kTrafficFamilies);
  }
  return surface;
}

std::string TrafficFlagFile() { return "TrafficFlags.png"; }

SurfacePtr DrawTrafficFlagStrip() {
  SurfacePtr surface = MagentaSurface(kTrafficFlagWidth, kTrafficFlagHeight * kTrafficFlags);
  if (surface == nullptr) return nullptr;
  // Three horizontal bands each, with a dark frame; row 0 stays empty.
  static constexpr ArtColour kBands[kTrafficFlags][3] = {
      {},
      {{0, 0, 0}, {221, 0, 0}, {255, 206, 0}},        // Germany
      {{0, 43, 127}, {0, 43, 127}, {206, 17, 38}},    // Liechtenstein: blue over red
      {{237, 41, 57}, {255, 255, 255}, {237, 41, 57}},  // Austria
  };
  for (int flag = 1; flag < kTrafficFlags; ++flag) {
    const int top = flag * kTrafficFlagHeight + 1;
    const int height = kTrafficFlagHeight - 2;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < kTrafficFlagWidth; ++x) {
        const bool frame = x == 0 || y == 0 || x == kTrafficFlagWidth - 1 || y == height - 1;
        Put(surface.get(), x, top + y, frame ? ArtColour{60, 60, 60} : kBands[flag][y * 3 / height]);
      }
    }
  }
  return surface;
}
