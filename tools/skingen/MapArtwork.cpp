/*
 * Draws the map's small pictures (vehicles, north arrow, compass, status icons, signs) as 24-bit
 * strips of square frames stacked top to bottom, and the sky as one gradient image. A picture is a
 * list of coloured polygons in unit coordinates, listed back to front, so a later shape covers an
 * earlier one. The public functions build or turn such a list for each frame and hand it to
 * DrawFrames, which scales it, draws it and cuts it out against the transparent colour; DrawSky
 * paints its board directly. No state is kept between calls, and a drawing function returns null
 * when a surface or board cannot be made.
 */
#include "tools/skingen/MapArtwork.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "tools/skingen/ArtBoard.h"

namespace {

// A filled polygon in unit coordinates: the frame spans -1 .. 1 both ways, y grows downwards.
struct Shape {
  // Corners in order round the outline. The outline may be concave, as the battery's flash and the
  // telephone handle are.
  std::vector<FloatPoint> points;
  ArtColour colour;
};
using Picture = std::vector<Shape>;

constexpr ArtColour kInk{20, 20, 24};
// Doubles as full coverage in DrawFrames' mask, where its red value is read back as 0 to 255, so
// it has to stay pure white.
constexpr ArtColour kWhite{255, 255, 255};

Shape Poly(std::initializer_list<FloatPoint> points, ArtColour colour) { return Shape{points, colour}; }

// A polygon of 48 corners stands in for the curve. Its edges cut inside the true circle by about
// 0.002 of the radius, under a tenth of a pixel at a radius of 40 pixels.
Shape Ellipse(double cx, double cy, double rx, double ry, ArtColour colour) {
  Shape shape{{}, colour};
  constexpr int kSteps = 48;
  for (int i = 0; i < kSteps; ++i) {
    const double a = 2 * std::numbers::pi * i / kSteps;
    shape.points.push_back({static_cast<float>(cx + rx * std::cos(a)), static_cast<float>(cy + ry * std::sin(a))});
  }
  return shape;
}

Shape Box(double x1, double y1, double x2, double y2, ArtColour colour) {
  return Poly({{static_cast<float>(x1), static_cast<float>(y1)},
               {static_cast<float>(x2), static_cast<float>(y1)},
               {static_cast<float>(x2), static_cast<float>(y2)},
               {static_cast<float>(x1), static_cast<float>(y2)}},
              colour);
}

// The same polygon grown around its own centre: its outline when drawn first in a dark colour.
Shape Grown(const Shape& shape, double factor, ArtColour colour) {
  // The centre is the mean of the corners, not of the area, so the shape needs at least one point.
  // The border comes out wider where the shape reaches further: with factor 1.14 a corner 0.46
  // from the centre moves to 0.524, while one at 0.3 moves only to 0.342.
  double cx = 0, cy = 0;
  for (const FloatPoint& p : shape.points) {
    cx += p.x;
    cy += p.y;
  }
  cx /= static_cast<double>(shape.points.size());
  cy /= static_cast<double>(shape.points.size());
  Shape grown{{}, colour};
  for (const FloatPoint& p : shape.points) {
    grown.points.push_back({static_cast<float>(cx + (p.x - cx) * factor), static_cast<float>(cy + (p.y - cy) * factor)});
  }
  return grown;
}

// Turned about the frame's centre by degrees, clockwise on the screen.
Picture Turned(const Picture& picture, double degrees) {
  // Because y grows downwards, this matrix turns clockwise for positive degrees: at 90 the point
  // (0, -1) at the top goes to (1, 0) on the right.
  const double a = degrees * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  Picture turned = picture;
  for (Shape& shape : turned) {
    for (FloatPoint& p : shape.points) {
      const double x = p.x, y = p.y;
      p = {static_cast<float>(x * c - y * s), static_cast<float>(x * s + y * c)};
    }
  }
  return turned;
}

// ---- The vehicles seen from above, pointing up.

Picture CarFromAbove() {
  // The body is kept as a named shape because it is used twice: grown in ink for the outline, then
  // in red on top. The two windows come last so that the body does not hide them.
  const Shape body = Poly({{-0.3f, -0.92f}, {0.3f, -0.92f}, {0.46f, -0.74f}, {0.46f, 0.8f}, {0.34f, 0.92f},
                           {-0.34f, 0.92f}, {-0.46f, 0.8f}, {-0.46f, -0.74f}},
                          {214, 38, 46});
  return {Grown(body, 1.14, kInk), body,
          Poly({{-0.36f, -0.36f}, {0.36f, -0.36f}, {0.3f, -0.08f}, {-0.3f, -0.08f}}, {70, 92, 124}),
          Poly({{-0.3f, 0.5f}, {0.3f, 0.5f}, {0.34f, 0.68f}, {-0.34f, 0.68f}}, {70, 92, 124})};
}

// The triangle gives the direction of a figure that looks nearly the same front and back. It
// stands clear of the head: its base is at y = -0.5, the head's outline begins at -0.28.
Picture PedestrianFromAbove() {
  return {Ellipse(0, 0.05, 0.62, 0.34, kInk), Ellipse(0, 0.05, 0.54, 0.27, {40, 118, 220}),
          Poly({{0, -0.92f}, {0.26f, -0.5f}, {-0.26f, -0.5f}}, kInk), Ellipse(0, 0.02, 0.3, 0.3, kInk),
          Ellipse(0, 0.02, 0.23, 0.23, {240, 200, 160})};
}

// wheel and bar are half widths, of the wheels' line and of the handlebar. The white box under the
// wheels leaves a rim 0.06 wide, which keeps the thin dark line visible on a dark map.
Picture TwoWheelerFromAbove(double wheel, double bar, ArtColour body, double bodyRadius) {
  return {Box(-wheel - 0.06, -0.96, wheel + 0.06, 0.96, kWhite), Box(-wheel, -0.92, wheel, 0.92, kInk),
          Box(-bar, -0.58, bar, -0.46, kInk), Ellipse(0, 0.12, bodyRadius + 0.07, bodyRadius + 0.07, kInk),
          Ellipse(0, 0.12, bodyRadius, bodyRadius, body), Ellipse(0, -0.02, 0.16, 0.16, kInk)};
}

// ---- The vehicles from behind and above, for the 3D view.

Picture CarFromBehind() {
  // The wheels are listed before the body, so only their lower ends show: they reach from 0.5 to
  // 0.86 and the body's outline covers them down to about 0.64. The cabin follows the body because
  // it overlaps the body's top edge.
  const Shape body = Poly({{-0.86f, 0.1f}, {0.86f, 0.1f}, {0.9f, 0.62f}, {-0.9f, 0.62f}}, {214, 38, 46});
  return {Box(-0.8, 0.5, -0.48, 0.86, kInk), Box(0.48, 0.5, 0.8, 0.86, kInk), Grown(body, 1.08, kInk), body,
          Poly({{-0.56f, -0.42f}, {0.56f, -0.42f}, {0.78f, 0.12f}, {-0.78f, 0.12f}}, kInk),
          Poly({{-0.5f, -0.34f}, {0.5f, -0.34f}, {0.68f, 0.08f}, {-0.68f, 0.08f}}, {96, 120, 156}),
          Box(-0.84, 0.22, -0.56, 0.36, {255, 200, 40}), Box(0.56, 0.22, 0.84, 0.36, {255, 200, 40})};
}

Picture PedestrianFromBehind() {
  return {Box(-0.3, 0.4, -0.06, 0.95, kInk), Box(0.06, 0.4, 0.3, 0.95, kInk),
          Ellipse(0, 0.12, 0.44, 0.42, kInk), Ellipse(0, 0.12, 0.37, 0.35, {40, 118, 220}),
          Ellipse(0, -0.5, 0.27, 0.27, kInk), Ellipse(0, -0.5, 0.2, 0.2, {110, 70, 40})};
}

// wheel is the half width of the tyre seen end on. The one body colour fills both the torso and
// the head above it.
Picture TwoWheelerFromBehind(double wheel, ArtColour body) {
  return {Ellipse(0, 0.58, wheel + 0.06, 0.4, kWhite), Ellipse(0, 0.58, wheel, 0.36, kInk),
          Box(-0.6, -0.12, 0.6, -0.02, kInk), Ellipse(0, 0.12, 0.4, 0.32, kInk),
          Ellipse(0, 0.12, 0.33, 0.26, body), Ellipse(0, -0.42, 0.24, 0.24, kInk),
          Ellipse(0, -0.42, 0.17, 0.17, body)};
}

// Bicycle and motorcycle share their shapes and differ only in colour and in the widths passed
// here. The car leaves the switch and is drawn by the last line, as would be a value outside the
// enumeration.
Picture Vehicle(VehicleArt vehicle, bool perspective) {
  constexpr ArtColour kBicycle{40, 160, 70};
  constexpr ArtColour kMotorcycle{236, 130, 20};
  switch (vehicle) {
    case VehicleArt::kPedestrian:
      return perspective ? PedestrianFromBehind() : PedestrianFromAbove();
    case VehicleArt::kBicycle:
      return perspective ? TwoWheelerFromBehind(0.07, kBicycle) : TwoWheelerFromAbove(0.06, 0.42, kBicycle, 0.28);
    case VehicleArt::kMotorcycle:
      return perspective ? TwoWheelerFromBehind(0.14, kMotorcycle)
                         : TwoWheelerFromAbove(0.13, 0.5, kMotorcycle, 0.34);
    case VehicleArt::kCar:
      break;
  }
  return perspective ? CarFromBehind() : CarFromAbove();
}

// ---- The north arrow and the compass rose, north up.

Picture NorthArrow() {
  return {Ellipse(0, 0, 0.96, 0.96, kInk), Ellipse(0, 0, 0.86, 0.86, kWhite),
          Poly({{0, -0.78f}, {0.34f, 0}, {-0.34f, 0}}, {214, 38, 46}),
          Poly({{0, 0.78f}, {0.34f, 0}, {-0.34f, 0}}, {150, 150, 156})};
}

Picture CompassRose() {
  Picture rose{Ellipse(0, 0, 0.98, 0.98, kInk), Ellipse(0, 0, 0.9, 0.9, {236, 240, 246}),
               Ellipse(0, 0, 0.62, 0.62, {200, 208, 220})};
  // The four small points between the main ones.
  for (int k = 0; k < 4; ++k) {
    // Each point is drawn pointing north and then turned into place, here to 45, 135, 225 and 315
    // degrees. The picture holds a single shape, so front() is the whole of it.
    const Picture point{Poly({{0, -0.6f}, {0.13f, 0}, {-0.13f, 0}}, {150, 150, 156})};
    rose.push_back(Turned(point, 45 + 90 * k).front());
  }
  for (int k = 0; k < 4; ++k) {
    // The main points come after the small ones and cover their inner ends. Only k = 0, which is
    // not turned, is north and gets the red.
    const Picture point{Poly({{0, -0.86f}, {0.2f, 0}, {-0.2f, 0}}, k == 0 ? ArtColour{214, 38, 46} : kInk)};
    rose.push_back(Turned(point, 90 * k).front());
  }
  // Hides the middle, where the bases of all eight points cross.
  rose.push_back(Ellipse(0, 0, 0.1, 0.1, kWhite));
  return rose;
}

// Pixels are stored blue, green, red, three bytes each, and rows are stride bytes apart. Nothing
// checks x and y, so the caller must keep them inside the surface. Get reads the same layout and
// has to change together with this.
void Put(Surface* surface, int x, int y, ArtColour c) {
  std::uint8_t* pixel = surface->GetBits() + static_cast<std::size_t>(y) * surface->GetStride() + x * 3;
  pixel[0] = c.blue;
  pixel[1] = c.green;
  pixel[2] = c.red;
}

ArtColour Get(Surface* surface, int x, int y) {
  const std::uint8_t* pixel = surface->GetBits() + static_cast<std::size_t>(y) * surface->GetStride() + x * 3;
  return {pixel[2], pixel[1], pixel[0]};
}

// Draws picture(frame) into each square frame of a strip. A pixel at least half covered takes the
// pictures' colour with the magenta around it taken out; the others stay magenta, so that the
// transparent colour leaves no pink fringe on the map.
SurfacePtr DrawFrames(int size, int frames, const std::function<Picture(int)>& picture) {
  // The strip is the result; the other two hold one frame at a time and are overwritten by the
  // next: colour the picture reduced over magenta, cover the same shapes in white on black.
  SurfacePtr strip(CreateDibSurface(size, size * frames, PixelFormats::kRgb24));
  SurfacePtr colour(CreateDibSurface(size, size, PixelFormats::kRgb24));
  SurfacePtr cover(CreateDibSurface(size, size, PixelFormats::kRgb24));
  if (strip == nullptr || strip->GetBits() == nullptr || colour == nullptr || cover == nullptr) return nullptr;
  const double half = size / 2.0;
  // A margin of half a pixel keeps the outline inside the frame.
  const double unit = half - 0.5;
  for (int frame = 0; frame < frames; ++frame) {
    // New boards for each frame, so that nothing of the previous frame shows through.
    Board paint(size, size);
    Board mask(size, size);
    if (!paint.Ready() || !mask.Ready()) return nullptr;
    paint.Fill(kMapArtTransparent);
    mask.Fill({0, 0, 0});
    for (const Shape& shape : picture(frame)) {
      std::vector<FloatPoint> points;
      for (const FloatPoint& p : shape.points) {
        points.push_back({static_cast<float>(half + p.x * unit), static_cast<float>(half + p.y * unit)});
      }
      // Both boards get the same polygons, so that a pixel's coverage in the mask matches the
      // share of magenta mixed into its colour. A shape drawn on only one of them would break the
      // unmixing below.
      paint.Polygon(points, shape.colour);
      mask.Polygon(points, kWhite);
    }
    paint.ReduceInto(colour.get(), 0);
    mask.ReduceInto(cover.get(), 0);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // The mask is grey, so one channel is enough: 0 is untouched ground, 255 fully covered.
        const int c = Get(cover.get(), x, y).red;
        ArtColour out = kMapArtTransparent;
        // The threshold also keeps the divisor in unmix well away from zero.
        if (c >= 128) {
          const ArtColour mixed = Get(colour.get(), x, y);
          auto unmix = [c](int value, int ground) {
            // Solves value = (c * colour + (255 - c) * ground) / 255 for colour. An ink edge with
            // red 20 and c = 128 over the magenta's 255 is mixed to 137, and (137 * 255 - 127 *
            // 255) / 128 gives back 19. Rounding can push the result slightly out of range, hence
            // the clamp before the narrowing to a byte.
            const int v = (value * 255 - (255 - c) * ground) / c;
            return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
          };
          out = {unmix(mixed.red, kMapArtTransparent.red), unmix(mixed.green, kMapArtTransparent.green),
                 unmix(mixed.blue, kMapArtTransparent.blue)};
          // A drawn pixel never reads as the transparent colour.
          if (out.red == 255 && out.green == 0 && out.blue == 255) out.green = 1;
        }
        Put(strip.get(), x, frame * size + y, out);
      }
    }
  }
  return strip;
}

}  // namespace

