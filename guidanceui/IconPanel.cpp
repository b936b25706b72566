/*
 * Draws the manoeuvre icon from the guidance status: junctions, turning back, roundabouts, ramps,
 * the announcement of a turn, the direction of the destination and the picture for reaching it.
 * Create computes the sizes once; PaintWith then lends a drawing surface through drawing_ for the
 * length of one paint. The order of the drawing calls is the order of the layers: background
 * first, then the streets where there are any, the arrow over them. Junction and roundabout legs
 * are built pointing up and turned about the centre.
 */
#include "guidanceui/IconPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

#include "foundation/CriticalSection.h"
#include "guidanceui/IconDrawing.h"
#include "mapview/GpsStatusObservable.h"
#include "skin/PropertyValues.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinEvents.h"

namespace {

Colour Opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Colour colour;
  colour.SetRgba(r, g, b, 255);
  return colour;
}

// Turns a shape built pointing straight up by t radians (clockwise on the screen) about the
// centre; +0.35 before the floor keeps a rotation by a whole turn on the same pixels.
SkinPoint Rotate(int x, int y, int cx, int cy, double t) {
  // With y growing downwards, a quarter turn takes a point above the centre to its right: (50, 10)
  // about (50, 50) gives 90.35 and 50.35, floored to (90, 50).
  const double c = std::cos(t);
  const double s = std::sin(t);
  const double dx = x - cx;
  const double dy = y - cy;
  return {static_cast<int>(std::floor(dx * c - dy * s + cx + 0.35)),
          static_cast<int>(std::floor(dy * c + dx * s + cy + 0.35))};
}

// Leg i points (i + 8) x 22.5 degrees clockwise from straight up: 0 down, 4 left, 8 up, 12 right.
double LegAngle(int leg) { return (leg + 8) * std::numbers::pi / 8.0; }

// Numbers outside 0 to 15 count as absent, which also keeps the shift within the width of the
// mask.
bool HasLeg(std::uint32_t mask, int leg) { return leg >= 0 && leg < 16 && (mask & (1u << leg)) != 0; }

struct Shape {
  std::vector<SkinPoint> points;
  Shape(std::initializer_list<SkinPoint> list) : points(list) {}
  Shape Rotated(int cx, int cy, double t) const {
    // Shape has no default constructor; the empty braces go through the list constructor and give
    // a shape without points.
    Shape turned{};
    for (const SkinPoint& p : points) turned.points.push_back(Rotate(p.x, p.y, cx, cy, t));
    return turned;
  }
};

void Draw(IconDrawing& drawing, const Shape& shape) {
  drawing.Polygon(shape.points.data(), static_cast<int>(shape.points.size()));
}

}  // namespace

IconGeometry IconGeometry::For(int width, int height, int border) {
  IconGeometry g;
  // A negative width or height is turned round here, so that the border is then taken off inwards
  // on both sides.
  int x1 = 0, x2 = width, y1 = 0, y2 = height;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  g.x1 = x1 + border;
  g.x2 = x2 - border;
  g.y1 = y1 + border;
  g.y2 = y2 - border;
  g.b = border;
  // All sizes follow from the height; the width only moves the centre. Height 160 with border 2
  // gives H = 156, Hp = 157, W = 163 / 11 = 14 and A = 147 / 14 = 10.
  g.H = g.y2 - g.y1;
  g.Hp = g.H + 1;
  g.W = (g.H + 7) / 11;
  g.A = (10 * g.W + 7) / 14;
  return g;
}

IconPanel::IconPanel(SkinNode* node)
    : StatusElement(node),
      streetColour_(Opaque(255, 255, 255)),
      streetLimitColour_(Opaque(112, 112, 112)),
      houseColour_(Opaque(160, 160, 160)),
      gpsErrorHouseColour_(Opaque(237, 28, 36)),
      iconBackground_(Opaque(90, 130, 255)),
      arrowColour_(Opaque(0, 0, 0)) {
  // A text that does not parse leaves the default.
  auto read = [this](const char* name, Colour& colour) {
    Colour parsed;
    if (ParseColor(GetProperty(name), parsed)) colour = parsed;
  };
  // Both names set houseColour_; "HouseColor" is read second and wins when both texts parse.
  read("BGColor", houseColour_);
  read("HouseColor", houseColour_);
  read("StreetColor", streetColour_);
  read("StreetLimitColor", streetLimitColour_);
  read("ArrowColor", arrowColour_);
  read("GPSErrorHouseColor", gpsErrorHouseColour_);
  read("BadDataHouseColor", iconBackground_);
  const char* showSideStreets = GetProperty("ShowSS");
  showSideStreets_ = showSideStreets != nullptr && std::strcmp(showSideStreets, "1") == 0;
  // Only the pointer is kept, and PaintDestinationReached reads it at paint time, so the
  // property's text must live as long as the panel.
  destinationReached_ = GetProperty("destreached");
}

