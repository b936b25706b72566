// Canvases drawing into off-screen surfaces of format 5 (16-bit 5:6:5), checked pixel by pixel,
// and bitmap references drawn through them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/render/CombinedRenderers.h"
#include "graphics/surface/DibSurface.h"
#include "platform/TestDeviceRoot.h"
#include "skin/BitmapReference.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinFont.h"
#include "skin/SkinForm.h"
#include "support/DeviceImages.h"
#include "support/FrameTest.h"

namespace {

// Checks painting by reading 16-bit pixels back from a surface that belongs to the canvas, with
// full red, green and blue as 0xF800, 0x07E0 and 0x001F. The fixture makes an element of the
// wanted size, switches its canvas to such a surface and opens the clip. A test then calls
// BeginPaint, fills a background, sets pen and brush, draws, and calls EndPaint before it looks at
// the pixels. The bitmap reference tests write small PNG files first and draw references to them
// onto a blue 8 x 8 surface.
constexpr std::uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kMagenta = 0xF81F, kWhite = 0xFFFF;

// Alpha is fixed at 255, so a fill gives exact pixel values that can be compared with the
// constants above.
Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Colour colour;
  colour.SetRgba(r, g, b, 255);
  return colour;
}

// The stride counts bytes, so row y starts at y * stride and each pixel takes 2 bytes; copying
// avoids reading the byte buffer through another type. Nothing checks the range: x and y must lie
// on the surface.
std::uint16_t PixelAt(Surface* surface, int x, int y) {
  std::uint16_t value = 0;
  std::memcpy(&value, surface->GetBits() + y * surface->GetStride() + x * 2, 2);
  return value;
}

// The surface as rows of characters: '.' for the background value, '#' for anything else.
std::vector<std::string> Picture(Surface* surface, std::uint16_t background) {
  std::vector<std::string> rows;
  for (int y = 0; y < surface->GetHeight(); ++y) {
    std::string row;
    for (int x = 0; x < surface->GetWidth(); ++x) row += PixelAt(surface, x, y) == background ? '.' : '#';
    rows.push_back(row);
  }
  return rows;
}

class CanvasTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Font 0 must exist before any text is drawn: it is the font of the centred text test and the
    // one that SelectFont falls back to for an unknown number.
    ASSERT_TRUE(frame_->AddFont(0, "Tahoma,12"));
    // Turns "sprite.png" into "\sprite.png", the name under which BitmapReferenceTest writes its
    // images.
    frame_->SetPathResolver([](const char* name) { return std::string("\\") + name; });
  }

  // An element of that size whose canvas paints into a surface of its own.
  SkinCanvas* OwnCanvas(int width, int height) {
    auto* element = new SkinElement();
    // Rectangles are {x1, x2, y1, y2} with both ends included, hence the - 1: a width of 30 covers
    // columns 0 to 29.
    element->SetRect(0, width - 1, 0, height - 1);
    Adopt(element, nullptr);
    SkinCanvas* canvas = element->EnsureCanvas();
    canvas->UseOwnSurface();
    canvas->SetClip(SkinRect{0, width - 1, 0, height - 1});
    return canvas;
  }

  // Fills the whole surface with the colour.
  void Fill(SkinCanvas* canvas, const Colour& colour) {
    const SkinBrush brush(colour, SkinBrush::kSolid);
    // Without a pen the rectangle gets no border. Fill replaces both pen and brush, so a caller
    // sets its own after it, and it must run between BeginPaint and EndPaint, because DrawRect
    // fails outside them.
    canvas->SetPen(nullptr);
    canvas->SetBrush(&brush);
    Surface* surface = canvas->GetOwnSurface();
    canvas->DrawRect(SkinRect{0, surface->GetWidth() - 1, 0, surface->GetHeight() - 1});
  }

  // A member, so it is constructed before SetUp adds the font and the derived fixture writes its
  // PNG files.
  ce::TestDeviceRoot device_;
};

