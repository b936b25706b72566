// One scene drawn through the direct-pixel paths into every direct format and compared with golden
// bytes (a hash of the pixel memory, plus pixels worked out by hand). The scene is also written as
// PNG pictures (graphics_scene_<format>.png beside the test program) for people to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "graphics/render/DirectRenderers.h"
#include "graphics/render/PixelKernels.h"
#include "graphics/surface/DibSurface.h"
#include "support/SurfaceReader.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

struct SceneDeleter {
  void operator()(Surface* s) const { s->Release(); }
};
using SceneSurfacePtr = std::unique_ptr<Surface, SceneDeleter>;

std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

// An 8 x 8 source image of a format: a colour gradient (grey ramp for format 2; alpha ramp for 7).
SceneSurfacePtr Source(PixelFormat format) {
  SceneSurfacePtr surface(CreateDibSurface(8, 8, format));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* p = surface->GetBits() + y * surface->GetStride() + x * surface->GetBytesPerPixel();
      const Color4 c{static_cast<std::uint8_t>(x * 36), static_cast<std::uint8_t>(y * 36), 200,
                     static_cast<std::uint8_t>(255 - x * 32)};
      switch (format) {
        case PixelFormats::kGrey8: p[0] = static_cast<std::uint8_t>((x + y) * 18); break;
        case PixelFormats::kRgb444: Pixel444::Pack(c, p); break;
        case PixelFormats::kRgb565: Pixel565::Pack(c, p); break;
        case PixelFormats::kRgb24: Pixel24::Pack(c, p); break;
        default: Pixel32::Pack(c, p); break;
      }
    }
  }
  return surface;
}

void SetTools(Renderer& r, std::int32_t penStyle, std::uint16_t width, Color4 pen, std::int32_t brushStyle,
              Color4 brush) {
  Pen p;
  p.style = penStyle;
  p.width = width;
  p.colour = pen;
  r.pen.Assign(p);
  Brush b;
  b.style = brushStyle;
  b.colour = brush;
  r.SetBrush(b);
}

void DrawScene(Renderer& r) {
  // Background.
  SetTools(r, Pen::kNone, 0, {}, Brush::kSolid, Color4{0, 0, 64, 255});
  r.DrawRectangle(0, 0, kWidth - 1, kHeight - 1);
  // Bordered rectangle.
  SetTools(r, Pen::kSolid, 2, Color4{255, 0, 0, 255}, Brush::kSolid, Color4{255, 255, 0, 255});
  r.DrawRectangle(4, 4, 30, 24);
  // Disc.
  SetTools(r, Pen::kNone, 0, {}, Brush::kSolid, Color4{0, 200, 0, 255});
  r.DrawCircle(48, 14, 10);
  // Translucent polygon over both.
  SetTools(r, Pen::kNone, 0, {}, Brush::kSolid, Color4{255, 255, 255, 128});
  const Point triangle[] = {{10, 18}, {60, 8}, {30, 60}};
  r.DrawPolygonInt(triangle, 3);
  // Lines, opaque and blended.
  SetTools(r, Pen::kSolid, 1, Color4{0, 255, 255, 255}, Brush::kNone, {});
  r.DrawLine(0, 63, 95, 40);
  SetTools(r, Pen::kSolid, 1, Color4{255, 0, 255, 100}, Brush::kNone, {});
  r.DrawLine(95, 0, 60, 63);
  // Blits from every source format.
  const struct {
    PixelFormat format;
    int x, y;
  } blits[] = {{2, 64, 2}, {4, 74, 2}, {5, 84, 2}, {6, 64, 14}, {7, 74, 14}};
  for (const auto& blit : blits) {
    SceneSurfacePtr source = Source(blit.format);
    r.Blit(source.get(), blit.x, blit.y, 8, 8, 0, 0);
  }
  // Masked fill: a soft disc.
  SceneSurfacePtr mask(CreateDibSurface(12, 12, PixelFormats::kGrey8));
  for (int my = 0; my < 12; ++my) {
    for (int mx = 0; mx < 12; ++mx) {
      const int d2 = (mx - 6) * (mx - 6) + (my - 6) * (my - 6);
      mask->GetBits()[my * mask->GetStride() + mx] = static_cast<std::uint8_t>(d2 >= 36 ? 0 : 255 - d2 * 7);
    }
  }
  const Color4 orange{255, 128, 0, 255};
  r.FillMask(&orange, 64, 30, 12, 12, 0, 0, mask.get());
  // Colour key: a checkerboard whose magenta squares stay out.
  SceneSurfacePtr keyed(CreateDibSurface(8, 8, PixelFormats::kRgb565));
  for (int ky = 0; ky < 8; ++ky) {
    for (int kx = 0; kx < 8; ++kx) {
      Pixel565::Pack(((kx / 2 + ky / 2) % 2) ? Color4{255, 0, 255, 255} : Color4{255, 255, 255, 255},
                     keyed->GetBits() + ky * keyed->GetStride() + 2 * kx);
    }
  }
  const Color4 magenta{255, 0, 255, 255};
  r.TransparentBlit(keyed.get(), 80, 30, 8, 8, 0, 0, &magenta);
}