// The size is read after the base has created the element. The paint methods use geometry_ as it
// stands, so a change of size needs it computed again.
int IconPanel::Create() {
  const int result = StatusElement::Create();
  if (result != kCreated) return result;
  geometry_ = IconGeometry::For(GetWidth(), GetHeight(), GetBorderWidth());
  return kCreated;
}

void IconPanel::PaintContent(SkinCanvas* canvas) {
  if (canvas == nullptr) return;
  CanvasIconDrawing drawing(*canvas, GetNode());
  PaintWith(drawing);
}

// Paint takes no drawing, so the paint methods reach it through drawing_. Resetting it afterwards
// keeps them from using a surface whose owner, such as the local object in PaintContent, has gone.
bool IconPanel::PaintWith(IconDrawing& drawing) {
  drawing_ = &drawing;
  const bool drawn = GpsStatusObserver::Paint();
  drawing_ = nullptr;
  return drawn;
}

SkinPen IconPanel::LimitPen(const GpsStatusObservable& status) const {
  return SkinPen(status.GetOutlineWidth(), streetLimitColour_, SkinPen::kSolid);
}

// The empty pen makes a fill without an outline. Pen and brush stay changed afterwards, so callers
// select their own before they draw a shape.
void IconPanel::FillBackground() {
  const SkinBrush brush(iconBackground_, SkinBrush::kSolid);
  drawing_->SetPen(nullptr);
  drawing_->SetBrush(&brush);
  const IconGeometry& g = geometry_;
  drawing_->Rectangle(g.x1, g.y1, g.x2, g.y2);
}

// Draws up to two short lines on each side, outwards from xL and xR, at height y and one step
// further up. Only bits 6 and 7 of the two status values matter here.
void IconPanel::SideStreetStubs(const GpsStatusObservable& status, int xL, int xR, int y, int step, int length) {
  if (!showSideStreets_) return;
  const std::uint8_t left = status.GetSideStreetsLeft();
  const std::uint8_t right = status.GetSideStreetsRight();
  if (((left | right) & 0xC0) == 0) return;
  // The stubs are a quarter of their spacing thick but at least 3 pixels: a step of 8 would give 2
  // and is raised to 3.
  const SkinPen pen(std::max(3, step / 4), streetLimitColour_, SkinPen::kSolid);
  drawing_->SetPen(&pen);
  // Bit 6 is the side street nearer the vehicle, bit 7 the one nearer the manoeuvre.
  for (const auto& [bit, height] : {std::pair{0x40, y}, std::pair{0x80, y - step}}) {
    if ((left & bit) != 0) drawing_->Line(xL, height, xL - length, height);
    if ((right & bit) != 0) drawing_->Line(xR, height, xR + length, height);
  }
}