// The fill asks for all 900 pixels, but the clip 10 to 19 lets only 10 x 10 through. Columns 10
// and 19 are red, 9 and 20 keep the 0 that the surface started with.
TEST_F(CanvasTest, ClippedFillStaysInsideTheInclusiveClip) {
  SkinCanvas* canvas = OwnCanvas(30, 30);
  canvas->SetClip(SkinRect{10, 19, 10, 19});
  canvas->BeginPaint();
  Fill(canvas, Rgb(255, 0, 0));
  canvas->EndPaint();
  Surface* surface = canvas->GetOwnSurface();
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
      ASSERT_EQ(PixelAt(surface, x, y), inside ? kRed : 0) << x << "," << y;
    }
  }
}

TEST_F(CanvasTest, BorderedRectangleWithRoundCorners) {
  SkinCanvas* canvas = OwnCanvas(12, 10);
  canvas->BeginPaint();
  const SkinPen pen(1, Rgb(0, 0, 0));
  canvas->SetPen(&pen);
  canvas->SetBrush(nullptr);
  Fill(canvas, Rgb(255, 255, 255));
  // Set again because Fill has just replaced both. The null brush leaves the inside white, so the
  // picture shows the outline alone.
  canvas->SetPen(&pen);
  canvas->SetBrush(nullptr);
  // The rectangle covers columns 1 to 10 and rows 1 to 8, which leaves a margin of one pixel all
  // round. With corners of 4 x 4 just the outermost pixel of each corner is missing: row 1 is
  // drawn from column 2 to 9.
  EXPECT_TRUE(canvas->DrawRoundRect(SkinRect{1, 10, 1, 8}, SkinPoint{4, 4}));
  canvas->EndPaint();
  EXPECT_EQ(Picture(canvas->GetOwnSurface(), kWhite), (std::vector<std::string>{
                                                          "............",
                                                          "..########..",
                                                          ".#........#.",
                                                          ".#........#.",
                                                          ".#........#.",
                                                          ".#........#.",
                                                          ".#........#.",
                                                          ".#........#.",
                                                          "..########..",
                                                          "............",
                                                      }));
}

// Draws the same text twice, through the canvas and directly through a renderer, and compares the
// results. This way no glyph shapes have to be written into the test.
TEST_F(CanvasTest, CentredTextLandsWhereTheRendererPutsIt) {
  SkinCanvas* canvas = OwnCanvas(60, 20);
  const SkinPen pen(1, Rgb(0, 0, 255));
  canvas->BeginPaint();
  Fill(canvas, Rgb(255, 255, 255));
  canvas->SetPen(&pen);
  const int centred = SkinElement::kAlignCentre | SkinElement::kAlignMiddle;
  EXPECT_TRUE(canvas->DrawString("Ab", SkinRect{0, 59, 0, 19}, centred, 0));
  canvas->EndPaint();

  // The same text through the renderer itself, on a surface of the same kind.
  Surface* expected = CreateDibSurface(60, 20, PixelFormats::kRgb565);
  Renderer* renderer = CreateCombinedRenderer(expected);
  ASSERT_NE(renderer, nullptr);
  renderer->Begin();
  renderer->brush.style = Brush::kSolid;
  renderer->brush.colour = Color4{255, 255, 255, 255};
  renderer->pen.style = Pen::kNone;
  renderer->pen.width = 0;
  // Does by hand what Fill does for the canvas: a solid white rectangle without a pen, up to and
  // including column 59 and row 19.
  renderer->DrawRectangle(0, 0, 59, 19);
  renderer->pen.style = Pen::kSolid;
  renderer->pen.width = 1;
  renderer->pen.colour = Color4{0, 0, 255, 255};
  // The pen fields were overwritten directly after a rectangle had been drawn with other values,
  // so the flags mark pen and brush as changed before the text is drawn.
  renderer->pen.dirty = renderer->brush.dirty = true;
  FontRef font;
  font.font = frame_->GetFont(0)->GetFont();
  renderer->SelectFont(&font);
  const GfxRect area{0, 0, 59, 19};
  renderer->DrawText("Ab", &area, centred, 0);
  renderer->End();
  // The renderer goes before the surface it draws on; the surface itself is still needed for the
  // comparison and is released last.
  renderer->Release();
  // Both pictures use white as background, so they compare which pixels the text covers, not the
  // exact colour of each.
  EXPECT_EQ(Picture(canvas->GetOwnSurface(), kWhite), Picture(expected, kWhite));
  EXPECT_NE(Picture(expected, kWhite), Picture(canvas->GetOwnSurface(), 0));  // something was drawn
  expected->Release();
}

