#include "tools/skingen/GuidanceStatusArtwork.h"

#include "graphics/surface/DibSurface.h"
#include "tools/skingen/ArtBoard.h"

namespace {

// The page colour of the forms these pictures sit on, and the unlit parts.
constexpr ArtColour kPage{242, 244, 247};
constexpr ArtColour kUnlit{196, 202, 210};
constexpr ArtColour kInk{30, 36, 46};
constexpr ArtColour kBarLit{40, 90, 200};
constexpr ArtColour kCharging{40, 160, 60};

SurfacePtr MakeStrip(int width, int height, int states) {
  if (width <= 0 || height <= 0 || states <= 0) return nullptr;
  SurfacePtr image(CreateDibSurface(width, height * states, PixelFormats::kRgb24));
  if (image == nullptr || image->GetBits() == nullptr) return nullptr;
  return image;
}

}  // namespace

SurfacePtr DrawDistanceBarStrip(int width, int height, int states) {
  SurfacePtr image = MakeStrip(width, height, states);
  if (image == nullptr) return nullptr;
  // One segment per state; a one-pixel gap keeps the segments apart.
  const double segment = static_cast<double>(width) / states;
  for (int state = 0; state < states; ++state) {
    Board board(width, height);
    if (!board.Ready()) return nullptr;
    board.Fill(kPage);
    for (int i = 0; i < states; ++i) {
      board.Rect(i * segment, 1, segment - 1, height - 2, i <= state ? kBarLit : kUnlit);
    }
    board.ReduceInto(image.get(), state * height);
  }
  return image;
}

SurfacePtr DrawProgressStrip(int width, int height, int states) {
  SurfacePtr image = MakeStrip(width, height, states);
  if (image == nullptr || states < 2) return nullptr;
  const int segments = states - 1;
  const double segment = static_cast<double>(width) / segments;
  for (int state = 0; state < states; ++state) {
    Board board(width, height);
    if (!board.Ready()) return nullptr;
    board.Fill(kPage);
    for (int i = 0; i < segments; ++i) {
      board.Rect(i * segment, 1, segment - 1, height - 2, i < state ? kCharging : kUnlit);
    }
    board.ReduceInto(image.get(), state * height);
  }
  return image;
}

SurfacePtr DrawSignalStrip(int size, int states, ArtColour lit) {
  SurfacePtr image = MakeStrip(size, size, states);
  if (image == nullptr) return nullptr;
  // states - 1 bars rising from left to right; state n lights the first n.
  const int bars = states - 1;
  const double step = static_cast<double>(size) / (bars > 0 ? bars : 1);
  for (int state = 0; state < states; ++state) {
    Board board(size, size);
    if (!board.Ready()) return nullptr;
    board.Fill(kPage);
    for (int i = 0; i < bars; ++i) {
      const double h = size * (i + 1.0) / bars;
      board.Rect(i * step + 1, size - h, step - 2, h, i < state ? lit : kUnlit);
    }
    board.ReduceInto(image.get(), state * size);
  }
  return image;
}

SurfacePtr DrawBatteryStrip(int width, int height, int states) {
  SurfacePtr image = MakeStrip(width, height, states);
  if (image == nullptr) return nullptr;
  const int half = states / 2;
  const double knob = width / 10.0;
  const double body = width - knob;
  for (int state = 0; state < states; ++state) {
    Board board(width, height);
    if (!board.Ready()) return nullptr;
    board.Fill(kPage);
    // The body's outline and the knob on the right.
    board.Rect(0, 0, body, height, kInk);
    board.Rect(1, 1, body - 2, height - 2, kPage);
    board.Rect(body, height / 3.0, knob, height / 3.0, kInk);
    const bool charging = state >= half;
    const int level = charging ? state - half + 1 : state + 1;
    const double cell = (body - 4) / (half > 0 ? half : 1);
    for (int i = 0; i < level && i < half; ++i) {
      board.Rect(2 + i * cell, 2, cell - 1, height - 4, charging ? kCharging : kInk);
    }
    board.ReduceInto(image.get(), state * height);
  }
  return image;
}

SurfacePtr DrawDirectionStrip(int size) {
  SurfacePtr image = MakeStrip(size, size, kDirectionStates);
  if (image == nullptr) return nullptr;
  // An arrow of a shaft and a head, drawn pointing up in a unit square around the tile's centre
  // and turned for each state: left, right, straight on; the last state is empty.
  const double half = size / 2.0;
  const std::vector<FloatPoint> up = {{-0.18f, 0.85f}, {0.18f, 0.85f}, {0.18f, -0.1f}, {0.5f, -0.1f},
                                      {0.0f, -0.85f},  {-0.5f, -0.1f}, {-0.18f, -0.1f}};
  const auto turned = [&](int quarterTurns) {
    std::vector<FloatPoint> points;
    for (FloatPoint p : up) {
      for (int i = 0; i < quarterTurns; ++i) p = {-p.y, p.x};  // a quarter turn clockwise on screen
      points.push_back({static_cast<float>(half + p.x * half), static_cast<float>(half + p.y * half)});
    }
    return points;
  };
  const int turns[] = {3, 1, 0};  // left, right, straight on
  for (int state = 0; state < kDirectionStates; ++state) {
    Board board(size, size);
    if (!board.Ready()) return nullptr;
    board.Fill(kPage);
    if (state < 3) board.Polygon(turned(turns[state]), kInk);
    board.ReduceInto(image.get(), state * size);
  }
  return image;
}