void IconPanel::PaintJunction(GpsStatusObservable& status) {
  if (drawing_ == nullptr) return;
  const IconGeometry& g = geometry_;
  const int T = g.T();
  const int u = g.u();
  const int W = g.JunctionW();
  const int A = g.A;
  // From 0 to 160 this gives (161 >> 1) - 1 = 79, one pixel less than the centre that the
  // roundabout and the homing arrow use.
  const int cx = g.x1 + ((g.x2 - g.x1 + 1) >> 1) - 1;
  const int cy = g.y1 + ((g.y2 - g.y1 + 1) >> 1) - 1;
  const int cy1 = cy + 1;
  const std::uint32_t mask = status.GetLegMask();
  // The approach, leg 0, is drawn even if the mask lacks it. Masks 0 and 1 therefore both mean
  // that there is no other road, and the icon for turning back takes over.
  const std::uint32_t legs = mask | 1u;
  FillBackground();
  if (legs == 1u) {
    PaintUTurn(status, cx, cy, u);
    return;
  }
  // 0xC006 stands for legs 1, 2, 14 and 15, those within 45 degrees of the approach, where the
  // long stubs would run into them. The stubs come before the streets, so that the approach covers
  // their inner ends.
  if ((mask & 0xC006) == 0) {
    SideStreetStubs(status, cx - W, cx + W, g.Hp - 2 * u, 4 * u, 5 * u);
  } else if ((mask & 0x4002) == 0) {
    SideStreetStubs(status, cx - W, cx + W, g.Hp - 2 * u, 4 * u, 2 * u);
  }
  const SkinPen limit = LimitPen(status);
  const SkinBrush street(streetColour_, SkinBrush::kSolid);
  drawing_->SetPen(&limit);
  drawing_->SetBrush(&street);
  // The circle gets the outline and the legs after it do not, so each leg wipes out the rim where
  // it joins and the rim stays visible only between the legs.
  drawing_->Circle(cx, cy, W);
  drawing_->SetPen(nullptr);
  for (int leg = 15; leg >= 0; --leg) {
    if (!HasLeg(legs, leg)) continue;
    // The leg starts at -cy, well outside the icon, so that a diagonal one still reaches the
    // corner: with cy = 79 it is about 158 long, and the corner lies about 112 away. It ends one
    // pixel past the centre, which closes the gaps between the legs.
    Draw(*drawing_, Shape{{cx - W, -cy}, {cx - W, cy1}, {cx + W, cy1}, {cx + W, -cy}}.Rotated(cx, cy, LegAngle(leg)));
  }

  const int exitLeg = static_cast<int>(status.GetExitLeg());
  const bool leftHand = status.IsLeftHandTraffic();
  // Turning back: the returning arrow lies beside the approach, on the side of the oncoming lane.
  const int s = exitLeg == 0 ? (leftHand ? -A : A) : 0;
  const SkinBrush arrow(arrowColour_, SkinBrush::kSolid);
  // Leg 0 turns the shape by half a turn, so s = A, right of the centre before it, ends up left of
  // the approach on the screen. The two shafts then overlap by A, and the outline keeps them
  // apart.
  drawing_->SetPen(exitLeg == 0 ? &limit : nullptr);
  drawing_->SetBrush(&arrow);
  const double entry = LegAngle(static_cast<int>(status.GetEntryLeg()));
  const double exit = LegAngle(exitLeg);
  const int b = g.b;
  Draw(*drawing_, Shape{{cx - A, -cy}, {cx - A, cy1}, {cx + A, cy1}, {cx + A, -cy}}.Rotated(cx, cy, entry));
  Draw(*drawing_, Shape{{cx + s - A, b + T}, {cx + s - A, cy1}, {cx + s + A, cy1}, {cx + s + A, b + T}}.Rotated(
                      cx, cy, exit));
  // The head's base lies u below the end of the shaft, so the two overlap and no gap can show
  // after the rotation.
  Draw(*drawing_, Shape{{cx + s - u - A - 2, b + u + T}, {cx + s + u + A + 2, b + u + T}, {cx + s, b - A + T - 2}}
                      .Rotated(cx, cy, exit));
  // The disc rounds the bend and spans both shafts. With A = 10 and s = 10 it sits 5 left of the
  // centre with radius 15, covering -20 to 10; in left-hand traffic s2 is -5 and the picture is
  // mirrored. For other exits s2 is 0 and the radius is A.
  const int s2 = s >> 1;
  drawing_->Circle(cx - s2, cy, leftHand ? A - s2 : A + s2);
}

