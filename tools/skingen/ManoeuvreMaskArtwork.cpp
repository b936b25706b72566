#include "tools/skingen/ManoeuvreMaskArtwork.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "graphics/surface/DibSurface.h"
#include "tools/skingen/ArtBoard.h"

namespace {

constexpr ArtColour kInk{255, 255, 255};
constexpr ArtColour kHole{0, 0, 0};

struct Vec {
  double x = 0;
  double y = 0;
  Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
  Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
  Vec operator*(double k) const { return {x * k, y * k}; }
};

// The unit vector degrees clockwise from straight up (the screen's y grows downwards).
Vec Towards(double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {std::sin(a), -std::cos(a)};
}

double LegDegrees(int leg) { return (leg + 8) * 360.0 / kManoeuvreLegs; }

FloatPoint At(Vec v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }

// Shapes in final pixels on a board, ink or hole.
class MaskPen {
 public:
  explicit MaskPen(Board& board) : board_(board) {}

  // Corners on whole rows of the board: the rasteriser gives an edge that lies between two rows
  // a stray span to the board's edge, and the short edges of round shapes often do.
  void Polygon(const std::vector<Vec>& points, bool ink = true) {
    std::vector<FloatPoint> scaled;
    scaled.reserve(points.size());
    for (const Vec& p : points) scaled.push_back(At({p.x, std::round(p.y * kScale) / kScale}));
    board_.Polygon(scaled, ink ? kInk : kHole);
  }
  void Dot(Vec centre, double radius, bool ink = true) {
    constexpr int kSteps = 72;
    std::vector<Vec> points;
    points.reserve(kSteps);
    for (int i = 0; i < kSteps; ++i) points.push_back(centre + Towards(360.0 * i / kSteps) * radius);
    Polygon(points, ink);
  }
  void Rect(double x, double y, double w, double h, bool ink = true) { board_.Rect(x, y, w, h, ink ? kInk : kHole); }

  // A stroke of the given width with square ends.
  void Stroke(Vec a, Vec b, double width, bool ink = true) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= 0) return;
    const Vec n{-(b.y - a.y) / length * width / 2, (b.x - a.x) / length * width / 2};
    Polygon({a + n, b + n, b - n, a - n}, ink);
  }
  // Strokes through the points with round joints, so that bends stay as wide as the strokes.
  void Path(const std::vector<Vec>& points, double width, bool ink = true) {
    for (std::size_t i = 1; i < points.size(); ++i) Stroke(points[i - 1], points[i], width, ink);
    for (std::size_t i = 1; i + 1 < points.size(); ++i) Dot(points[i], width / 2, ink);
  }
  // A triangle whose tip is at tip, pointing along the unit vector.
  void Head(Vec tip, Vec along, double length, double halfWidth, bool ink = true) {
    const Vec base = tip - along * length;
    const Vec across{-along.y * halfWidth, along.x * halfWidth};
    Polygon({tip, base + across, base - across}, ink);
  }

 private:
  Board& board_;
};

// Points on a circle from one angle to another (degrees clockwise from up), in steps of at most
// 5 degrees.
void AddArc(std::vector<Vec>& points, Vec centre, double radius, double from, double to) {
  const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(to - from) / 5.0)));
  for (int i = 0; i <= steps; ++i) points.push_back(centre + Towards(from + (to - from) * i / steps) * radius);
}

// The lengths of a manoeuvre picture of size s.
struct IconLengths {
  explicit IconLengths(double s)
      : centre{s / 2, s / 2},
        arrow(s * 0.13),
        headLength(s * 0.2),
        headHalf(s * 0.17),
        reach(s * 0.45),
        road(s * 0.22),
        ring(s * 0.2),
        ringWidth(s * 0.11),
        size(s) {}
  Vec centre;
  double arrow;       // the arrow's width
  double headLength;  // from the arrowhead's base to its tip
  double headHalf;
  double reach;       // from the centre to an arrow's tip
  double road;        // a road's width
  double ring;        // the roundabout ring's radius, to the middle of its road
  double ringWidth;
  double size;
};

