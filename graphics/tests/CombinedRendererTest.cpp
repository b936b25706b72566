/*
 * Exercises the renderer that joins a direct part, which writes pixels itself, and a GDI part over
 * one bitmap surface. The factory tests cover the choice of class by pixel format and the null
 * result when a part cannot be made. The drawing tests set pen, brush or font on the combined
 * renderer between Begin and End, then look into both parts to see which one was given the work.
 * Pen style decides for polygons and the kind of font for text, while the other operations tested
 * have a fixed part. The last tests cover the device context, the clip and the pixels that result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "graphics/font/GraphicsLib_Font.h"
#include "graphics/render/CombinedRenderers.h"
#include "graphics/surface/DibSurface.h"
#include "support/FailingAllocator.h"
#include "support/MemorySurface.h"
#include "support/SurfaceReader.h"

namespace {

struct RendererDeleter {
  // Needs no null check, because unique_ptr skips the deleter for a null pointer. Declare the
  // pointer after its surface, so that the renderer is released while the surface still exists.
  void operator()(Renderer* r) const { r->Release(); }
};
using RendererPtr = std::unique_ptr<Renderer, RendererDeleter>;

TEST(CreateCombinedRendererTest, PicksTheClassByFormatAndRefusesTheRest) {
  EXPECT_EQ(CreateCombinedRenderer(nullptr), nullptr);
  for (PixelFormat format : {0, 2, 3, 8}) {
    DibSurface surface(4, 4, format);
    EXPECT_EQ(CreateCombinedRenderer(&surface), nullptr) << format;
  }
  DibSurface s4(4, 4, 4), s5(4, 4, 5), s6(4, 4, 6), s7(4, 4, 7);
  RendererPtr r4(CreateCombinedRenderer(&s4)), r5(CreateCombinedRenderer(&s5)), r6(CreateCombinedRenderer(&s6)),
      r7(CreateCombinedRenderer(&s7));
  // A cast from null gives null, so this checks both that a renderer was made and that it has the
  // right class.
  EXPECT_NE(dynamic_cast<CombinedRenderer444*>(r4.get()), nullptr);
  EXPECT_NE(dynamic_cast<CombinedRenderer565*>(r5.get()), nullptr);
  EXPECT_NE(dynamic_cast<CombinedRenderer24*>(r6.get()), nullptr);
  EXPECT_NE(dynamic_cast<CombinedRenderer32*>(r7.get()), nullptr);
  EXPECT_EQ(r5->GetKind(), Renderer::kKindCombined);
  EXPECT_EQ(r5->GetSurface(), &s5);
}

TEST(CreateCombinedRendererTest, NullWhenAPartCannotBeMade) {
  DibSurface surface(4, 4, PixelFormats::kRgb565);
  // The renderer, its GDI part, its direct part, the direct part's polygon scratch.
  for (int failing = 0; failing < 4; ++failing) {
    // The count is how many allocations succeed first: 0 fails the renderer itself, 3 the polygon
    // scratch. If creation gains or loses an allocation, the loop bound has to follow.
    FailingAllocator::FailAfter(failing);
    EXPECT_EQ(CreateCombinedRenderer(&surface), nullptr) << failing;
    // Switched off in each pass, so that the surface and the tests that follow get their memory.
    FailingAllocator::Disarm();
  }
  // A surface with pixels but no bitmap has no GDI part.
  MemorySurface memoryOnly(4, 4, PixelFormats::kRgb565);
  EXPECT_EQ(CreateCombinedRenderer(&memoryOnly), nullptr);
}

// Draws nothing and just remembers the renderer it was called with. The number given to the
// constructor is its answer to IsBitmapFont, which steers the choice of part.
class StubFont : public GraphicsLib_Font {
 public:
  explicit StubFont(int bitmap) : bitmap_(bitmap) {}
  int GetId() const override { return 1; }
  int GetHeight() override { return 1; }
  int GetAscent() override { return 1; }
  int GetDescent() override { return 0; }
  bool DrawText(Renderer* r, const char*, const GfxRect*, int, std::int16_t) override {
    drawnBy = r;
    return true;
  }
  bool MeasureText(Renderer* r, const char*, int, int*, int*, std::int16_t) override {
    drawnBy = r;
    return true;
  }
  int IsBitmapFont() const override { return bitmap_; }
  Renderer* drawnBy = nullptr;

 private:
  int bitmap_;
};

// Which part draws what: the part that gets an operation receives the combined pen first.
TEST(CombinedRendererTest, RoutingTable) {
  DibSurface surface(16, 16, PixelFormats::kRgb565);
  DibSurface source(2, 2, PixelFormats::kRgb565);
  const Point square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  const FloatPoint floats[] = {{1, 1}, {5, 1}, {5, 5}};
  const Fixed8Point fixed[] = {{Fixed8::FromInt(1), Fixed8::FromInt(1)}, {Fixed8::FromInt(5), Fixed8::FromInt(1)},
                               {Fixed8::FromInt(5), Fixed8::FromInt(5)}};
  enum Part { kDirect, kGdi };
  struct Case {
    const char* name;
    std::int32_t penStyle;
    // A std::function, because some of the lambdas capture the point arrays or the source surface.
    std::function<void(Renderer&)> draw;
    Part part;
  };
  const Case cases[] = {
      {"SetPixel", Pen::kSolid, [](Renderer& r) { r.SetPixel(1, 1); }, kDirect},
      {"DrawLine", Pen::kSolid, [](Renderer& r) { r.DrawLine(0, 0, 3, 3); }, kDirect},
      {"DrawRectangle", Pen::kSolid, [](Renderer& r) { r.DrawRectangle(0, 0, 3, 3); }, kDirect},
      {"DrawRoundRect", Pen::kSolid, [](Renderer& r) { r.DrawRoundRect(0, 0, 8, 8, 2, 2); }, kGdi},
      {"DrawCircle", Pen::kNone, [](Renderer& r) { r.DrawCircle(5, 5, 3); }, kGdi},
      {"DrawEllipse", Pen::kSolid, [](Renderer& r) { r.DrawEllipse(0, 0, 8, 8); }, kGdi},
      {"DrawArc", Pen::kSolid, [](Renderer& r) { r.DrawArc(0, 0, 8, 8, 8, 4, 4, 0, 1); }, kGdi},
      {"Blit", Pen::kSolid, [&](Renderer& r) { r.Blit(&source, 0, 0, 2, 2, 0, 0); }, kDirect},
      {"polygon without outline", Pen::kNone, [&](Renderer& r) { r.DrawPolygonInt(square, 4); }, kDirect},
      {"polygon with outline", Pen::kSolid, [&](Renderer& r) { r.DrawPolygonInt(square, 4); }, kGdi},
      {"ring polygon without outline", Pen::kNone, [&](Renderer& r) { r.DrawPolygonIntRings(square, 4); }, kDirect},
      {"float polygon with outline", Pen::kSolid, [&](Renderer& r) { r.DrawPolygonFloat(floats, 3); }, kGdi},
      {"centred float polygon", Pen::kNone, [&](Renderer& r) { r.DrawPolygonFloatCentred(floats, 3); }, kDirect},
      {"fixed polygon with outline", Pen::kDashed, [&](Renderer& r) { r.DrawPolygonFixed(fixed, 3); }, kGdi},
      {"fixed ring polygon", Pen::kNone, [&](Renderer& r) { r.DrawPolygonFixedRings(fixed, 3); }, kDirect},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new renderer for each case, so neither part still holds a pen from the case before.
    RendererPtr renderer(CreateCombinedRenderer(&surface));
    auto* combined = static_cast<CombinedRenderer*>(renderer.get());
    ASSERT_TRUE(renderer->Begin());
    // The red value grows from 10 to 24 over the 15 cases, which gives each case a pen colour of
    // its own to look for.
    const Color4 marker{static_cast<std::uint8_t>(10 + n++), 2, 3, 255};
    renderer->pen.colour = marker;
    renderer->pen.width = 1;
    renderer->pen.style = c.penStyle;
    renderer->brush.style = Brush::kSolid;
    c.draw(*renderer);
    // Both parts are checked: the chosen one must hold the marker and the other must not, so an
    // operation sent to both parts would fail as well.
    EXPECT_EQ(combined->DirectPart()->pen.colour == marker, c.part == kDirect);
    EXPECT_EQ(combined->GdiPart()->pen.colour == marker, c.part == kGdi);
    renderer->End();
  }
}

TEST(CombinedRendererTest, TextGoesToTheDirectPartOnlyForBitmapFonts) {
  DibSurface surface(16, 16, PixelFormats::kRgb565);
  RendererPtr renderer(CreateCombinedRenderer(&surface));
  auto* combined = static_cast<CombinedRenderer*>(renderer.get());
  ASSERT_TRUE(renderer->Begin());
  const GfxRect box{0, 0, 15, 15};
  StubFont bitmapFont(1), systemFont(0);
  FontRef bitmapRef{true, &bitmapFont}, systemRef{true, &systemFont};
  renderer->SelectFont(&bitmapRef);
  EXPECT_TRUE(renderer->DrawText("a", &box, 0, 0));
  EXPECT_EQ(bitmapFont.drawnBy, combined->DirectPart());
  renderer->SelectFont(&systemRef);
  int w = 0, h = 0;
  // Measuring follows the same rule as drawing, so the size comes from the part that would draw
  // the text.
  EXPECT_TRUE(renderer->MeasureText("a", 0, &w, &h, 0));
  EXPECT_EQ(systemFont.drawnBy, combined->GdiPart());
  // The GDI part must have been given the selected font too, not just the call.
  EXPECT_EQ(combined->GdiPart()->GetFont()->font, &systemFont);
  renderer->End();
}

TEST(CombinedRendererTest, GetDcAndClip) {
  DibSurface surface(20, 10, PixelFormats::kRgb565);
  RendererPtr renderer(CreateCombinedRenderer(&surface));
  auto* combined = static_cast<CombinedRenderer*>(renderer.get());
  EXPECT_EQ(renderer->GetDC(), nullptr);
  EXPECT_FALSE(renderer->SetClip(2, 2, 8, 8));  // the GDI part has no device context yet
  // The false above reports the GDI part alone; the clip is still stored in the combined renderer
  // and passed to the direct part.
  EXPECT_EQ(*renderer->GetClip(), (GfxRect{2, 2, 8, 8}));
  EXPECT_EQ(*combined->DirectPart()->GetClip(), (GfxRect{2, 2, 8, 8}));
  ASSERT_TRUE(renderer->Begin());
  EXPECT_EQ(renderer->GetDC(), combined->GdiPart()->GetDC());
  EXPECT_NE(renderer->GetDC(), nullptr);
  EXPECT_TRUE(renderer->SetClip(0, 0, 100, 100));
  // Right and bottom are inclusive, so a clip too large for the 20 x 10 surface is cut to 19 and
  // 9.
  EXPECT_EQ(*renderer->GetClip(), (GfxRect{0, 0, 19, 9}));
  renderer->End();
  // The device context is there between Begin and End and must not be kept beyond that.
  EXPECT_EQ(renderer->GetDC(), nullptr);
}

// A translucent polygon without outline is blended by the direct part; with an outline GDI draws
// it opaque.
TEST(CombinedRendererTest, PenDecidesBetweenBlendedAndOpaquePolygons) {
  const Point square[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
  for (bool outlined : {false, true}) {
    SCOPED_TRACE(outlined);
    DibSurface surface(16, 16, PixelFormats::kRgb565);
    RendererPtr renderer(CreateCombinedRenderer(&surface));
    ASSERT_TRUE(renderer->Begin());
    renderer->pen.style = outlined ? Pen::kSolid : Pen::kNone;
    renderer->pen.width = 1;
    renderer->pen.colour = Color4{255, 0, 0, 255};
    renderer->brush.style = Brush::kSolid;
    renderer->brush.colour = Color4{255, 255, 255, 128};
    EXPECT_TRUE(renderer->DrawPolygonInt(square, 4));
    renderer->End();
    // White at alpha 128 over black leaves 15 of 31 in red and blue and 31 of 63 in green, which
    // read back as 0x78 and 0x7C. Drawn opaque, the same brush gives full white.
    EXPECT_EQ(ColourAt(surface, 7, 7), outlined ? (Color4{0xF8, 0xFC, 0xF8, 255}) : (Color4{0x78, 0x7C, 0x78, 255}));
    // Column 2 is the left edge. With an outline it has the red pen, whose green is 0; without one
    // the fill reaches the edge and is blended there too.
    EXPECT_EQ(ColourAt(surface, 2, 7).green, outlined ? 0 : 0x7C);
  }
}

}  // namespace