const char* VehicleStripFile(VehicleArt vehicle, bool perspective) {
  // Rows are flat and perspective, columns follow the numeric values of VehicleArt, so a change to
  // that enumeration's order or length has to be repeated here. The strings are static and need no
  // freeing.
  static const char* const kFiles[2][kVehicleArts] = {
      {"Vehicle2D_Car.png", "Vehicle2D_Pedestrian.png", "Vehicle2D_Bicycle.png", "Vehicle2D_Motorcycle.png"},
      {"Vehicle3D_Car.png", "Vehicle3D_Pedestrian.png", "Vehicle3D_Bicycle.png", "Vehicle3D_Motorcycle.png"}};
  return kFiles[perspective ? 1 : 0][static_cast<int>(vehicle)];
}

// The turned frames are drawn afresh from turned polygons rather than from turned pixels, so their
// edges stay as clean as the upright one's. The perspective view has a single frame. In the flat
// strip the frame a quarter of the way down is turned by -90 degrees and points left.
SurfacePtr DrawVehicleStrip(VehicleArt vehicle, bool perspective, int size) {
  const Picture upright = Vehicle(vehicle, perspective);
  if (perspective) return DrawFrames(size, 1, [&](int) { return upright; });
  // Counter-clockwise: frame i answers a course i steps to the left of the map's up.
  return DrawFrames(size, kVehicleStates,
                    [&](int i) { return Turned(upright, -360.0 * i / kVehicleStates); });
}

