/*
 * Exercises the renderer that writes straight into surface memory, with no GDI involved. The
 * fixture opens a 565 renderer over a black surface; its tests set pen, brush, clip or font, draw,
 * and compare the painted spans or the raw pixel words. The blit tests build small surfaces of
 * their own to check format conversion, colour keys, coverage masks and copy masks byte by byte.
 * Throughout, true also covers calls that had nothing to paint, such as those outside the clip,
 * while false means a refusal: a renderer that is not open, an unsuitable argument or an
 * unsupported operation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/font/GraphicsLib_Font.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/render/PixelKernels.h"
#include "support/FailingAllocator.h"
#include "support/MemorySurface.h"
#include "support/Spans.h"

namespace {

struct DirectRendererDeleter {
  void operator()(Renderer* r) const { r->Release(); }
};
using DirectRendererPtr = std::unique_ptr<Renderer, DirectRendererDeleter>;

const Color4 kWhite{255, 255, 255, 255};
const Color4 kRed{255, 0, 0, 255};

TEST(CreateDirectRendererTest, PicksTheClassByFormatAndRefusesTheRest) {
  EXPECT_EQ(CreateDirectRenderer(nullptr), nullptr);
  for (PixelFormat format : {0, 1, 2, 3, 8}) {
    SCOPED_TRACE(format);
    MemorySurface surface(4, 4, format);
    EXPECT_EQ(CreateDirectRenderer(&surface), nullptr);
  }
  MemorySurface gdiOnly(4, 4, PixelFormats::kRgb565);
  // The format would do, but the surface now offers a bitmap handle and nothing else, so the
  // factory must look at the capabilities as well.
  gdiOnly.SetCapabilities(Surface::kCapBitmapHandle);
  EXPECT_EQ(CreateDirectRenderer(&gdiOnly), nullptr);

  MemorySurface s4(4, 4, 4), s5(4, 4, 5), s6(4, 4, 6), s7(4, 4, 7);
  DirectRendererPtr r4(CreateDirectRenderer(&s4)), r5(CreateDirectRenderer(&s5)), r6(CreateDirectRenderer(&s6)),
      r7(CreateDirectRenderer(&s7));
  EXPECT_NE(dynamic_cast<DirectRenderer444*>(r4.get()), nullptr);
  EXPECT_NE(dynamic_cast<DirectRenderer565*>(r5.get()), nullptr);
  EXPECT_NE(dynamic_cast<DirectRenderer24*>(r6.get()), nullptr);
  EXPECT_NE(dynamic_cast<DirectRenderer32*>(r7.get()), nullptr);
  EXPECT_EQ(r5->GetKind(), Renderer::kKindDirect);
  EXPECT_EQ(r5->GetSurface(), &s5);
  // A new renderer starts with the whole surface as its clip, in inclusive bounds: 3 is the last
  // column and row of a 4 x 4 surface.
  EXPECT_EQ(*r5->GetClip(), (GfxRect{0, 0, 3, 3}));
}

TEST(CreateDirectRendererTest, NoMemoryGivesNull) {
  MemorySurface surface(4, 4, PixelFormats::kRgb565);
  // Two allocations are made, so 0 fails the first and 1 the second. A further allocation in the
  // factory needs a further value here.
  for (int failing : {0, 1}) {  // the renderer, its polygon scratch
    FailingAllocator::FailAfter(failing);
    EXPECT_EQ(CreateDirectRenderer(&surface), nullptr) << failing;
    FailingAllocator::Disarm();
  }
}

// A 565 renderer over a black 32 x 24 surface, open for drawing.
class DirectFixture : public testing::Test {
 protected:
  // Relies on surface being declared before renderer: members are built in that order and
  // destroyed in reverse, so the renderer never outlives the memory it draws into.
  DirectFixture() : surface(32, 24, PixelFormats::kRgb565), renderer(CreateDirectRenderer(&surface)) {
    renderer->Begin();
  }
  // Balances the Begin of the constructor. A test that closes the renderer must open it again
  // before it finishes.
  ~DirectFixture() override { renderer->End(); }

  // Writes the pen fields directly, so it marks the pen dirty by hand. The brush below goes
  // through SetBrush instead.
  void SolidPen(std::uint16_t width, Color4 colour = kWhite) {
    renderer->pen.width = width;
    renderer->pen.style = Pen::kSolid;
    renderer->pen.SetColor(colour);
    renderer->pen.dirty = true;
  }
  void SolidBrush(Color4 colour) {
    Brush brush;
    brush.style = Brush::kSolid;
    brush.colour = colour;
    renderer->SetBrush(brush);
  }
  // Gives the raw 565 word: 0xFFFF is white, 0xF800 pure red, and 0x7BEF white blended at alpha
  // 128 over black (15, 31 and 15).
  std::uint16_t At(int x, int y) const { return PixelBytes::ReadWord(surface.PixelAt(x, y)); }
  // Each span is a row with its first and last painted column, both inclusive. Black counts as
  // unpainted, so the drawing has to use another colour to be seen.
  std::vector<Span> Painted() const { return PaintedSpans(surface); }

  MemorySurface surface;
  DirectRendererPtr renderer;
};

TEST_F(DirectFixture, NothingIsDrawnOutsideBeginAndEnd) {
  SolidPen(1);
  SolidBrush(kWhite);
  // The fixture has already called Begin, so this is the second level and the End that follows
  // must not close the renderer.
  renderer->Begin();
  renderer->End();
  EXPECT_TRUE(renderer->SetPixel(1, 1));  // still open: the nesting kept the memory
  // Matches the Begin of the fixture and really closes the renderer. From here on each call has to
  // return false and leave the pixels alone.
  renderer->End();
  const Point square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_FALSE(renderer->SetPixel(2, 2));
  EXPECT_FALSE(renderer->DrawLine(0, 0, 5, 5));
  EXPECT_FALSE(renderer->DrawRectangle(0, 0, 5, 5));
  EXPECT_FALSE(renderer->DrawCircle(5, 5, 2));
  EXPECT_FALSE(renderer->DrawPolygonInt(square, 4));
  EXPECT_FALSE(renderer->Blit(&surface, 0, 0, 2, 2, 0, 0));
  EXPECT_EQ(Painted(), (std::vector<Span>{{1, 1, 1}}));
  // Gives the destructor a Begin to match its End.
  renderer->Begin();
}

TEST_F(DirectFixture, InvisiblePensDrawNothing) {
  SolidBrush(kWhite);
  struct Case {
    const char* name;
    std::uint16_t width;
    Color4 colour;
    std::int32_t style;
  };
  const Case cases[] = {
      {"width 0", 0, kWhite, Pen::kSolid},
      {"alpha 0", 3, {255, 255, 255, 0}, Pen::kSolid},
      {"style none", 3, kWhite, Pen::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer->pen.width = c.width;
    renderer->pen.colour = c.colour;
    renderer->pen.style = c.style;
    // The fields were changed behind the renderer's back, so the flag has to tell it to take the
    // pen over again.
    renderer->pen.dirty = true;
    // An invisible pen is not an error: the call returns true, unlike the same call on a closed
    // renderer.
    EXPECT_TRUE(renderer->SetPixel(3, 3));
    EXPECT_TRUE(renderer->DrawLine(0, 0, 9, 0));
    EXPECT_EQ(Painted(), std::vector<Span>{});
  }
  // A brush of alpha 0 fills nothing.
  SolidBrush(Color4{255, 255, 255, 0});
  // The last pen of the loop had no style, so the brush alone decides what the rectangle shows.
  EXPECT_TRUE(renderer->DrawRectangle(0, 0, 9, 9));
  EXPECT_TRUE(renderer->DrawCircle(5, 5, 3));
  EXPECT_EQ(Painted(), std::vector<Span>{});
}

TEST_F(DirectFixture, SetPixelClipsAndBlends) {
  SolidPen(1);
  renderer->SetClip(2, 2, 10, 10);
  // Column 11 is just past the inclusive right edge of 10: nothing is drawn, but the call
  // succeeds.
  EXPECT_TRUE(renderer->SetPixel(11, 5));
  EXPECT_TRUE(renderer->SetPixel(10, 10));
  SolidPen(1, Color4{255, 255, 255, 128});
  EXPECT_TRUE(renderer->SetPixel(3, 3));
  EXPECT_EQ(Painted(), (std::vector<Span>{{3, 3, 3}, {10, 10, 10}}));
  EXPECT_EQ(At(10, 10), 0xFFFF);
  // Half of full white over black, rounded down in each channel: 15, 31 and 15 pack to 0x7BEF.
  EXPECT_EQ(At(3, 3), 0x7BEF);
}

TEST_F(DirectFixture, GetPixelUnpacksAndRefusesPositionsOutsideTheSurface) {
  PixelBytes::WriteWord(surface.PixelAt(4, 5), 0xF800);
  Color4 colour{1, 2, 3, 4};
  EXPECT_TRUE(renderer->GetPixel(4, 5, &colour));
  // The five bits of red come back shifted up with zeros below, so full red reads as 0xF8 and not
  // 0xFF. Alpha is set to 255, as a 565 pixel has none.
  EXPECT_EQ(colour, (Color4{0xF8, 0, 0, 255}));
  // Column 32 is the first one outside a surface 32 pixels wide.
  EXPECT_FALSE(renderer->GetPixel(32, 0, &colour));
  EXPECT_FALSE(renderer->GetPixel(0, -1, &colour));
  EXPECT_FALSE(renderer->GetPixel(0, 0, nullptr));

  MemorySurface s4(2, 2, 4), s7(2, 2, 7);
  // The nibbles F, 8 and 4 are red, green and blue, each returned in the upper half of its byte.
  PixelBytes::WriteWord(s4.GetBits(), 0x0F84);
  // Byte 3 of a 32-bit pixel is its alpha. GetPixel returns it as stored, where the smaller
  // formats report 255.
  s7.GetBits()[3] = 0x42;
  DirectRendererPtr r4(CreateDirectRenderer(&s4)), r7(CreateDirectRenderer(&s7));
  r4->Begin();
  r7->Begin();
  EXPECT_TRUE(r4->GetPixel(0, 0, &colour));
  EXPECT_EQ(colour, (Color4{0xF0, 0x80, 0x40, 255}));
  EXPECT_TRUE(r7->GetPixel(0, 0, &colour));
  EXPECT_EQ(colour.alpha, 0x42);
  r4->End();
  r7->End();
}

TEST_F(DirectFixture, DrawLineInEveryDirectionStaysInTheClip) {
  SolidPen(5);  // one pixel wide whatever the width
  renderer->SetClip(0, 0, 9, 9);
  EXPECT_TRUE(renderer->DrawLine(12, 3, -4, 3));  // leftwards through the clip
  EXPECT_TRUE(renderer->DrawLine(5, 20, 5, 8));   // upwards
  // Row 3 is painted from 0 to 9 although both ends of the line lie outside the clip. The upward
  // line keeps rows 8 and 9; its rows from 10 on are cut off, and its end point at row 8 is
  // included.
  EXPECT_EQ(Painted(), (std::vector<Span>{{3, 0, 9}, {8, 5, 5}, {9, 5, 5}}));
}

// One rectangle with its clip and the picture expected from it. The window starts at 8, so
// character 2 of string 2 stands for the pixel at 10, 10.
struct RectCase {
  const char* name;
  GfxRect rect;
  GfxRect clip;
  std::vector<std::string> rows;  // rows 8 to 22, columns 8 to 22: '.' black, 'P' pen, 'B' brush
};

TEST_F(DirectFixture, DrawRectangleBandsAndInterior) {
  // The rectangle from 10 to 20 is 11 pixels wide, as both corners belong to it. A pen of width 2
  // takes 10 and 11 on one side and 19 and 20 on the other, which leaves 12 to 18 for the brush.
  const std::vector<std::string> bordered = {
      "...............", "...............", "..PPPPPPPPPPP..", "..PPPPPPPPPPP..", "..PPBBBBBBBPP..",
      "..PPBBBBBBBPP..", "..PPBBBBBBBPP..", "..PPBBBBBBBPP..", "..PPBBBBBBBPP..", "..PPBBBBBBBPP..",
      "..PPBBBBBBBPP..", "..PPPPPPPPPPP..", "..PPPPPPPPPPP..", "...............", "..............."};
  // In the all-border case the rectangle is five columns wide and the two bands need four, yet the
  // middle column is painted by the pen as well, so no brush pixel may appear. In the clipped
  // cases the bands keep their places and are merely cut: with the clip starting at 13, the left
  // band vanishes and the brush begins at once.
  const RectCase cases[] = {
      {"bordered", {10, 10, 20, 20}, {0, 0, 31, 23}, bordered},
      {"corners given reversed", {20, 20, 10, 10}, {0, 0, 31, 23}, bordered},
      {"all border", {10, 10, 14, 20}, {0, 0, 31, 23},
       {"...............", "...............", "..PPPPP........", "..PPPPP........", "..PPPPP........",
        "..PPPPP........", "..PPPPP........", "..PPPPP........", "..PPPPP........", "..PPPPP........",
        "..PPPPP........", "..PPPPP........", "..PPPPP........", "...............", "..............."}},
      {"left band left of the clip", {10, 10, 20, 20}, {13, 0, 31, 23},
       {"...............", "...............", ".....PPPPPPPP..", ".....PPPPPPPP..", ".....BBBBBBPP..",
        ".....BBBBBBPP..", ".....BBBBBBPP..", ".....BBBBBBPP..", ".....BBBBBBPP..", ".....BBBBBBPP..",
        ".....BBBBBBPP..", ".....PPPPPPPP..", ".....PPPPPPPP..", "...............", "..............."}},
      {"clip bottom inside the top band", {10, 10, 20, 20}, {0, 0, 31, 10},
       {"...............", "...............", "..PPPPPPPPPPP..", "...............", "...............",
        "...............", "...............", "...............", "...............", "...............",
        "...............", "...............", "...............", "...............", "..............."}},
      {"clip right inside the left band", {10, 10, 20, 20}, {0, 0, 10, 23},
       {"...............", "...............", "..P............", "..P............", "..P............",
        "..P............", "..P............", "..P............", "..P............", "..P............",
        "..P............", "..P............", "..P............", "...............", "..............."}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the surface of the fixture, so all 24 rows are made black again first.
    std::fill(surface.GetBits(), surface.GetBits() + surface.GetStride() * 24, 0);
    SolidPen(2, kRed);
    SolidBrush(kWhite);
    renderer->SetClip(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    EXPECT_TRUE(renderer->DrawRectangle(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
    std::vector<std::string> rows;
    for (int y = 8; y <= 22; ++y) {
      std::string row;
      // Anything that is neither black nor the red of the pen counts as brush, so a wrongly
      // blended colour would also show as B.
      for (int x = 8; x <= 22; ++x) row += At(x, y) == 0 ? '.' : (At(x, y) == 0xF800 ? 'P' : 'B');
      rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows);
    // Nothing outside the clip.
    for (const Span& span : Painted()) {
      // Covers the part of the surface that lies outside the 15 x 15 window. The top needs no
      // check, because each clip starts at row 0.
      EXPECT_GE(span.left, c.clip.left);
      EXPECT_LE(span.right, c.clip.right);
      EXPECT_LE(span.row, c.clip.bottom);
    }
  }
}

TEST_F(DirectFixture, RectangleAtTheSurfaceEdgeWritesNoRowBeyondIt) {
  // The top band of width 3 would reach rows 23 to 25 of a 24-row surface.
  SolidPen(3, kRed);
  SolidBrush(kWhite);
  EXPECT_TRUE(renderer->DrawRectangle(2, 23, 20, 40));
  // The single row left is the first of the top band; the two below it would be written past the
  // end of the pixel memory.
  EXPECT_EQ(Painted(), (std::vector<Span>{{23, 2, 20}}));
}

TEST_F(DirectFixture, ThinRectangleWithoutPenIsFilledByTheBrush) {
  SolidBrush(kWhite);
  // Top and bottom are equal, which is one row of seven pixels and not an empty rectangle.
  EXPECT_TRUE(renderer->DrawRectangle(3, 4, 9, 4));
  EXPECT_EQ(Painted(), (std::vector<Span>{{4, 3, 9}}));
}

TEST_F(DirectFixture, TranslucentRectangleBlends) {
  SolidPen(1, Color4{255, 255, 255, 128});
  SolidBrush(Color4{255, 255, 255, 128});
  EXPECT_TRUE(renderer->DrawRectangle(0, 0, 4, 4));
  // The corner belongs to the top and the left band but may be blended just once; a second pass
  // would make it brighter than 0x7BEF. The inner pixel checks the same for the brush.
  EXPECT_EQ(At(0, 0), 0x7BEF);
  EXPECT_EQ(At(2, 2), 0x7BEF);
}

TEST_F(DirectFixture, DiscsOfSmallRadii) {
  // A disc of radius r reaches r pixels to each side of its centre: radius 3 around 10 covers rows
  // and columns 7 to 13. Radius 0 paints nothing, not even the centre.
  struct Case {
    std::uint16_t radius;
    std::vector<Span> spans;
  };
  const Case cases[] = {
      {0, {}},
      {1, {{9, 10, 10}, {10, 9, 11}, {11, 10, 10}}},
      {2, {{8, 9, 11}, {9, 8, 12}, {10, 8, 12}, {11, 8, 12}, {12, 9, 11}}},
      {3, {{7, 9, 11}, {8, 8, 12}, {9, 7, 13}, {10, 7, 13}, {11, 7, 13}, {12, 8, 12}, {13, 9, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    std::fill(surface.GetBits(), surface.GetBits() + surface.GetStride() * 24, 0);
    SolidBrush(Color4{255, 255, 255, 128});  // written opaque all the same
    EXPECT_TRUE(renderer->DrawCircle(10, 10, c.radius));
    EXPECT_EQ(Painted(), c.spans);
    if (c.radius > 0) {
      // A blend at alpha 128 would leave 0x7BEF here.
      EXPECT_EQ(At(10, 10), 0xFFFF);
    }
  }
}

TEST_F(DirectFixture, DiscIsClippedAndHugeRadiiStayCheap) {
  SolidBrush(kWhite);
  renderer->SetClip(0, 0, 10, 10);
  EXPECT_TRUE(renderer->DrawCircle(10, 10, 1));
  EXPECT_EQ(Painted(), (std::vector<Span>{{9, 10, 10}, {10, 9, 10}}));
  // The largest radius 16 bits can hold. Its square, 4294836225, does not fit a signed 32-bit
  // number, and its rows run far beyond the surface, so the disc has to be limited to the clip
  // before it is filled.
  EXPECT_TRUE(renderer->DrawCircle(5, 5, 65535));
  EXPECT_EQ(Painted(), (std::vector<Span>{{0, 0, 10}, {1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {5, 0, 10},
                                          {6, 0, 10}, {7, 0, 10}, {8, 0, 10}, {9, 0, 10}, {10, 0, 10}}));
}

TEST_F(DirectFixture, PolygonsUseTheBrushOnly) {
  const Point square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  SolidPen(1);
  EXPECT_TRUE(renderer->DrawPolygonInt(square, 4));  // default brush: nothing
  EXPECT_EQ(Painted(), std::vector<Span>{});
  SolidBrush(kWhite);
  EXPECT_TRUE(renderer->DrawPolygonInt(square, 4));
  // The fill takes in both the left and the right edge, columns 0 to 4, but leaves out the bottom
  // row: the corners at y = 4 paint rows 0 to 3.
  EXPECT_EQ(Painted(), (std::vector<Span>{{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}}));
  SolidBrush(Color4{255, 255, 255, 128});
  const FloatPoint floats[] = {{10, 0}, {14, 0}, {14, 4}, {10, 4}};
  EXPECT_TRUE(renderer->DrawPolygonFloatCentred(floats, 4));
  // The first pixel of the edge is blended exactly once.
  EXPECT_EQ(At(10, 0), 0x7BEF);
}

TEST_F(DirectFixture, UnsupportedOperationsRefuse) {
  // These return false although the renderer is open. The combined renderer hands round
  // rectangles, ellipses and arcs to its GDI part for drawing.
  EXPECT_FALSE(renderer->DrawRoundRect(0, 0, 5, 5, 2, 2));
  EXPECT_FALSE(renderer->DrawEllipse(0, 0, 5, 5));
  EXPECT_FALSE(renderer->Reserved());
  EXPECT_FALSE(renderer->DrawArc(0, 0, 5, 5, 5, 2, 2, 0, 1));
}

// Logs each call as text, so that a test can compare the arguments and their order in one go.
// DrawText also sets a pixel, which shows that the renderer it receives can be drawn on with the
// current pen.
class RecordingFont : public GraphicsLib_Font {
 public:
  int GetId() const override { return 7; }
  int GetHeight() override { return 10; }
  int GetAscent() override { return 8; }
  int GetDescent() override { return 2; }
  bool DrawText(Renderer* renderer, const char* text, const GfxRect*, int flags, std::int16_t angle) override {
    calls.push_back(std::string("draw ") + text + " " + std::to_string(flags) + " " + std::to_string(angle));
    return renderer->SetPixel(0, 0);
  }
  bool MeasureText(Renderer*, const char* text, int, int* width, int* height, std::int16_t) override {
    calls.push_back(std::string("measure ") + text);
    *width = 5;
    *height = 10;
    return true;
  }
  int IsBitmapFont() const override { return 1; }
  std::vector<std::string> calls;
};

TEST_F(DirectFixture, TextGoesToTheSelectedFont) {
  const GfxRect box{0, 0, 20, 10};
  EXPECT_FALSE(renderer->DrawText("A", &box, 0, 0));  // no font
  RecordingFont font;
  FontRef ref{true, &font};
  ASSERT_TRUE(renderer->SelectFont(&ref));
  // Stopped before it reaches the font: the call list checked below has no entry for it.
  EXPECT_FALSE(renderer->DrawText(nullptr, &box, 0, 0));
  SolidPen(1);
  EXPECT_TRUE(renderer->DrawText("Abc", &box, 0x12, -30));
  // The reference was selected with its flag set; drawing the text clears it.
  EXPECT_FALSE(renderer->GetFont()->dirty);
  int width = 0, height = 0;
  EXPECT_TRUE(renderer->MeasureText("Abc", 0, &width, &height, 0));
  EXPECT_EQ(width, 5);
  // The flags are logged in decimal, so 0x12 appears as 18. The angle arrives with its sign.
  EXPECT_EQ(font.calls, (std::vector<std::string>{"draw Abc 18 -30", "measure Abc"}));
  EXPECT_EQ(At(0, 0), 0xFFFF);
}

// Blits, all into a 565 destination unless said otherwise.
TEST_F(DirectFixture, BlitClipsToTheSourceAndTheClip) {
  MemorySurface source(4, 4, PixelFormats::kRgb565);
  for (int y = 0; y < 4; ++y) {
    // The high byte holds the row and the low byte the column plus one, so each value tells where
    // it came from and none is 0, the colour of an unpainted pixel.
    for (int x = 0; x < 4; ++x) PixelBytes::WriteWord(source.PixelAt(x, y), static_cast<std::uint16_t>(0x100 * y + x + 1));
  }
  EXPECT_TRUE(renderer->Blit(&source, 0, 0, 4, 4, 10, 10));  // wholly outside the source
  EXPECT_TRUE(renderer->Blit(&source, 0, 0, -4, 4, 0, 0));   // negative size
  EXPECT_TRUE(renderer->Blit(&source, 0, 0, 0, 4, 0, 0));
  EXPECT_EQ(Painted(), std::vector<Span>{});

  // Source columns -3 to 0 are asked for and just column 0 exists. It must keep its place in the
  // target, 10 + 3 = 13, and not move to the left edge. Source rows 1 and 2 land in rows 5 and 6.
  EXPECT_TRUE(renderer->Blit(&source, 10, 5, 4, 2, -3, 1));  // three columns dropped
  EXPECT_EQ(Painted(), (std::vector<Span>{{5, 13, 13}, {6, 13, 13}}));
  EXPECT_EQ(At(13, 5), 0x101);
  EXPECT_EQ(At(13, 6), 0x201);

  renderer->SetClip(20, 20, 21, 21);
  EXPECT_TRUE(renderer->Blit(&source, 19, 19, 4, 4, 0, 0));
  // The copy starts at 19, 19, so the first pixel inside the clip is source pixel 1, 1 with the
  // value 0x102. Cutting the target must move the source position by the same amount.
  EXPECT_EQ(At(20, 20), 0x102);
  EXPECT_EQ(At(21, 21), 0x203);
  EXPECT_EQ(At(22, 22), 0);

  // A clip that misses the surface has to stay empty; widening it back to the surface would let
  // the blit below paint.
  renderer->SetClip(40, 10, 50, 12);  // wholly right of the surface: an empty clip
  EXPECT_TRUE(renderer->Blit(&source, 0, 0, 4, 4, 0, 0));
  EXPECT_EQ(At(0, 0), 0);
}

TEST(DirectBlitTest, ConversionsBetweenFormats) {
  // One pixel before and after, as bytes in memory order: words are stored low byte first, 24-bit
  // and 32-bit pixels as blue, green, red and then alpha.
  struct Case {
    const char* name;
    PixelFormat sourceFormat;
    std::vector<std::uint8_t> sourcePixel;
    PixelFormat destinationFormat;
    std::vector<std::uint8_t> destinationBefore;
    std::vector<std::uint8_t> destinationAfter;
  };
  // A 32-bit source is blended into the 24-bit and 444 targets but copied into a 32-bit one.
  // Blending rounds down: 255 times 128, shifted right by 8, is 127, and 255 times 255 gives 254.
  // Into 444, a converted 565 pixel clears bits 12 to 15, while a blended one keeps them. Grey
  // 0x80 becomes 16, 32 and 16 in 565, the word 0x8410.
  const Case cases[] = {
      {"565 to 565 copies the word", 5, {0x34, 0x12}, 5, {0, 0}, {0x34, 0x12}},
      {"565 to 444 reduces to 4 bits", 5, {0xFF, 0xFF}, 4, {0, 0xF0}, {0xFF, 0x0F}},
      {"32 translucent onto black 24", 7, {0, 0, 255, 128}, 6, {0, 0, 0}, {0, 0, 127}},
      {"32 onto 32 copied with alpha", 7, {0, 0, 255, 128}, 7, {9, 9, 9, 9}, {0, 0, 255, 128}},
      {"32 alpha 255 lands one short", 7, {255, 255, 255, 255}, 6, {0, 0, 0}, {254, 254, 254}},
      {"32 alpha 0 leaves it", 7, {255, 255, 255, 0}, 6, {5, 6, 7}, {5, 6, 7}},
      {"32 onto 444 keeps bits 12-15", 7, {255, 255, 255, 255}, 4, {0x00, 0xA0}, {0xFF, 0xAF}},
      {"grey to 565", 2, {0x80}, 5, {0, 0}, {0x10, 0x84}},
      {"grey to 32", 2, {0x80}, 7, {0, 0, 0, 0}, {0x80, 0x80, 0x80, 255}},
      {"444 to 24", 4, {0x84, 0x0F}, 6, {0, 0, 0}, {0x40, 0x80, 0xF0}},
      {"24 to 32", 6, {1, 2, 3}, 7, {0, 0, 0, 0}, {1, 2, 3, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySurface source(1, 1, c.sourceFormat);
    std::copy(c.sourcePixel.begin(), c.sourcePixel.end(), source.GetBits());
    MemorySurface destination(1, 1, c.destinationFormat);
    std::copy(c.destinationBefore.begin(), c.destinationBefore.end(), destination.GetBits());
    DirectRendererPtr renderer(CreateDirectRenderer(&destination));
    ASSERT_TRUE(renderer->Begin());
    EXPECT_TRUE(renderer->Blit(&source, 0, 0, 1, 1, 0, 0));
    renderer->End();
    // Compares just the bytes of the pixel, whatever padding the row may have after it.
    EXPECT_EQ(std::vector<std::uint8_t>(destination.GetBits(), destination.GetBits() + c.destinationAfter.size()),
              c.destinationAfter);
  }
}

TEST(DirectBlitTest, UnsuitableSourcesAreRefused) {
  MemorySurface destination(4, 4, PixelFormats::kRgb565);
  DirectRendererPtr renderer(CreateDirectRenderer(&destination));
  ASSERT_TRUE(renderer->Begin());
  // Format 3 is refused as a source. Format 2 is a valid one, so the refusals that use grey2 below
  // are due to the missing key or colour.
  MemorySurface grey3(2, 2, 3), gdiOnly(2, 2, 5), grey2(2, 2, 2);
  gdiOnly.SetCapabilities(Surface::kCapBitmapHandle);
  const Color4 key{0, 0, 0, 255};
  EXPECT_FALSE(renderer->Blit(&grey3, 0, 0, 2, 2, 0, 0));
  EXPECT_FALSE(renderer->Blit(nullptr, 0, 0, 2, 2, 0, 0));
  EXPECT_FALSE(renderer->Blit(&gdiOnly, 0, 0, 2, 2, 0, 0));
  EXPECT_FALSE(renderer->TransparentBlit(&grey3, 0, 0, 2, 2, 0, 0, &key));
  EXPECT_FALSE(renderer->TransparentBlit(&grey2, 0, 0, 2, 2, 0, 0, nullptr));
  EXPECT_FALSE(renderer->FillMask(&key, 0, 0, 2, 2, 0, 0, &gdiOnly));  // format 5 mask
  EXPECT_FALSE(renderer->FillMask(nullptr, 0, 0, 2, 2, 0, 0, &grey2));
  renderer->End();
}

TEST(DirectBlitTest, TransparentBlitSkipsExactlyTheKey) {
  MemorySurface source(3, 1, PixelFormats::kRgb32);
  // The second pixel differs from the key in its alpha alone and is still copied, so all four
  // bytes take part in the comparison. The third has alpha 40 and arrives unchanged, since this is
  // a copy and not a blend.
  const std::uint8_t pixels[] = {255, 0, 255, 255, 255, 0, 255, 254, 10, 20, 30, 40};  // key, near key, other
  std::copy(std::begin(pixels), std::end(pixels), source.GetBits());
  MemorySurface destination(3, 1, PixelFormats::kRgb32);
  DirectRendererPtr renderer(CreateDirectRenderer(&destination));
  ASSERT_TRUE(renderer->Begin());
  const Color4 magenta{255, 0, 255, 255};
  EXPECT_TRUE(renderer->TransparentBlit(&source, 0, 0, 3, 1, 0, 0, &magenta));
  renderer->End();
  EXPECT_EQ(std::vector<std::uint8_t>(destination.GetBits(), destination.GetBits() + 12),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 255, 0, 255, 254, 10, 20, 30, 40}));

  // For a grey source the key is turned into a grey level first, and white becomes 254. Level 254
  // is therefore skipped, while 255 is copied. Level 0 is copied as black and looks the same as an
  // untouched pixel.
  MemorySurface grey(3, 1, PixelFormats::kGrey8);
  grey.GetBits()[0] = 254;
  grey.GetBits()[1] = 255;
  grey.GetBits()[2] = 0;
  MemorySurface destination565(3, 1, PixelFormats::kRgb565);
  DirectRendererPtr r565(CreateDirectRenderer(&destination565));
  ASSERT_TRUE(r565->Begin());
  const Color4 white{255, 255, 255, 255};
  EXPECT_TRUE(r565->TransparentBlit(&grey, 0, 0, 3, 1, 0, 0, &white));
  r565->End();
  EXPECT_EQ(PixelBytes::ReadWord(destination565.PixelAt(0, 0)), 0);  // 254 is the grey of white
  EXPECT_EQ(PixelBytes::ReadWord(destination565.PixelAt(1, 0)), 0xFFFF);
  EXPECT_EQ(PixelBytes::ReadWord(destination565.PixelAt(2, 0)), 0);
}

TEST(DirectBlitTest, FillMaskWeights) {
  struct Case {
    const char* name;
    std::uint8_t destination, source, mask, alpha, result;
  };
  // The results fit a weight of mask times alpha, shifted right by 8, and then source times weight
  // plus destination times 255 minus weight, shifted again. For the translucent case the weight is
  // 64, and 200 times 64 plus 100 times 191 is 31900, which gives 124. A mask of 0 skips the
  // pixel, but a mask of 1 at alpha 128 has weight 0 and still turns 100 into 99.
  const Case cases[] = {
      {"opaque half coverage", 100, 200, 128, 255, 149},
      {"translucent half coverage", 100, 200, 128, 128, 124},
      {"full coverage of 255", 255, 255, 255, 255, 254},
      {"no coverage", 77, 200, 0, 255, 77},
      {"weight 0 still rewrites", 100, 200, 1, 128, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySurface mask(1, 1, PixelFormats::kGrey8, c.mask);
    MemorySurface destination(1, 1, PixelFormats::kRgb32, c.destination);
    // The constructor filled all four bytes with the same value; a different one here shows
    // whether the fourth is written.
    destination.GetBits()[3] = 0x5A;
    DirectRendererPtr renderer(CreateDirectRenderer(&destination));
    ASSERT_TRUE(renderer->Begin());
    const Color4 colour{c.source, c.source, c.source, c.alpha};
    EXPECT_TRUE(renderer->FillMask(&colour, 0, 0, 1, 1, 0, 0, &mask));
    renderer->End();
    EXPECT_EQ(destination.GetBits()[0], c.result);
    EXPECT_EQ(destination.GetBits()[2], c.result);
    EXPECT_EQ(destination.GetBits()[3], 0x5A);  // the fourth byte is left alone
  }
  MemorySurface mask(1, 1, PixelFormats::kGrey8, 255);
  MemorySurface destination(1, 1, PixelFormats::kRgb565, 0x33);
  DirectRendererPtr renderer(CreateDirectRenderer(&destination));
  ASSERT_TRUE(renderer->Begin());
  const Color4 invisible{255, 255, 255, 0};
  // A colour of alpha 0 succeeds and writes nothing. Even a blend of weight 0 would darken the
  // target slightly, so the fill has to be left out altogether.
  EXPECT_TRUE(renderer->FillMask(&invisible, 0, 0, 1, 1, 0, 0, &mask));
  renderer->End();
  EXPECT_EQ(PixelBytes::ReadWord(destination.GetBits()), 0x3333);
}

}  // namespace

namespace {

// Masked blits copy the source where the 8-bit mask (read at the same source positions) is not
// zero, converted and not blended.
TEST(DirectBlitTest, MaskBlitCopiesWhereTheMaskIsSet) {
  MemorySurface source(4, 1, PixelFormats::kRgb32);
  for (int x = 0; x < 4; ++x) {
    std::uint8_t* p = source.PixelAt(x, 0);
    p[0] = 10;
    p[1] = 20;
    // The red byte carries the source column, so the expected bytes 31 and 32 show which pixels
    // were copied.
    p[2] = static_cast<std::uint8_t>(30 + x);
    p[3] = 0;  // alpha 0: a blend would leave the destination as it was
  }
  MemorySurface mask(4, 1, PixelFormats::kGrey8);
  // The mask is a yes or no: 1 copies the pixel just as fully as 255.
  const std::uint8_t maskBytes[] = {0, 255, 1, 0};
  std::copy(std::begin(maskBytes), std::end(maskBytes), mask.GetBits());
  MemorySurface destination(4, 1, PixelFormats::kRgb24);
  DirectRendererPtr renderer(CreateDirectRenderer(&destination));
  ASSERT_TRUE(renderer->Begin());
  EXPECT_TRUE(renderer->MaskBlit(&source, 0, 0, 4, 1, 0, 0, &mask));
  EXPECT_EQ(std::vector<std::uint8_t>(destination.GetBits(), destination.GetBits() + 12),
            (std::vector<std::uint8_t>{0, 0, 0, 10, 20, 31, 10, 20, 32, 0, 0, 0}));
  // A sub-image uses the mask at its own source positions.
  std::fill(destination.GetBits(), destination.GetBits() + 12, 0);
  // Starts at source column 2, where the mask holds 1 and 0, so the first target pixel is written
  // and the second is not. Reading the mask from its own column 0 would give the opposite.
  EXPECT_TRUE(renderer->MaskBlit(&source, 0, 0, 2, 1, 2, 0, &mask));
  EXPECT_EQ(std::vector<std::uint8_t>(destination.GetBits(), destination.GetBits() + 6),
            (std::vector<std::uint8_t>{10, 20, 32, 0, 0, 0}));
  MemorySurface wideMask(4, 1, PixelFormats::kRgb565);
  // The mask has to be an 8-bit surface; a 565 one of the right size is refused.
  EXPECT_FALSE(renderer->MaskBlit(&source, 0, 0, 4, 1, 0, 0, &wideMask));
  EXPECT_FALSE(renderer->MaskBlit(&source, 0, 0, 4, 1, 0, 0, nullptr));
  renderer->End();
}

}  // namespace