// ---- Bitmap references.

class BitmapReferenceTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // 4 x 4: magenta with a red 2 x 2 centre, once without and once with an alpha channel.
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> grey;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const bool centre = x >= 1 && x <= 2 && y >= 1 && y <= 2;
        // Red is 255 everywhere and blue is 0 only in the centre, which gives red there and
        // magenta around it.
        const std::uint8_t pixel[3] = {255, 0, static_cast<std::uint8_t>(centre ? 0 : 255)};
        rgb.insert(rgb.end(), pixel, pixel + 3);
        rgba.insert(rgba.end(), pixel, pixel + 3);
        // Every pixel is opaque, so if one of them is missing after drawing, the colour key
        // removed it and not the alpha channel.
        rgba.push_back(255);
        // The mask has the same shape: 255 where the other images are red, 0 where they are
        // magenta.
        grey.push_back(centre ? 255 : 0);
      }
    }
    ASSERT_TRUE(WriteDevicePng("\\sprite.png", 4, 4, 3, rgb));
    ASSERT_TRUE(WriteDevicePng("\\sprite32.png", 4, 4, 4, rgba));
    ASSERT_TRUE(WriteDevicePng("\\mask.png", 4, 4, 1, grey));
  }

  // Draws the reference onto a blue 8 x 8 surface and gives the picture ('.' blue).
  std::vector<std::string> DrawOnBlue(BitmapReference& reference, bool alpha = false) {
    // Each call makes a new element and canvas, so drawings of one test do not mix.
    SkinCanvas* canvas = OwnCanvas(8, 8);
    canvas->BeginPaint();
    Fill(canvas, Rgb(0, 0, 255));
    // Set after Fill, which clears the pen. DrawAlpha takes its tint from it.
    const SkinPen pen(1, Rgb(0, 255, 0));
    canvas->SetPen(&pen);
    if (alpha) {
      reference.DrawAlpha(canvas);
    } else {
      reference.Draw(canvas);
    }
    canvas->EndPaint();
    // Kept so that a test can look at single pixels after the call; the next call replaces it. The
    // surface stays the canvas's own and is not released here.
    surface_ = canvas->GetOwnSurface();
    return Picture(surface_, kBlue);
  }

  BitmapList& Bitmaps() { return frame_->GetBitmaps(); }
  Surface* surface_ = nullptr;
};

TEST_F(BitmapReferenceTest, MagentaAsTransparentColourButNotOnAnImageWithAlpha) {
  bool hasColour = false;
  int result = 0;
  // Eight items are the name, the source as x, y, width and height, and then the three colour
  // parts directly, without an offset.
  BitmapReference keyed("sprite.png,0,0,4,4,255,0,255", &Bitmaps(), hasColour, result);
  EXPECT_EQ(result, 8);
  EXPECT_TRUE(hasColour);
  EXPECT_EQ(DrawOnBlue(keyed), (std::vector<std::string>{"........", ".##.....", ".##.....", "........", "........",
                                                         "........", "........", "........"}));
  EXPECT_EQ(PixelAt(surface_, 1, 1), kRed);

  BitmapReference withAlpha("sprite32.png,0,0,4,4,255,0,255", &Bitmaps(), hasColour, result);
  EXPECT_EQ(result, 8);
  EXPECT_FALSE(hasColour);
  EXPECT_FALSE(withAlpha.GetTransparentColour().set);
  // The same text still counts 8 items, but the key is dropped for an image with alpha, so all 16
  // pixels arrive, the magenta ones included.
  EXPECT_EQ(DrawOnBlue(withAlpha), (std::vector<std::string>{"####....", "####....", "####....", "####....",
                                                             "........", "........", "........", "........"}));
  EXPECT_EQ(PixelAt(surface_, 0, 0), kMagenta);
}