// Turns clockwise, the opposite way to the vehicle strip: the frame a quarter of the way down
// points right. The compass strip runs the same way.
SurfacePtr DrawNorthArrowStrip(int size) {
  const Picture arrow = NorthArrow();
  return DrawFrames(size, kNorthArrowStates, [&](int k) { return Turned(arrow, 360.0 * k / kNorthArrowStates); });
}

SurfacePtr DrawCompassStrip(int size) {
  const Picture rose = CompassRose();
  return DrawFrames(size, kCompassStates, [&](int k) { return Turned(rose, 360.0 * k / kCompassStates); });
}

SurfacePtr DrawSignalStrip(int size) {
  // Four bars rising to the right; frame k lights k + 1 of them green, frame 0 one red bar.
  return DrawFrames(size, kMapSignalStates, [](int k) {
    Picture bars{Box(-0.98, -0.98, 0.98, 0.98, kInk), Box(-0.9, -0.9, 0.9, 0.9, kWhite)};
    for (int bar = 0; bar < 4; ++bar) {
      const double left = -0.75 + bar * 0.4;
      // Bars share the bottom edge 0.75 and their tops rise by 0.35 each, from 0.35 for the first
      // to -0.7 for the last, which stays inside the white field ending at -0.9.
      const double top = 0.7 - (bar + 1) * 0.35;
      // Frame 0 colours its first bar red, and frame 1 already lights two, so no frame shows a
      // single green bar.
      const ArtColour colour = k == 0 ? (bar == 0 ? ArtColour{214, 38, 46} : ArtColour{200, 204, 210})
                                      : (bar <= k ? ArtColour{40, 160, 70} : ArtColour{200, 204, 210});
      bars.push_back(Box(left, top, left + 0.28, 0.75, colour));
    }
    return bars;
  });
}