void IconPanel::PaintUTurn(const GpsStatusObservable& status, int cx, int cy, int u) {
  const IconGeometry& g = geometry_;
  const int A = g.A;
  // t is half the gap between the two bars, apart from one pixel. With Hp = 161, A = 11 and cx =
  // 79 it is 8, and the left bar runs from 48 to 70, the right one from 88 to 110.
  const int t = g.Hp / 20;
  const int L = cx - 2 * A - t;
  const int Y1 = cy;
  const int Y2 = 3 * cy / 2;
  const SkinPen limit = LimitPen(status);
  const SkinPen arrowPen(1, arrowColour_, SkinPen::kSolid);
  const SkinBrush arrow(arrowColour_, SkinBrush::kSolid);
  const SkinPoint leftBar[] = {{L - 1, Y1}, {L - 1, Y2}, {cx - t - 1, Y2}, {cx - t - 1, Y1}};
  const SkinPoint rightBar[] = {{cx + 2 * A + t + 1, Y1}, {cx + 2 * A + t + 1, Y2}, {cx + t + 1, Y2}, {cx + t + 1, Y1}};
  // The head points down on the side where the vehicle comes back.
  SkinPoint arrowHead[3];
  if (status.IsLeftHandTraffic()) {
    arrowHead[0] = {cx + 2 * A + t + u + 1, Y2};
    arrowHead[1] = {cx + t - u + 1, Y2};
    arrowHead[2] = {cx + t + A + 1, Y2 + u + A};
  } else {
    arrowHead[0] = {L - u - 1, Y2};
    arrowHead[1] = {cx - t + u - 1, Y2};
    arrowHead[2] = {cx - t - A - 1, Y2 + u + A};
  }
  drawing_->SetPen(&limit);
  drawing_->SetBrush(&arrow);
  drawing_->Polygon(arrowHead, 3);
  drawing_->Polygon(rightBar, 4);
  drawing_->SetPen(&arrowPen);
  drawing_->Polygon(leftBar, 4);
  drawing_->SetPen(&limit);
  // Only the long sides of the left bar get the outline; its ends keep the arrow's colour and so
  // join the ring and the head without a line across.
  drawing_->Line(leftBar[0].x, leftBar[0].y, leftBar[1].x, leftBar[1].y);
  drawing_->Line(leftBar[2].x, leftBar[2].y, leftBar[3].x, leftBar[3].y);
  // The bend: a ring of the arrow's width with thin rims.
  const SkinPen bend(2 * A + 1, arrowColour_, SkinPen::kSolid);
  const SkinPen rim(1, streetLimitColour_, SkinPen::kSolid);
  drawing_->SetBrush(nullptr);
  drawing_->SetPen(&bend);
  drawing_->Circle(cx, cy, t + 2 * A + 1);
  // The rims at t + 1 and t + 2A + 1 meet the edges of the bars: with t = 8 and A = 11 the radii 9
  // and 31 lead to 70 and 48 on the left of centre 79.
  drawing_->SetPen(&rim);
  drawing_->Circle(cx, cy, t + 1);
  drawing_->Circle(cx, cy, t + 2 * A + 1);
}

void IconPanel::PaintPreAnnounce(GpsStatusObservable&, int direction) {
  if (drawing_ == nullptr) return;
  const IconGeometry& g = geometry_;
  const int Hp = g.Hp;
  const int b = g.b;
  const int q = Hp / 4;
  const int v = q - (10 * q) / 14;
  const int cx = g.x1 + ((g.x2 - g.x1 + 1) >> 1) - 1;
  const int cy = g.y1 + ((g.y2 - g.y1 + 1) >> 1) - 1;
  // s is the middle of the lower shaft and j the sideways step to the head. With Hp = 161, v is 40
  // - 28 = 12, so a left turn starts 12 right of the centre and ends 12 left of it, which keeps
  // the arrow balanced. Other directions leave it straight.
  int j = 0;
  int s = cx;
  if (direction == kLeft) {
    j = -2 * v;
    s = cx + v;
  } else if (direction == kRight) {
    j = 2 * v;
    s = cx - v;
  }
  FillBackground();
  const SkinBrush street(streetColour_, SkinBrush::kSolid);
  drawing_->SetPen(nullptr);
  drawing_->SetBrush(&street);
  const int half = (80 * Hp) / 320;
  drawing_->Rectangle(cx - half, b - 1, cx + half, b + Hp + 1);
  const SkinBrush arrow(arrowColour_, SkinBrush::kSolid);
  drawing_->SetBrush(&arrow);
  const SkinPoint points[] = {{s + v, b + Hp + 1}, {s + v, cy + 2 * v},     {s + j + v, cy},
                              {s + j + v, cy - 2 * v}, {s + j + 2 * v, cy - 2 * v}, {s + j, cy - 5 * v},
                              {s + j - 2 * v, cy - 2 * v}, {s + j - v, cy - 2 * v}, {s + j - v, cy},
                              {s - v, cy + 2 * v},     {s - v, b + Hp + 1}};
  // The outline climbs the right side, slants over by j between cy + 2v and cy, goes round the
  // head with its tip at cy - 5v, and comes down the left side.
  drawing_->Polygon(points, 11);
}