// An arrow along the path whose last point is the tip: the path stops where the head begins.
void ArrowAlong(MaskPen& pen, std::vector<Vec> path, const IconLengths& l) {
  const Vec tip = path.back();
  const Vec before = path[path.size() - 2];
  const double length = std::hypot(tip.x - before.x, tip.y - before.y);
  const Vec along = length > 0 ? (tip - before) * (1.0 / length) : Vec{0, -1};
  path.back() = tip - along * (l.headLength * 0.9);
  pen.Path(path, l.arrow);
  pen.Head(tip, along, l.headLength, l.headHalf);
}

// Up the approach, round a bend of the given radius and back down beside it; the bend goes left
// (right-hand traffic) or right.
void UTurn(MaskPen& pen, const IconLengths& l, double radius, bool towardsLeft) {
  const double side = towardsLeft ? 1 : -1;
  const Vec top{l.centre.x, l.centre.y - l.size * 0.08};
  std::vector<Vec> path{{top.x + side * radius, l.size}};
  AddArc(path, top, radius, side * 90, side * 90 - side * 180);
  path.push_back({top.x - side * radius, l.size * 0.93});
  ArrowAlong(pen, path, l);
}

void JunctionArrow(MaskPen& pen, const IconLengths& l, int leg) {
  if (leg == 0) {
    UTurn(pen, l, l.size * 0.14, true);
    return;
  }
  ArrowAlong(pen, {{l.centre.x, l.size}, l.centre, l.centre + Towards(LegDegrees(leg)) * l.reach}, l);
}

void JunctionRoad(MaskPen& pen, const IconLengths& l, int leg) {
  pen.Stroke(l.centre, l.centre + Towards(LegDegrees(leg)) * l.size, l.road);
  pen.Dot(l.centre, l.road / 2);
}

// Into the ring from below, around it and out along the leg; counter-clockwise on the screen is
// the way of right-hand traffic. Leg 0 goes all the way round: in beside the approach's middle
// and out on its other side.
void RoundaboutArrow(MaskPen& pen, const IconLengths& l, int leg, bool counterClockwise) {
  const double sign = counterClockwise ? -1 : 1;
  const double entry = leg == 0 ? 180 + sign * 25 : 180;
  double exit = LegDegrees(leg);
  double turn = std::fmod(sign * (exit - 180) + 720, 360);
  if (leg == 0) turn = 310;
  exit = entry + sign * turn;
  const Vec in = l.centre + Towards(entry) * l.ring;
  std::vector<Vec> path{{in.x, l.size}};
  AddArc(path, l.centre, l.ring, entry, exit);
  const Vec out = Towards(exit);
  const Vec from = l.centre + out * l.ring;
  path.push_back(leg == 0 ? Vec{from.x, l.size * 0.96} : l.centre + out * l.reach);
  ArrowAlong(pen, path, l);
}

void Ring(MaskPen& pen, const IconLengths& l) {
  pen.Dot(l.centre, l.ring + l.ringWidth / 2);
  pen.Dot(l.centre, l.ring - l.ringWidth / 2, false);
}

// A broad arrow through the centre pointing the given degrees from straight up.
void HomingArrow(MaskPen& pen, const IconLengths& l, double degrees) {
  const Vec along = Towards(degrees);
  const Vec across{-along.y, along.x};
  const Vec c = l.centre;
  const double half = l.size * 0.4;
  const double shaft = l.size * 0.09;
  const double head = l.size * 0.3;
  const double wing = l.size * 0.27;
  const Vec tip = c + along * half;
  const Vec base = tip - along * head;
  const Vec tail = c - along * half;
  pen.Polygon({tip, base + across * wing, base + across * shaft, tail + across * shaft, tail - across * shaft,
               base - across * shaft, base - across * wing});
}

