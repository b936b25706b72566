/*
 * Checks the drawing tools, font and clip that a renderer holds, then how the direct renderer
 * takes hold of its surface's memory. Tools and font carry a dirty flag: a test clears it, applies
 * a value and looks whether the flag rose, which it must do only on a real change. The checks read
 * fields and return values, not painted pixels. Surfaces are declared before the renderers that
 * use them, so each renderer is destroyed first.
 */
#include <gtest/gtest.h>

#include "graphics/render/Renderer.h"
#include "support/MemorySurface.h"
#include "support/TestDirectRenderer.h"

namespace {

// Gives distinct non-null handles, 0x1000 for n = 1, good for comparing only: no memory lies
// behind them, so they must never reach code that draws text.
GraphicsLib_Font* FakeFont(int n) { return reinterpret_cast<GraphicsLib_Font*>(static_cast<std::uintptr_t>(0x1000 * n)); }

TEST(RendererTest, NewToolsDrawNothingAndClipCoversTheSurface) {
  MemorySurface surface(320, 240, PixelFormats::kRgb565);
  TestDirectRenderer renderer(&surface);
  EXPECT_TRUE(renderer.pen.dirty);
  EXPECT_EQ(renderer.pen.width, 0);
  EXPECT_EQ(renderer.pen.style, Pen::kNone);
  EXPECT_EQ(renderer.pen.colour, (Color4{0, 0, 0, 255}));
  EXPECT_TRUE(renderer.brush.dirty);
  EXPECT_EQ(renderer.brush.style, Brush::kNone);
  EXPECT_EQ(renderer.brush.colour, (Color4{0, 0, 0, 255}));
  EXPECT_TRUE(renderer.GetFont()->dirty);
  EXPECT_EQ(renderer.GetFont()->font, nullptr);
  // Right and bottom belong to the clip, so a width of 320 gives 319.
  EXPECT_EQ(*renderer.GetClip(), (GfxRect{0, 0, 319, 239}));
}

TEST(RendererTest, SetClipOrdersAndClampsToTheSurface) {
  struct Case {
    GfxRect given, stored;
  };
  // The corners are put in order first; then left and top are raised to 0, right and bottom
  // lowered to 319 and 239. So {5, 300, 6, 260} becomes top 260, bottom 300, then bottom 239:
  // bottom above top means an empty clip.
  const Case cases[] = {
      {{10, 20, 5, 8}, {5, 8, 10, 20}},
      {{-5, -5, 1000, 1000}, {0, 0, 319, 239}},
      {{400, 10, 500, 20}, {400, 10, 319, 20}},  // wholly outside: empty clip
      {{0, 0, 319, 239}, {0, 0, 319, 239}},
      {{5, 300, 6, 260}, {5, 260, 6, 239}},
  };
  MemorySurface surface(320, 240, PixelFormats::kRgb565);
  TestDirectRenderer renderer(&surface);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // True even when the clip comes out empty. One renderer serves all cases, which shows that a
    // new clip replaces the last one and is not intersected with it.
    EXPECT_TRUE(renderer.SetClip(c.given.left, c.given.top, c.given.right, c.given.bottom));
    EXPECT_EQ(*renderer.GetClip(), c.stored);
  }
}

TEST(RendererTest, SetClipWithoutSurfaceFails) {
  TestDirectRenderer renderer(nullptr);
  EXPECT_FALSE(renderer.SetClip(0, 0, 10, 10));
  EXPECT_EQ(*renderer.GetClip(), (GfxRect{0, 0, 0, 0}));
}