void IconPanel::PaintHoming(GpsStatusObservable& status) {
  if (drawing_ == nullptr) return;
  const IconGeometry& g = geometry_;
  const unsigned Hp = static_cast<unsigned>(g.Hp);
  // The measures are shares of a height of 160: there the tip lies 60 above the centre, the head
  // is 70 wide, the shaft 30 wide, and the tail is notched from 60 up to 45.
  const int a = static_cast<int>(20 * Hp / 160);
  const int bb = static_cast<int>(60 * Hp / 160);
  const int c = static_cast<int>(35 * Hp / 160);
  const int e = static_cast<int>(15 * Hp / 160);
  const int f = static_cast<int>(45 * Hp / 160);
  const int cx = g.x1 + ((g.x2 - g.x1 + 1) >> 1);
  const int cy = g.y1 + ((g.y2 - g.y1 + 1) >> 1);
  FillBackground();
  // In steps of 15 degrees, so that the arrow does not wobble with every small change of angle.
  const int degrees = status.GetDestinationAngle() / 15 * 15;
  // The arrow points straight up at 0 and is turned clockwise by the stepped angle: 44 becomes 30,
  // and 45 stays 45.
  const Shape arrow{{cx - c, cy - a}, {cx, cy - bb}, {cx + c, cy - a}, {cx + e, cy - a},
                    {cx + e, cy + bb}, {cx, cy + f}, {cx - e, cy + bb}, {cx - e, cy - a}};
  const SkinPen limit = LimitPen(status);
  const SkinBrush brush(arrowColour_, SkinBrush::kSolid);
  drawing_->SetPen(&limit);
  drawing_->SetBrush(&brush);
  Draw(*drawing_, arrow.Rotated(cx, cy, degrees * std::numbers::pi / 180.0));
}

void IconPanel::PaintDestinationReached(GpsStatusObservable&) {
  // The picture stands alone, without the background fill the other icons begin with. Without the
  // "destreached" property nothing is drawn.
  if (drawing_ == nullptr || destinationReached_ == nullptr) return;
  drawing_->Bitmap(destinationReached_);
}

void IconPanel::PaintRoundaboutRight(GpsStatusObservable& status) { PaintRoundabout(status, true); }
void IconPanel::PaintRoundaboutLeft(GpsStatusObservable& status) { PaintRoundabout(status, false); }