TEST(SceneTest, DirectPathsGiveTheGoldenBytesInEveryFormat) {
  struct Case {
    PixelFormat format;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {PixelFormats::kRgb444, 0x0e7abc448bc12fefull},
      {PixelFormats::kRgb565, 0xca078144f256e73full},
      {PixelFormats::kRgb24, 0x9790e812750b076bull},
      {PixelFormats::kRgb32, 0xe45fda776d36aa0bull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    SceneSurfacePtr surface(CreateDibSurface(kWidth, kHeight, c.format));
    Renderer* renderer = CreateDirectRenderer(surface.get());
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->Begin());
    DrawScene(*renderer);
    renderer->End();
    renderer->Release();
    const std::string picture = BesideTestProgram("graphics_scene_" + std::to_string(c.format) + ".png").string();
    EXPECT_TRUE(WritePng(*surface, picture.c_str(), 4));

    // Worked out by hand: border red, interior yellow, disc green, the triangle's white at half
    // alpha over the dark blue background, the opaque line, the grey blit's first pixel.
    const auto packed = [&](Color4 colour) {
      std::uint8_t p[4] = {};
      switch (c.format) {
        case 4: Pixel444::Pack(colour, p); return Pixel444::Unpack(p);
        case 5: Pixel565::Pack(colour, p); return Pixel565::Unpack(p);
        case 6: Pixel24::Pack(colour, p); return Pixel24::Unpack(p);
        default: Pixel32::Pack(colour, p); return Pixel32::Unpack(p);
      }
    };
    EXPECT_EQ(ColourAt(*surface, 4, 4), packed({255, 0, 0, 255}));
    EXPECT_EQ(ColourAt(*surface, 7, 7), packed({255, 255, 0, 255}));
    EXPECT_EQ(ColourAt(*surface, 48, 5), packed({0, 200, 0, 255}));
    EXPECT_EQ(ColourAt(*surface, 0, 63), packed({0, 255, 255, 255}));
    EXPECT_EQ(ColourAt(*surface, 64, 2), packed({0, 0, 0, 255}));  // grey level 0
    Color4 expected = packed({0, 0, 64, 255});
    std::uint8_t p[4] = {};
    switch (c.format) {
      case 4: Pixel444::Pack(expected, p); BlendInto<Pixel444>(p, {255, 255, 255, 128}); expected = Pixel444::Unpack(p); break;
      case 5: Pixel565::Pack(expected, p); BlendInto<Pixel565>(p, {255, 255, 255, 128}); expected = Pixel565::Unpack(p); break;
      case 6: Pixel24::Pack(expected, p); BlendInto<Pixel24>(p, {255, 255, 255, 128}); expected = Pixel24::Unpack(p); break;
      default: Pixel32::Pack(expected, p); BlendInto<Pixel32>(p, {255, 255, 255, 128}); expected = Pixel32::Unpack(p); break;
    }
    EXPECT_EQ(ColourAt(*surface, 30, 50), expected);

    const std::uint64_t hash = Fnv1a(surface->GetBits(), static_cast<std::size_t>(surface->GetStride()) * kHeight);
    EXPECT_EQ(hash, c.hash) << std::hex << "0x" << hash;
  }
}

}  // namespace