SurfacePtr DrawBatteryStrip(int size) {
  // A battery lying on its side: frames 0 to 2 one to three segments of charge, frames 3 to 5 the
  // same with the charging flash.
  return DrawFrames(size, kMapBatteryStates, [](int k) {
    Picture battery{Box(-0.95, -0.55, 0.8, 0.55, kInk), Box(0.8, -0.25, 0.95, 0.25, kInk),
                    Box(-0.85, -0.45, 0.7, 0.45, kWhite)};
    // The remainder gives the charge and k >= 3 the flash: frame 4 has two segments and is
    // charging.
    const int segments = k % 3 + 1;
    // Red warns of a low charge only while not charging: frame 0 is red, frame 3 shows the same
    // single segment in green.
    const ArtColour colour = segments == 1 && k < 3 ? ArtColour{214, 38, 46} : ArtColour{40, 160, 70};
    // Segments are 0.42 wide at a pitch of 0.5, so the third ends at 0.64, within the white
    // field's 0.7.
    for (int i = 0; i < segments; ++i) battery.push_back(Box(-0.78 + i * 0.5, -0.38, -0.36 + i * 0.5, 0.38, colour));
    if (k >= 3) battery.push_back(Poly({{0.05f, -0.5f}, {-0.25f, 0.05f}, {0.0f, 0.05f}, {-0.1f, 0.5f}, {0.25f, -0.1f}, {0.0f, -0.1f}}, {255, 200, 40}));
    return battery;
  });
}