void IconPanel::PaintRoundabout(GpsStatusObservable& status, bool counterClockwise) {
  if (drawing_ == nullptr) return;
  const IconGeometry& g = geometry_;
  const int Hp = g.Hp;
  const int b = g.b;
  const int R = g.R();
  const int W = g.JunctionW();
  const int A = g.A;
  const int cx = g.x1 + ((g.x2 - g.x1 + 1) >> 1);
  const int cy = g.y1 + ((g.y2 - g.y1 + 1) >> 1);
  int ro = 0;
  int ri = 0;
  // ro and ri are the outer and inner radius of the ring, 2W apart in both cases. Right-hand
  // traffic sizes it from the outside, left-hand traffic from the inside.
  if (counterClockwise) {
    ro = (Hp >> 1) - (3 * R) / 2;
    ri = ro - 2 * W;
  } else {
    ri = Hp / 6;
    ro = ri + 2 * W;
  }
  FillBackground();
  SkinPen ring = LimitPen(status);
  ring.SetWidth(static_cast<std::uint16_t>(ro - ri + 1));
  drawing_->SetPen(&ring);
  drawing_->SetBrush(nullptr);
  drawing_->Circle(cx, cy, ro);

  const SkinPen limit = LimitPen(status);
  const SkinBrush street(streetColour_, SkinBrush::kSolid);
  drawing_->SetPen(nullptr);
  drawing_->SetBrush(&street);
  const std::uint32_t mask = status.GetLegMask();
  const std::uint32_t legs = mask | 1u;
  const int exitLeg = static_cast<int>(status.GetExitLeg());
  const int entryLeg = static_cast<int>(status.GetEntryLeg());
  bool exitPresent = false;
  bool entryPresent = false;
  SkinPoint exitPoint{};
  SkinPoint entryPoint{};
  for (int leg = 15; leg >= 0; --leg) {
    if (!HasLeg(legs, leg)) continue;
    const double t = LegAngle(leg);
    // The leg ends 5 pixels inside the ring's outer radius, so that no gap opens between the two
    // when a leg is turned.
    Draw(*drawing_, Shape{{cx - W, -cy}, {cx - W, cy - ro + 5}, {cx + W, cy - ro + 5}, {cx + W, -cy}}.Rotated(cx, cy, t));
    // Where the leg meets the ring's lane centre line.
    const SkinPoint onRing = Rotate(cx, cy - (ri + W), cx, cy, t);
    if (leg == exitLeg) {
      exitPresent = true;
      exitPoint = onRing;
    }
    if (leg == entryLeg) {
      entryPresent = true;
      entryPoint = onRing;
    }
  }

  // Taken as the outer edge of a stroke 2A wide, this radius puts the middle of the stroke at ri +
  // W, where onRing and so both end discs lie.
  const int lane = ri + A + W;
  // An exit that is not among the drawn legs has no point on the ring, so neither its path nor its
  // arrow is drawn.
  if (exitPresent) {
    const SkinPen path(2 * A, arrowColour_, SkinPen::kSolid);
    drawing_->SetPen(&path);
    drawing_->SetBrush(nullptr);
    // Arc runs counter-clockwise only, so for clockwise traffic the start and the end change
    // places. The point (cx, cy + 20) merely gives the direction straight down, the approach. For
    // exit 8 the first form passes on the right of the centre, the second on the left. Exit 0 goes
    // all the way round, which an arc with equal ends would not express clearly.
    if (exitLeg == 0) {
      drawing_->Circle(cx, cy, lane);
    } else if (counterClockwise) {
      drawing_->Arc(cx - lane, cy - lane, cx + lane, cy + lane, cx, cy + 20, exitPoint.x, exitPoint.y, 2 * A);
    } else {
      drawing_->Arc(cx - lane, cy - lane, cx + lane, cy + lane, exitPoint.x, exitPoint.y, cx, cy + 20, 2 * A);
    }
  }
  const SkinPen arrowPen(1, arrowColour_, SkinPen::kSolid);
  const SkinBrush arrow(arrowColour_, SkinBrush::kSolid);
  if (entryPresent) {
    drawing_->SetPen(&arrowPen);
    drawing_->SetBrush(&arrow);
    Draw(*drawing_, Shape{{cx - A, -cy}, {cx - A, cy - ri - W}, {cx + A, cy - ri - W}, {cx + A, -cy}}.Rotated(
                        cx, cy, LegAngle(entryLeg)));
    // A disc as wide as the shaft rounds the corner where the entry meets the path on the ring.
    drawing_->Circle(entryPoint.x, entryPoint.y, A);
  }
  if (exitPresent) {
    const int s = exitLeg == 0 ? Hp / 20 : 0;
    drawing_->SetPen(exitLeg == 0 ? &limit : &arrowPen);
    drawing_->SetBrush(&arrow);
    const double t = LegAngle(exitLeg);
    Draw(*drawing_, Shape{{cx + s - A, b + R}, {cx + s - A, cy - ri - W}, {cx + s + A, cy - ri - W}, {cx + s + A, b + R}}
                        .Rotated(cx, cy, t));
    Draw(*drawing_, Shape{{cx + s - R, b + R}, {cx + s + R, b + R}, {cx + s, b}}.Rotated(cx, cy, t));
    drawing_->SetPen(&arrowPen);
    // s is subtracted although the shapes above add it: it is non-zero only for exit 0, where the
    // half turn has moved them to the other side.
    drawing_->Circle(exitPoint.x - s, exitPoint.y, A);
  }
  if (counterClockwise && (mask & 0xC006) == 0) {
    SideStreetStubs(status, cx - 5, cx + 5, Hp - (R - A), R - A, 2 * (R - A));
  }
}

void IconPanel::PaintRampRight(GpsStatusObservable& status) { PaintRamps(status, true); }
void IconPanel::PaintRampLeft(GpsStatusObservable& status) { PaintRamps(status, false); }