TEST(RendererTest, PenAssignSetsDirtyOnlyOnChange) {
  Pen base;
  base.width = 2;
  base.style = Pen::kSolid;
  base.colour = Color4{10, 20, 30, 255};

  struct Case {
    const char* name;
    // Each change touches at most one field, so a failing case names the field that Assign does
    // not compare.
    void (*change)(Pen&);
    bool dirty;
  };
  const Case cases[] = {
      {"identical", [](Pen&) {}, false},
      {"width", [](Pen& p) { p.width = 3; }, true},
      {"colour", [](Pen& p) { p.colour.blue = 31; }, true},
      {"alpha", [](Pen& p) { p.colour.alpha = 254; }, true},
      {"style", [](Pen& p) { p.style = Pen::kDashed; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pen target = base;
    // Cleared after the copy, so that only Assign can raise it.
    target.dirty = false;
    Pen source = base;
    c.change(source);
    target.Assign(source);
    EXPECT_EQ(target.dirty, c.dirty);
    // The values must match whether or not the flag rose.
    EXPECT_EQ(target.width, source.width);
    EXPECT_EQ(target.colour, source.colour);
    EXPECT_EQ(target.style, source.style);
  }
}

TEST(RendererTest, ColourSettersMarkDirtyOnlyOnChange) {
  Pen pen;
  pen.dirty = false;
  // Equal to the default, opaque black, so nothing changes; the next call differs in alpha alone,
  // which counts as a change.
  pen.SetColor(Color4{0, 0, 0, 255});
  EXPECT_FALSE(pen.dirty);
  pen.SetColor(Color4{0, 0, 0, 128});
  EXPECT_TRUE(pen.dirty);
  EXPECT_EQ(pen.colour, (Color4{0, 0, 0, 128}));

  Brush brush;
  brush.dirty = false;
  brush.SetColor(Color4{0, 0, 0, 255});
  EXPECT_FALSE(brush.dirty);
  brush.SetColor(Color4{1, 0, 0, 255});
  EXPECT_TRUE(brush.dirty);

  Color4 c;
  // Assign returns the object itself, not a copy.
  EXPECT_EQ(&c.Assign(Color4{1, 2, 3, 4}), &c);
  EXPECT_EQ(c, (Color4{1, 2, 3, 4}));
}

TEST(RendererTest, SetBrushCopiesStyleAndColour) {
  MemorySurface surface(8, 8, PixelFormats::kRgb565);
  TestDirectRenderer renderer(&surface);
  Brush source;
  // A new renderer's brush is already dirty; without this the first check could not pass.
  renderer.brush.dirty = false;
  renderer.SetBrush(source);  // same as the default
  EXPECT_FALSE(renderer.brush.dirty);
  source.style = Brush::kSolid;
  renderer.SetBrush(source);
  EXPECT_TRUE(renderer.brush.dirty);
  EXPECT_EQ(renderer.brush.style, Brush::kSolid);
  // Cleared again so that the colour is tested apart from the style.
  renderer.brush.dirty = false;
  source.colour = Color4{9, 9, 9, 9};
  renderer.SetBrush(source);
  EXPECT_TRUE(renderer.brush.dirty);
  EXPECT_EQ(renderer.brush.colour, source.colour);
}

TEST(RendererTest, SelectFontRules) {
  MemorySurface surface(8, 8, PixelFormats::kRgb565);
  TestDirectRenderer renderer(&surface);
  FontRef none;
  EXPECT_FALSE(renderer.SelectFont(&none));
  EXPECT_FALSE(renderer.SelectFont(nullptr));
  EXPECT_EQ(renderer.GetFont()->font, nullptr);

  // The flag in this FontRef is false, yet selecting it marks the renderer's font dirty: the flag
  // comes from the comparison, not from the source.
  FontRef first{false, FakeFont(1)};
  renderer.GetFont()->dirty = false;
  EXPECT_TRUE(renderer.SelectFont(&first));
  EXPECT_EQ(renderer.GetFont()->font, FakeFont(1));
  EXPECT_TRUE(renderer.GetFont()->dirty);

  renderer.GetFont()->dirty = false;
  // True means that the font is in place, not that it changed.
  EXPECT_TRUE(renderer.SelectFont(&first));  // already selected
  EXPECT_FALSE(renderer.GetFont()->dirty);

  EXPECT_FALSE(renderer.SelectFont(&none));  // keeps font and flag
  EXPECT_EQ(renderer.GetFont()->font, FakeFont(1));
  EXPECT_FALSE(renderer.GetFont()->dirty);
}

TEST(RendererTest, BaseOperationsRefuse) {
  MemorySurface surface(8, 8, PixelFormats::kRgb565);
  TestDirectRenderer renderer(&surface);
  // Begin succeeds first, so the refusals below cannot be put down to a missing Begin.
  ASSERT_TRUE(renderer.Begin());
  EXPECT_FALSE(renderer.DrawRoundRect(0, 0, 4, 4, 1, 1));
  EXPECT_FALSE(renderer.Reserved());
  EXPECT_FALSE(renderer.DrawArc(0, 0, 4, 4, 0, 0, 4, 4, 1));
  EXPECT_FALSE(renderer.MaskBlit(&surface, 0, 0, 1, 1, 0, 0, &surface));
  EXPECT_EQ(renderer.GetKind(), Renderer::kKindDirect);
  EXPECT_EQ(renderer.GetDC(), nullptr);
  renderer.End();
}

TEST(DirectRendererTest, BeginAndEndNest) {
  MemorySurface surface(8, 8, PixelFormats::kRgb565);
  TestDirectRenderer renderer(&surface);
  EXPECT_EQ(renderer.bits, nullptr);
  EXPECT_TRUE(renderer.Begin());
  EXPECT_TRUE(renderer.Begin());
  renderer.End();
  // Two Begins need two Ends: the inner End must leave the pixel pointer in place.
  EXPECT_EQ(renderer.bits, surface.GetBits());
  renderer.End();
  EXPECT_EQ(renderer.bits, nullptr);
  // 8 pixels of 2 bytes. The layout values stay after the last End; the pointer alone is cleared.
  EXPECT_EQ(renderer.stride, 16);
  EXPECT_EQ(renderer.bytesPerPixel, 2);
}

TEST(DirectRendererTest, SurfaceWithoutRowsIsDropped) {
  MemorySurface surface(0, 0, 0);
  TestDirectRenderer renderer(&surface);
  EXPECT_EQ(renderer.GetSurface(), nullptr);
  EXPECT_FALSE(renderer.Begin());
  // Called although Begin failed, which must do no harm.
  renderer.End();
}

TEST(DirectRendererTest, Format32PixelsStartOpaque) {
  MemorySurface surface(4, 4, PixelFormats::kRgb32);
  TestDirectRenderer renderer(&surface);
  // The fourth byte exists only in 32-bit pixels, where 255 matches the opaque default colours. A
  // 5:6:5 pixel fills two bytes and leaves this one 0.
  EXPECT_EQ(renderer.penPixel[3], 255);
  EXPECT_EQ(renderer.brushPixel[3], 255);
  MemorySurface surface16(4, 4, PixelFormats::kRgb565);
  TestDirectRenderer renderer16(&surface16);
  EXPECT_EQ(renderer16.penPixel[3], 0);
}

}  // namespace