TEST_F(BitmapReferenceTest, ItemCountsDecideOffsetAndColour) {
  struct Case {
    const char* text;
    int result;
    bool hasColour;
    SkinRect source;
    SkinRect destination;
  };
  // The result counts the items, the name included. Item 6 is the x offset and item 7 the y
  // offset; "1,1,2,2,3,4" thus puts a 2 x 2 source at columns 3 to 4, rows 4 to 5. Nine items hold
  // an incomplete colour, which is ignored while the offset still applies. A missing file gives -1
  // and leaves both rectangles at -1.
  const Case cases[] = {
      {"sprite.png", 1, false, {0, 3, 0, 3}, {0, 3, 0, 3}},
      {"sprite.png,1,1,2,2", 5, false, {1, 2, 1, 2}, {0, 1, 0, 1}},
      {"sprite.png,1,1,2,2,3", 6, false, {1, 2, 1, 2}, {3, 4, 0, 1}},
      {"sprite.png,1,1,2,2,3,4", 7, false, {1, 2, 1, 2}, {3, 4, 4, 5}},
      {"sprite.png,0,0,2,2,5,6,255,0", 9, false, {0, 1, 0, 1}, {5, 6, 6, 7}},
      {"sprite.png,0,0,2,2,5,6,255,0,255", 10, true, {0, 1, 0, 1}, {5, 6, 6, 7}},
      {"missing.png,0,0,2,2", -1, false, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as true, so the cases that expect false prove that the constructor writes it.
    bool hasColour = true;
    int result = 0;
    BitmapReference reference(c.text, &Bitmaps(), hasColour, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(hasColour, c.hasColour);
    EXPECT_EQ(reference.GetSource(), c.source);
    EXPECT_EQ(reference.GetDestination(), c.destination);
  }
  // The name alone draws the whole bitmap at 0, 0; a copy draws the same.
  bool hasColour = false;
  BitmapReference whole("sprite.png", &Bitmaps(), hasColour);
  const std::vector<std::string> all = {"####....", "####....", "####....", "####....",
                                        "........", "........", "........", "........"};
  EXPECT_EQ(DrawOnBlue(whole), all);
  BitmapReference copy(whole);
  EXPECT_EQ(DrawOnBlue(copy), all);
  // The offset moves it.
  copy.SetOffset(4, 4);
  EXPECT_EQ(DrawOnBlue(copy), (std::vector<std::string>{"........", "........", "........", "........", "....####",
                                                        "....####", "....####", "....####"}));
}

TEST_F(BitmapReferenceTest, AlphaDrawingTintsAGreyImageWithThePenColour) {
  bool hasColour = false;
  BitmapReference mask("mask.png", &Bitmaps(), hasColour);
  // Coverage 255 in the centre takes the pen's colour unmixed, and coverage 0 leaves the blue as
  // it is.
  EXPECT_EQ(DrawOnBlue(mask, true), (std::vector<std::string>{"........", ".##.....", ".##.....", "........",
                                                              "........", "........", "........", "........"}));
  EXPECT_EQ(PixelAt(surface_, 1, 1), kGreen);
  // A colour image is no coverage mask: nothing is drawn.
  BitmapReference colour("sprite.png", &Bitmaps(), hasColour);
  EXPECT_EQ(DrawOnBlue(colour, true), std::vector<std::string>(8, "........"));
}

// ---- Shapes, nesting and fonts.

TEST_F(CanvasTest, ZeroRadiiDrawNothingAndNothingIsDrawnOutsidePainting) {
  SkinCanvas* canvas = OwnCanvas(10, 10);
  const SkinPen pen(1, Rgb(255, 0, 0));
  // Before BeginPaint the canvas has no renderer, so drawing reports failure.
  EXPECT_FALSE(canvas->DrawCircle(5, 5, 3));
  EXPECT_FALSE(canvas->DrawRect(SkinRect{0, 9, 0, 9}));
  canvas->BeginPaint();
  canvas->SetPen(&pen);
  // A zero radius is no error: the call succeeds and draws nothing. The pen is red because black
  // would be 0, the same as the untouched surface.
  EXPECT_TRUE(canvas->DrawCircle(5, 5, 0));
  EXPECT_TRUE(canvas->DrawCircle(5, 5, 0x10000));  // only the low 16 bits count
  // One zero radius is enough to draw nothing, whichever direction it belongs to.
  EXPECT_TRUE(canvas->DrawEllipse(5, 5, 0, 3));
  EXPECT_TRUE(canvas->DrawEllipse(5, 5, 3, 0));
  canvas->EndPaint();
  EXPECT_EQ(Picture(canvas->GetOwnSurface(), 0), std::vector<std::string>(10, ".........."));
}

TEST_F(CanvasTest, NestedPaintingKeepsOneRenderer) {
  SkinCanvas* canvas = OwnCanvas(10, 10);
  canvas->BeginPaint();
  Renderer* outer = canvas->GetRenderer();
  ASSERT_NE(outer, nullptr);
  canvas->BeginPaint();
  EXPECT_EQ(canvas->GetRenderer(), outer);
  canvas->EndPaint();
  // The inner EndPaint closes only its own level; the renderer goes away with the outermost one.
  EXPECT_EQ(canvas->GetRenderer(), outer);
  canvas->EndPaint();
  EXPECT_EQ(canvas->GetRenderer(), nullptr);
}

TEST_F(CanvasTest, MissingFontFallsBackToFontZero) {
  ASSERT_TRUE(frame_->AddFont(7, "Tahoma,20"));
  SkinCanvas* canvas = OwnCanvas(10, 10);
  EXPECT_TRUE(canvas->SelectFont(7));
  EXPECT_EQ(canvas->GetFontHeight(), 20);
  // The return value tells that font 9 is missing, yet the canvas stays usable: font 0 is selected
  // and the height drops from 20 to 12.
  EXPECT_FALSE(canvas->SelectFont(9));
  EXPECT_EQ(canvas->GetSelectedFont(), frame_->GetFont(0));
  EXPECT_EQ(canvas->GetFontHeight(), 12);
  EXPECT_GT(canvas->MeasureText("Wide text", 7), canvas->MeasureText("W", 7));
  EXPECT_EQ(canvas->MeasureText(nullptr, 0), 0);
}

// Uses this fixture because its SetUp writes the image. The splash has to end up as a whole-image
// background of the popup's root, 4 x 4 pixels, with that root shown by an active form that has a
// window.
TEST_F(BitmapReferenceTest, SplashShowsTheImageAsThePopupRootsBackground) {
  ASSERT_TRUE(manager_->ShowSplash("\\sprite.png", false));
  SkinFrame* popup = manager_->GetPopupFrame();
  ASSERT_NE(popup, nullptr);
  SkinElement* root = popup->GetRoot();
  ASSERT_NE(root->GetBackgroundBitmap(), nullptr);
  EXPECT_EQ(root->GetBackgroundBitmap()->GetSource(), (SkinRect{0, 3, 0, 3}));
  SkinToolkit* toolkit = SkinToolkit::Get();
  SkinForm* form = toolkit->GetActiveForm(popup);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(toolkit->GetFormRoot(form), root);
  EXPECT_NE(form->GetWindow(), nullptr);
  EXPECT_FALSE(manager_->ShowSplash("\\missing.png", false));
}

}  // namespace