SurfacePtr DrawModeIconStrip(int size) {
  return DrawFrames(size, kMapModeStates, [](int frame) {
    // The strip runs backwards: the first frame has the highest code and the last one code 1.
    // Codes above 3 repeat the modes with a blue ring, so code 5 is mode 2 as a variant.
    const int code = kMapModeStates - frame;
    const bool variant = code > 3;
    const int mode = variant ? code - 3 : code;  // 1 free, 2 following, 3 autozoom
    const ArtColour ring = variant ? ArtColour{40, 100, 200} : kInk;
    Picture icon{Ellipse(0, 0, 0.96, 0.96, ring), Ellipse(0, 0, 0.82, 0.82, kWhite)};
    if (mode == 1) {
      icon.push_back(Box(-0.62, -0.07, 0.62, 0.07, kInk));
      icon.push_back(Box(-0.07, -0.62, 0.07, 0.62, kInk));
      icon.push_back(Ellipse(0, 0, 0.2, 0.2, {214, 38, 46}));
    } else {
      // Autozoom moves the arrow left to make room for the magnifying glass, which is drawn over
      // the arrow's right corner.
      const double shift = mode == 3 ? -0.18 : 0.0;
      icon.push_back(Poly({{static_cast<float>(shift), -0.66f},
                           {static_cast<float>(shift + 0.42), 0.5f},
                           {static_cast<float>(shift), 0.26f},
                           {static_cast<float>(shift - 0.42), 0.5f}},
                          {214, 38, 46}));
      if (mode == 3) {
        icon.push_back(Ellipse(0.42, 0.3, 0.3, 0.3, kInk));
        icon.push_back(Ellipse(0.42, 0.3, 0.19, 0.19, kWhite));
        icon.push_back(Poly({{0.58f, 0.5f}, {0.68f, 0.42f}, {0.86f, 0.66f}, {0.76f, 0.74f}}, kInk));
      }
    }
    return icon;
  });
}