// The flag on its pole, the light squares of its cloth cut out.
void Flag(MaskPen& pen, double size) {
  const double u = size / 16.0;
  pen.Rect(3 * u, 2 * u, u, 12 * u);
  pen.Rect(4 * u, 2 * u, 10 * u, 7.5 * u);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      if ((row + column) % 2 == 0) pen.Rect((4.5 + 2.25 * column) * u, (2.5 + 2.25 * row) * u, 2.25 * u, 2.25 * u, false);
    }
  }
}

void KeepSide(MaskPen& pen, const IconLengths& l, bool left) {
  const double side = left ? -1 : 1;
  const double x0 = l.centre.x - side * l.size * 0.1;
  const double x1 = l.centre.x + side * l.size * 0.14;
  ArrowAlong(pen, {{x0, l.size}, {x0, l.size * 0.64}, {x1, l.size * 0.42}, {x1, l.size * 0.06}}, l);
}

void DrawPicture(MaskPen& pen, IconPicture picture, double size) {
  const IconLengths l(size);
  switch (picture) {
    case IconPicture::kDestinationReached: Flag(pen, size); break;
    case IconPicture::kUturnLeftHandTraffic: UTurn(pen, l, size * 0.2, false); break;
    case IconPicture::kUturnRightHandTraffic: UTurn(pen, l, size * 0.2, true); break;
    case IconPicture::kKeepLeft: KeepSide(pen, l, true); break;
    case IconPicture::kKeepRight: KeepSide(pen, l, false); break;
    case IconPicture::kRoundaboutRing: Ring(pen, l); break;
    case IconPicture::kRoundaboutClockwiseFullTurn: RoundaboutArrow(pen, l, 0, false); break;
    case IconPicture::kRoundaboutCounterClockwiseFullTurn: RoundaboutArrow(pen, l, 0, true); break;
  }
}

void DrawLegTile(MaskPen& pen, LegStrip strip, int leg, double size) {
  const IconLengths l(size);
  switch (strip) {
    case LegStrip::kJunctionArrows: JunctionArrow(pen, l, leg); break;
    case LegStrip::kJunctionRoads: JunctionRoad(pen, l, leg); break;
    case LegStrip::kRoundaboutCounterClockwise: RoundaboutArrow(pen, l, leg, true); break;
    case LegStrip::kRoundaboutClockwise: RoundaboutArrow(pen, l, leg, false); break;
    case LegStrip::kRoundaboutRoads: {
      const Vec out = Towards(LegDegrees(leg));
      pen.Stroke(l.centre + out * l.ring, l.centre + out * size, l.road);
      break;
    }
    case LegStrip::kHoming:
      // The homing index counts from straight behind: tile n / 2 points straight ahead.
      HomingArrow(pen, l, (leg - kManoeuvreLegs / 2) * 360.0 / kManoeuvreLegs);
      break;
  }
}

// A lane arrow of a tile w x h: a shaft up from the bottom that turns towards the direction at
// the middle height. The inline is the outline drawn narrower by a frame all round.
void LaneArrowShape(MaskPen& pen, int direction, double w, double h, double frame) {
  const double shaft = w * 0.3 - 2 * frame;
  const double headLength = w * 0.42 - 2 * frame;
  const double headHalf = w * 0.4 - 1.6 * frame;
  const double bottom = h - frame;
  auto arrow = [&](std::vector<Vec> path, Vec tip) {
    const Vec before = path.back();
    const double length = std::hypot(tip.x - before.x, tip.y - before.y);
    const Vec along = (tip - before) * (1.0 / length);
    const Vec shortened = tip - along * frame * 2;
    path.push_back(shortened - along * headLength * 0.9);
    pen.Path(path, shaft);
    pen.Head(shortened, along, headLength, headHalf);
  };
  const double cx = w / 2;
  if (direction == kManoeuvreLegs / 2) {
    arrow({{cx, bottom}}, {cx, 0});
    return;
  }
  if (direction == 0) {
    // Turning back: up on the right, over to the left, down again.
    const double r = w * 0.22;
    std::vector<Vec> path{{cx + r, bottom}};
    AddArc(path, {cx, h * 0.38}, r, 90, -90);
    arrow(path, {cx - r, h * 0.85});
    return;
  }
  // Sharp turns bend high up, so that their arrows come back down beside the shaft, not onto it.
  const Vec along = Towards(LegDegrees(direction));
  const bool sharp = along.y > 0.1;  // pointing back down
  const Vec pivot{cx, h * (sharp ? 0.3 : 0.55)};
  arrow({{cx, bottom}, pivot}, pivot + along * (std::min(w, h) * (sharp ? 0.5 : 0.62)));
}