void IconPanel::PaintRamps(GpsStatusObservable& status, bool right) {
  if (drawing_ == nullptr) return;
  const IconGeometry& g = geometry_;
  const int W = g.W;
  const int A = g.RampA();
  const int b = g.b;
  const int Hp = g.Hp;
  const int dA = W - A;
  const int q = Hp / 4;
  const int X0 = b + Hp / 2;
  // Yb lies one pixel below the area and Yt above the top edge, so that the streets run out of the
  // icon without leaving a seam.
  const int Yb = b + Hp + 1;
  const int Yt = -1;
  // The left layout mirrors the right one about X0: every offset from X0 and the named points
  // changes its sign.
  const int d = right ? 1 : -1;
  const SkinPoint Q1{X0, Yb - 3 * W - 2};
  const SkinPoint Q2{X0 + d * W, Yb - 3 * W - (W + 1) / 2 - 2};
  const SkinPoint Q3{X0 + d * W, Yt};
  const SkinPoint Q4{X0 + d * 3 * W, Yt};
  const SkinPoint Q5{X0 + d * 3 * W, Yb - (5 * W + 1) / 2 - 2};
  const SkinPoint Q6{X0, Yb - W - 2};
  // The main road runs from X0 to its far edge: b + q on the right layout, b + 3q on the left.
  const int roadFar = right ? b + q : b + 3 * q;

  FillBackground();
  const std::uint32_t mask = status.GetLegMask();
  const int exitLeg = static_cast<int>(status.GetExitLeg());
  // The ramps from the lowest to the highest.
  const int rampLegs[4] = {right ? 11 : 1, right ? 10 : 2, right ? 9 : 3, right ? 8 : 4};
  // Leg numbers choose a ramp by its place here, not an angle as in LegAngle; all ramps have the
  // same slope. Without a ramp only the background stays, and the return also guarantees that
  // ramps.back() and ramps[0] exist below.
  int k = 0;
  for (int leg : rampLegs) k += HasLeg(mask, leg) ? 1 : 0;
  if (k == 0) return;
  std::vector<std::array<SkinPoint, 4>> ramps;
  int exitRamp = -1;
  int Y = Q5.y;
  for (int leg : rampLegs) {
    if (!HasLeg(mask, leg)) continue;
    // Few ramps are all drawn wide; among many only the one taken is.
    const int m = (leg == exitLeg || k < 3) ? 2 * W : W;
    // With W = 14, two ramps are each 28 high with gaps of 28. Of four, the one taken is 28 high,
    // the others 14, and the gaps are 14.
    const int gap = k < 3 ? 2 * W : W;
    if (leg == exitLeg) exitRamp = static_cast<int>(ramps.size());
    ramps.push_back({SkinPoint{Q5.x, Y}, SkinPoint{Q5.x + d * Hp, Y - Hp / 2}, SkinPoint{Q5.x + d * Hp, Y - Hp / 2 - m},
                     SkinPoint{Q5.x, Y - m}});
    // Y moves up by the ramp and its gap, so the list stays ordered from the lowest ramp to the
    // highest.
    Y = Y - m - gap;
  }

  // The streets form one closed outline. It starts at the upper end of the parallel road, goes
  // down its inner side, round the main road and back up through Q6 and Q5, then out and back
  // along each ramp. Changing the order of the points would make the outline cross itself.
  std::vector<SkinPoint> street;
  if (!right && HasLeg(mask, 4)) {
    // The parallel road runs on to the top edge past the highest ramp.
    street = {Q4, Q3};
  } else {
    // The second point continues the highest ramp's upper edge, 2W across and W down, so the
    // parallel road ends in line with that ramp.
    const SkinPoint P = ramps.back()[3];
    street = {P, SkinPoint{P.x - d * 2 * W, P.y + W}};
  }
  for (const SkinPoint& p : {Q2, Q1, SkinPoint{X0, b - 1}, SkinPoint{roadFar, b - 1}, SkinPoint{roadFar, Yb},
                             SkinPoint{X0, Yb}, Q6, Q5}) {
    street.push_back(p);
  }
  for (const auto& ramp : ramps) street.insert(street.end(), ramp.begin(), ramp.end());
  const SkinBrush streetBrush(streetColour_, SkinBrush::kSolid);
  drawing_->SetPen(nullptr);
  drawing_->SetBrush(&streetBrush);
  drawing_->Polygon(street.data(), static_cast<int>(street.size()));

  const SkinPen arrowPen(1, arrowColour_, SkinPen::kSolid);
  const SkinBrush arrow(arrowColour_, SkinBrush::kSolid);
  drawing_->SetPen(&arrowPen);
  drawing_->SetBrush(&arrow);
  // Only the right layout has this case. The return leaves out the connector and the joint, since
  // the arrow stays on the main road.
  if (right && exitLeg == 6) {
    // Straight on along the main road.
    const int X = 3 * W / 2 - A + b + q;
    const int Yh = b + A + 2 * dA + 1;
    const SkinPoint straight[] = {{X, Yb}, {X, Yh}, {X - 2 * dA, Yh}, {X + A, Yh - 2 * dA - A},
                                  {X + 2 * A + 2 * dA, Yh}, {X + 2 * A, Yh}, {X + 2 * A, Yb}};
    drawing_->Polygon(straight, 7);
    return;
  }
  const int shaftLeft = right ? b + q + dA : X0 + dA;
  const int shaftRight = right ? X0 - dA : b + 3 * q - dA;
  // The connector leads the arrow from the main road across to the parallel road, following the
  // slant between Q1 and Q2.
  const SkinPoint connector[] = {{Q1.x - d * 2 * W, Q1.y + dA + W},
                                 {Q2.x + d * 2 * dA, Q2.y},
                                 {Q5.x - d * dA, Q5.y - dA / 2},
                                 {Q6.x - d * 2 * W, Q6.y - dA + W}};
  auto shaftAndConnector = [&] {
    drawing_->Rectangle(shaftLeft, Q6.y - dA, shaftRight, Yb);
    drawing_->Polygon(connector, 4);
  };
  shaftAndConnector();
  // C2 repeats the connector's third corner, so the next part of the arrow begins exactly where
  // the connector ends.
  const SkinPoint C2{Q5.x - d * dA, Q5.y - dA / 2};
  const int parallelExit = right ? 7 : 5;
  if (exitLeg == parallelExit) {
    // Staying on the parallel road: up it to a head whose tip touches the top margin.
    const int Yh = b + dA + W + 1;
    const SkinPoint stay[] = {C2,
                              {C2.x, Yh},
                              {C2.x + d * 2 * dA, Yh},
                              {C2.x - d * A, b + 1},
                              {Q2.x - d * dA, Yh},
                              {Q2.x + d * dA, Yh},
                              {Q2.x + d * dA, Q2.y + dA}};
    drawing_->Polygon(stay, 7);
  } else {
    // Up a ramp: the exit's own, or the lowest when the exit names none.
    const SkinPoint r = ramps[static_cast<std::size_t>(exitRamp >= 0 ? exitRamp : 0)][0];
    const SkinPoint toRamp[] = {C2, {r.x - d * dA, r.y - dA - 1}, {Q2.x + d * dA, r.y - dA - 1}, {Q2.x + d * dA, Q2.y + dA}};
    drawing_->Polygon(toRamp, 4);
    // The conversions cut towards zero: k24 is about 0.83, so A = 10 gives e1 = 8 and e2 = -16.
    const double k24 = std::cos(24.0 * std::numbers::pi / 180.0) * std::cos(24.0 * std::numbers::pi / 180.0);
    const int e1 = static_cast<int>(A * k24);
    const int e2 = static_cast<int>(-2 * A * k24);
    // B0 lies on the ramp's lower edge, extended back to the parallel road and raised by dA. B1
    // lies 6 dA inside the icon's far side, with its height falling by about half the distance in
    // x, so the arrow keeps the slope of the ramp.
    const SkinPoint B0{r.x - d * (2 * W - dA), r.y + (2 * W - dA) / 2 - dA};
    const SkinPoint B1 = right ? SkinPoint{b - 6 * dA + Hp, B0.y + (6 * dA - Hp + B0.x) / 2 - 1}
                               : SkinPoint{b + 6 * dA, B0.y - (B0.x - 6 * dA) / 2 - 1};
    const SkinPoint along[] = {B0,
                               B1,
                               {B1.x + d * dA, B1.y + 2 * dA},
                               {B1.x + d * 5 * dA, B1.y - (5 * dA) / 2 - A},
                               {B1.x - d * (dA + e1), B1.y + e2 - 2 * dA},
                               {B1.x - d * e1, B1.y + e2},
                               {B0.x, B0.y - 2 * A}};
    drawing_->Polygon(along, 7);
  }
  shaftAndConnector();
  // The joint where the arrow leaves the main road.
  const int jointLeft = right ? b + q + dA : b + 3 * q - dA - 3 * W / 2;
  // The top is level with the connector's first corner, and the ellipse touches the shaft's outer
  // side: on the right layout jointLeft equals shaftLeft, on the left one jointLeft + 3W / 2
  // equals shaftRight.
  const int jointTop = Q1.y + dA + W;
  drawing_->Ellipse(jointLeft, jointTop, jointLeft + 3 * W / 2, jointTop + 3 * W / 2);
}