SurfacePtr DrawRoadMarkStrip(int size) {
  return DrawFrames(size, kRoadMarkStates, [](int frame) {
    Picture mark{Box(-0.96, -0.96, 0.96, 0.96, kInk), Box(-0.84, -0.84, 0.84, 0.84, {250, 250, 250})};
    if (frame == 0) {
      mark.push_back(Poly({{-0.3f, -0.78f}, {0.3f, -0.78f}, {0.56f, 0.78f}, {-0.56f, 0.78f}}, {110, 114, 122}));
      for (int dash = 0; dash < 3; ++dash) {
        // Dashes start at -0.66, -0.16 and 0.34, and the last ends at 0.6, short of the road's
        // lower edge at 0.78.
        const double top = -0.66 + dash * 0.5;
        mark.push_back(Box(-0.05, top, 0.05, top + 0.26, kWhite));
      }
    } else {
      const ArtColour blue{40, 100, 200};
      // Stem, crossbar and head make one arrow bending to the right. They overlap in the same
      // colour, so no seam shows, and the head is centred on the crossbar at y = 0.02.
      mark.push_back(Box(-0.5, -0.1, -0.26, 0.74, blue));
      mark.push_back(Box(-0.5, -0.1, 0.2, 0.14, blue));
      mark.push_back(Poly({{0.14f, -0.38f}, {0.64f, 0.02f}, {0.14f, 0.42f}}, blue));
    }
    return mark;
  });
}

SurfacePtr DrawTelephoneStrip(int size) {
  return DrawFrames(size, kTelephoneStates, [](int frame) {
    // Frame 0 is green, any other frame grey.
    const ArtColour colour = frame == 0 ? ArtColour{40, 160, 70} : ArtColour{150, 150, 156};
    const Shape handle = Poly({{-0.62f, -0.5f}, {-0.3f, -0.72f}, {-0.12f, -0.4f}, {-0.3f, -0.22f}, {0.22f, 0.3f},
                               {0.4f, 0.12f}, {0.72f, 0.3f}, {0.5f, 0.62f}, {0.2f, 0.66f}, {-0.2f, 0.4f},
                               {-0.5f, 0.06f}, {-0.66f, -0.24f}},
                              colour);
    return Picture{Ellipse(0, 0, 0.96, 0.96, kInk), Ellipse(0, 0, 0.86, 0.86, kWhite), Grown(handle, 1.12, kInk),
                   handle};
  });
}

SurfacePtr DrawGimmickStrip(int size) {
  // Wings up, level, down, level.
  static constexpr float kWingTip[kGimmickStates] = {-0.7f, -0.1f, 0.45f, -0.1f};
  return DrawFrames(size, kGimmickStates, [](int frame) {
    // Only the wings move: the roots at the body are fixed, and the middle of each wing follows
    // the tip by half. With the tip at -0.7 the middle's upper edge is at -0.4, with the tip at
    // 0.45 it is at 0.175. The second polygon mirrors the first.
    const float tip = kWingTip[frame];
    const ArtColour bird{60, 64, 72};
    return Picture{Poly({{-0.9f, tip}, {-0.45f, tip * 0.5f - 0.05f}, {0.0f, 0.05f}, {-0.1f, 0.2f}, {-0.5f, tip * 0.5f + 0.12f}},
                        bird),
                   Poly({{0.9f, tip}, {0.45f, tip * 0.5f - 0.05f}, {0.0f, 0.05f}, {0.1f, 0.2f}, {0.5f, tip * 0.5f + 0.12f}},
                        bird),
                   Ellipse(0, 0.12, 0.16, 0.12, bird)};
  });
}