SurfacePtr NewMask(int width, int height) {
  SurfacePtr image(CreateDibSurface(width, height, PixelFormats::kGrey8));
  if (image == nullptr || image->GetBits() == nullptr) return nullptr;
  return image;
}

// A mask of count tiles of width x height, top to bottom, each drawn by draw(pen, index).
template <typename DrawTile>
SurfacePtr DrawTiles(int width, int height, int count, DrawTile draw) {
  SurfacePtr image = NewMask(width, height * count);
  if (image == nullptr) return nullptr;
  for (int index = 0; index < count; ++index) {
    Board board(width, height);
    if (!board.Ready()) return nullptr;
    board.Fill(kHole);
    MaskPen pen(board);
    draw(pen, index);
    board.ReduceGreyInto(image.get(), index * height);
  }
  return image;
}

}  // namespace

SurfacePtr DrawLegStrip(LegStrip strip, int size) {
  return DrawTiles(size, size, kManoeuvreLegs, [&](MaskPen& pen, int leg) { DrawLegTile(pen, strip, leg, size); });
}

SurfacePtr DrawIconPictures(int size) {
  return DrawTiles(size, size, kIconPictures,
                   [&](MaskPen& pen, int row) { DrawPicture(pen, static_cast<IconPicture>(row), size); });
}

SurfacePtr DrawLaneArrowStrip(LaneArrow arrow, int width, int height) {
  // The frame between the outline's edge and the inline's: a tenth of the width, at least a
  // pixel and a half so that it shows at the small size.
  const double frame = arrow == LaneArrow::kOutline ? 0 : std::max(1.5, width * 0.1);
  return DrawTiles(width, height, kManoeuvreLegs,
                   [&](MaskPen& pen, int direction) { LaneArrowShape(pen, direction, width, height, frame); });
}

SurfacePtr DrawLaneParts(int separatorWidth, int moreWidth, int height) {
  const int width = 3 * separatorWidth + moreWidth;
  SurfacePtr image = NewMask(width, height);
  if (image == nullptr) return nullptr;
  Board board(width, height);
  if (!board.Ready()) return nullptr;
  board.Fill(kHole);
  MaskPen pen(board);
  // Whole pixels, so that the lines stay crisp: half the width, centred.
  const int bar = std::max(1, separatorWidth / 2);
  const int inset = (separatorWidth - bar) / 2;
  // The row's edges are solid lines, the lines between lanes dashed: five dashes with gaps.
  pen.Rect(inset, 0, bar, height);
  for (int dash = 0; dash < 5; ++dash) pen.Rect(separatorWidth + inset, height * (0.05 + dash * 0.2), bar, height * 0.1);
  pen.Rect(2 * separatorWidth + inset, 0, bar, height);
  // More lanes: three dots across the middle.
  const double x0 = 3 * separatorWidth;
  const double radius = moreWidth / 10.0;
  for (int dot = 0; dot < 3; ++dot) pen.Dot({x0 + moreWidth * (0.2 + 0.3 * dot), height / 2.0}, radius);
  board.ReduceGreyInto(image.get(), 0);
  return image;
}