SurfacePtr DrawSky(int width, int height, bool night) {
  SurfacePtr sky(CreateDibSurface(width, height, PixelFormats::kRgb24));
  if (sky == nullptr || sky->GetBits() == nullptr) return nullptr;
  Board board(width, height);
  if (!board.Ready()) return nullptr;
  // The colours meet the map's far edge: the day's pale blue haze, the night's dark blue.
  const ArtColour top = night ? ArtColour{8, 12, 34} : ArtColour{52, 96, 210};
  const ArtColour horizon = night ? ArtColour{40, 52, 96} : ArtColour{186, 208, 240};
  // Fills the whole board, so the stars have to come after it.
  board.RoundRect(0, 0, width, height, 0, top, horizon);
  if (night) {
    // Stars at fixed places spread by a small multiplicative sequence, so every run draws the same.
    std::uint32_t seed = 12345;
    // One star for every 400 pixels of the image: 400 x 100 gives 100.
    const int stars = width * height / 400;
    for (int i = 0; i < stars; ++i) {
      // The unsigned arithmetic wraps by definition, which the sequence relies on. The low bits of
      // such a sequence repeat quickly, so they are shifted out before the remainder is taken.
      // Each star uses two steps, x before y; swapping them changes the night sky.
      seed = seed * 1103515245u + 12345u;
      const double x = (seed >> 8) % static_cast<std::uint32_t>(width);
      seed = seed * 1103515245u + 12345u;
      // Stars keep to the upper two thirds, away from the horizon. The maximum avoids a remainder
      // by zero when the height is 1.
      const double y = (seed >> 8) % static_cast<std::uint32_t>(std::max(1, height * 2 / 3));
      board.Circle(x + 0.5, y + 0.5, i % 5 == 0 ? 0.9 : 0.6, {236, 236, 210});
    }
  }
  board.ReduceInto(sky.get(), 0);
  return sky;
}

SurfacePtr DrawItemInfoIcon() {
  return DrawFrames(kItemInfoSize, 1, [](int) {
    const ArtColour blue{40, 100, 200};
    return Picture{Ellipse(0, 0, 0.96, 0.96, blue), Ellipse(0, -0.5, 0.14, 0.14, kWhite),
                   Box(-0.12, -0.24, 0.12, 0.6, kWhite), Box(-0.26, 0.5, 0.26, 0.64, kWhite)};
  });
}

SurfacePtr DrawItemIconStrip() {
  SurfacePtr strip(CreateDibSurface(kItemRoadWidth, kItemStripHeight, PixelFormats::kRgb24));
  if (strip == nullptr || strip->GetBits() == nullptr) return nullptr;
  for (int y = 0; y < kItemStripHeight; ++y) {
    // The sign covers only part of the strip, so the rest has to be made transparent first.
    for (int x = 0; x < kItemRoadWidth; ++x) Put(strip.get(), x, y, kMapArtTransparent);
  }
  // A square frame drawn 30 wide keeps the sign's proportions; its middle 18 rows are the icon.
  SurfacePtr frame = DrawFrames(kItemRoadWidth, 1, [](int) {
    const ArtColour green{30, 120, 70};
    return Picture{Box(-0.96, -0.56, 0.96, 0.56, kInk), Box(-0.88, -0.48, 0.88, 0.48, green),
                   Box(-0.66, -0.16, 0.66, -0.04, kWhite), Box(-0.66, 0.08, 0.36, 0.2, kWhite)};
  });
  if (frame == nullptr) return nullptr;
  // With a width of 30 and a height of 18 this skips 6 rows. The sign's outline lies between about
  // 6.9 and 23.1 in the frame, so rows 6 to 23 hold all of it.
  const int skip = (kItemRoadWidth - kItemRoadHeight) / 2;
  for (int y = 0; y < kItemRoadHeight; ++y) {
    // The frame's transparent pixels are copied as they are, so the sign's surroundings stay
    // transparent in the strip.
    for (int x = 0; x < kItemRoadWidth; ++x) Put(strip.get(), x, kItemRoadTop + y, Get(frame.get(), x, skip + y));
  }
  return strip;
}
