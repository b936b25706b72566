// The map canvas adapter: every canvas operation reaching the graphics renderer with the right
// arguments (a recording renderer), the pen and brush rules, clearing, the view geometry copy,
// icons, and a road name drawn at 30 degrees with a generated bitmap font.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Colour.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/render/PixelKernels.h"
#include "graphics/render/Renderer.h"
#include "graphics/surface/DibSurface.h"
#include "mapview/MapCanvasAdapter.h"
#include "render/PerspectiveView.h"
#include "tools/mapframe/MapFonts.h"

namespace {

// Records every drawing call as one line.
class RecordingRenderer : public Renderer {
 public:
  // The surface is only kept and handed out by GetSurface, so the test that created it still has
  // to release it. Without one the recorder reports a null surface, which is what makes Clear fail
  // in the clearing test.
  explicit RecordingRenderer(Surface* surface = nullptr) : surface_(surface) {}

  Surface* GetSurface() override { return surface_; }
  int GetKind() const override { return kKindDirect; }
  bool Begin() override { return Log("begin"); }
  void End() override { Log("end"); }
  bool SetClip(int l, int t, int r, int b) override { return Log("clip", l, t, r, b); }
  bool DrawLine(int x1, int y1, int x2, int y2) override { return Log("line", x1, y1, x2, y2); }
  bool DrawRectangle(int l, int t, int r, int b) override { return Log("rectangle", l, t, r, b); }
  bool DrawCircle(int x, int y, std::uint16_t r) override { return Log("circle", x, y, r); }
  bool DrawEllipse(int l, int t, int r, int b) override { return Log("ellipse", l, t, r, b); }
  bool DrawPolygonFixedRings(const Fixed8Point* p, unsigned n) override { return Points("fixedrings", p, n); }
  bool DrawPolygonFloat(const FloatPoint* p, unsigned n) override { return Points("float", p, n); }
  bool DrawPolygonIntRings(const Point* p, unsigned n) override { return Points("intrings", p, n); }
  bool DrawPolygonFixed(const Fixed8Point* p, unsigned n) override { return Points("fixed", p, n); }
  bool DrawPolygonFloatCentred(const FloatPoint* p, unsigned n) override { return Points("floatcentred", p, n); }
  bool DrawPolygonInt(const Point* p, unsigned n) override { return Points("int", p, n); }
  bool DrawText(const char* text, const GfxRect* r, int format, std::int16_t angle) override {
    return Log(std::string("text ") + text, r->left, r->top, r->right, r->bottom, format, angle);
  }
  // Gives a fixed size of 40 by 12, whatever the text, so a test can tell that the numbers it gets
  // back came through the renderer.
  bool MeasureText(const char* text, int format, int* w, int* h, std::int16_t angle) override {
    *w = 40;
    *h = 12;
    return Log(std::string("measure ") + text, format, angle);
  }
  // The flag is logged before the base class gets the reference, so the line shows the state in
  // which the adapter passed it. The base call is still needed because the font test reads the
  // selection back through GetFont.
  bool SelectFont(const FontRef* ref) override {
    Log("font", ref->dirty ? 1 : 0);
    return Renderer::SelectFont(ref);
  }
  // Counts and does not delete, so a test can still read the calls and the count after the canvas
  // has let go. Whoever made the recorder must delete it.
  void Release() override { ++released; }

  std::vector<std::string> calls;
  int released = 0;

 private:
  template <typename... Args>
  bool Log(const std::string& name, Args... args) {
    std::ostringstream line;
    line << name;
    ((line << ' ' << args), ...);
    calls.push_back(line.str());
    return true;
  }
  // Writes the count and then each point with the point type's own stream operator, so the text
  // also shows which type arrived: fixed point as "256/256", float as "1.5", whole pixels as
  // "256". The points are read during the call and the pointer is not kept.
  template <typename P>
  bool Points(const char* name, const P* points, unsigned n) {
    std::ostringstream line;
    line << name << ' ' << n;
    for (unsigned i = 0; i < n; ++i) line << ' ' << points[i];
    calls.push_back(line.str());
    return true;
  }

  Surface* surface_;
};

// An image of 16 by 8 pixels whose origin lies inside it: the edges are inclusive, so -8 to 7 is
// 16 columns and -4 to 3 is 8 rows. DrawAt notes the position it is given and draws nothing.
class BitmapDouble : public MapBitmapRef {
 public:
  GfxRect Rect() const override { return GfxRect{-8, -4, 7, 3}; }
  bool DrawAt(Renderer*, int x, int y) const override {
    drawn.push_back({x, y});
    return true;
  }
  // Mutable because DrawAt is const and icons hand out their bitmap as a pointer to const.
  mutable std::vector<std::pair<int, int>> drawn;
};

// The fields are open so that a test can spoil one condition at a time. ImageRectAt uses the same
// offsets as the bitmap double: at (100, 50) it gives 92, 46, 107, 53. It does not follow the
// width field, so a changed width leaves the rectangle as it was.
class IconDouble : public MapIcon {
 public:
  int Kind() const override { return kind; }
  int Width() const override { return width; }
  int Height() const override { return 8; }
  GfxRect ImageRectAt(int x, int y) const override { return GfxRect{x - 8, y - 4, x + 7, y + 3}; }
  const MapBitmapRef* BitmapRef() const override { return bitmap; }

  int kind = kKindBitmap;
  int width = 16;
  // Not owned. A copied icon points to the same bitmap, so draws through any copy end up in one
  // list.
  const MapBitmapRef* bitmap = nullptr;
};

class MapCanvasAdapterTest : public ::testing::Test {
 protected:
  MapCanvasAdapterTest() {
    recorder = new RecordingRenderer;
    canvas.SetRenderer(recorder);
  }
  // The canvas is a member and outlives this body, and changing its renderer calls Release on the
  // old one. It must therefore let go while the recorder still exists.
  ~MapCanvasAdapterTest() override {
    canvas.SetRenderer(nullptr);  // the recorder counts its release and is deleted here
    delete recorder;
  }
  // Calling back() on an empty vector is undefined, so a canvas that has drawn nothing gives an
  // empty string here.
  std::string Last() const { return recorder->calls.empty() ? std::string() : recorder->calls.back(); }

  MapCanvasAdapter canvas;
  // Owned by the fixture. A test that replaces it must leave a live recorder here, since the
  // destructor deletes whatever this points to.
  RecordingRenderer* recorder;
};

TEST_F(MapCanvasAdapterTest, EveryDrawingOperationReachesTheRenderer) {
  // The same numbers are read in two ways below: FillPolygon takes them as 256ths of a pixel, so
  // 256 is pixel 1, while the polyline calls pass them on as whole pixels.
  const ScreenPoint screen[] = {{256, 512}, {768, -256}};
  const FloatPoint2 floats[] = {{1.5f, 2.5f}, {3.0f, 4.0f}};
  // The flag set on the second point changes its y word, so the expected text takes rings[1].y
  // instead of 768.
  FlaggedPoint rings[] = {FlaggedPoint::Make(256, 256, false, false), FlaggedPoint::Make(512, 768, false, true)};
  // An empty expected text means that only the number of calls is checked. The ellipse cases turn
  // a centre and radii into edges: 50 - 10, 60 - 5, 50 + 10, 60 + 5 is 40 55 60 65. A radius of
  // 0x10003 keeps its low 16 bits, which is 3, so the edges run from 47 to 53.
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string expected;
  } const cases[] = {
      {"line", [&] { canvas.DrawLine(1, 2, 3, 4); }, "line 1 2 3 4"},
      {"filled rectangle", [&] { canvas.FillRect(5, 6, 7, 8); }, "rectangle 5 6 7 8"},
      {"circle", [&] { canvas.DrawCircle(10, 20, 5); }, "circle 10 20 5"},
      {"ellipse in a rectangle", [&] { canvas.DrawEllipse(GfxRect{1, 2, 30, 40}); }, "ellipse 1 2 30 40"},
      {"ellipse about a centre", [&] { canvas.DrawEllipseAt(50, 60, 10, 5); }, "ellipse 40 55 60 65"},
      {"ellipse radii are 16-bit", [&] { canvas.DrawEllipseAt(50, 60, 0x10003, 2); }, "ellipse 47 58 53 62"},
      {"24.8 polygon", [&] { canvas.FillPolygon(screen, 2); }, "fixed 2 (256/256, 512/256) (768/256, -256/256)"},
      {"float polygon", [&] { canvas.FillPolygonFloat(floats, 2); }, "float 2 (1.5, 2.5) (3, 4)"},
      {"whole-pixel polygon", [&] { canvas.DrawPolyline(screen, 2); }, "int 2 (256, 512) (768, -256)"},
      {"copied polygon", [&] { canvas.DrawPolylineCopy(screen, 2); }, "int 2 (256, 512) (768, -256)"},
      {"flagged polygon", [&] { canvas.FillFlaggedPolygon(rings, 2); },
       "intrings 2 (256, 256) (512, " + std::to_string(rings[1].y) + ")"},
      {"24.8 rings keep their flags", [&] { canvas.FillPolygonRings(rings, 2); }, ""},
      {"float rings", [&] { canvas.FillPolygonRingsFloat(floats, nullptr, 2); }, "floatcentred 2 (1.5, 2.5) (3, 4)"},
      {"text in a rectangle", [&] { canvas.DrawTextInRect(GfxRect{1, 2, 100, 20}, "Neutor", -30); },
       "text Neutor 1 2 100 20 82 -30"},
      {"measure", [&] {
         int w = 0, h = 0;
         canvas.MeasureText("Neutor", w, h, 45);
         EXPECT_EQ(w, 40);
         EXPECT_EQ(h, 12);
       },
       "measure Neutor 0 45"},
      {"clip", [&] { canvas.SetClip(0, 0, 479, 271); }, "clip 0 0 479 271"},
      {"begin", [&] { canvas.Begin(); }, "begin"},
      {"end", [&] { canvas.End(); }, "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One operation must give exactly one renderer call. The assertion on the count also keeps
    // Last() from being compared with a line left by the case before.
    const std::size_t before = recorder->calls.size();
    c.call();
    ASSERT_EQ(recorder->calls.size(), before + 1);
    if (!c.expected.empty()) {
      EXPECT_EQ(Last(), c.expected);
    }
  }
  // The ring words go over unchanged: bit 30 of the last y marks the ring's end.
  std::ostringstream expected;
  // Built from the raw words with the same stream operator that the recorder uses, so the flag
  // bits appear in the expected text exactly as they would in the recorded one.
  expected << "fixedrings 2 " << Fixed8Point{Fixed8::FromRaw(rings[0].x), Fixed8::FromRaw(rings[0].y)} << ' '
           << Fixed8Point{Fixed8::FromRaw(rings[1].x), Fixed8::FromRaw(rings[1].y)};
  // Called again because later cases of the table have recorded their own lines since, and Last()
  // sees only the newest.
  canvas.FillPolygonRings(rings, 2);
  EXPECT_EQ(Last(), expected.str());
}

TEST_F(MapCanvasAdapterTest, PenAndBrushChangeOnlyWhenTheyDiffer) {
  Renderer& r = *recorder;
  struct Case {
    const char* what;
    std::function<void()> call;
    bool penDirty, brushDirty;
  } const cases[] = {
      {"pen style 3", [&] { canvas.SetPenStyle(3); }, true, false},
      {"the same pen style", [&] { canvas.SetPenStyle(3); }, false, false},
      {"pen style 4 is ignored", [&] { canvas.SetPenStyle(4); }, false, false},
      {"pen style -1 is ignored", [&] { canvas.SetPenStyle(-1); }, false, false},
      {"pen width 2", [&] { canvas.SetPenWidth(2); }, true, false},
      {"the same pen width", [&] { canvas.SetPenWidth(2); }, false, false},
      {"pen colour", [&] {
         Colour c;
         c.SetRgba(1, 2, 3, 255);
         canvas.SetPenColor(c);
       },
       true, false},
      {"brush style 0", [&] { canvas.SetBrushStyle(0); }, false, true},
      {"brush style 7 is ignored", [&] { canvas.SetBrushStyle(7); }, false, false},
      {"the same brush colour", [&] { canvas.SetBrushColor(Colour()); }, false, false},
  };
  // The cases depend on their order: "the same pen style" changes nothing only because the case
  // before it set style 3, and the same holds for the width.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before each call, as nothing else in this test resets the flags and a change from an
    // earlier case would otherwise be counted for this one.
    r.pen.dirty = false;
    r.brush.dirty = false;
    c.call();
    EXPECT_EQ(r.pen.dirty, c.penDirty);
    EXPECT_EQ(r.brush.dirty, c.brushDirty);
  }
  // The refused styles 4 and -1 have left 3 in place, and the refused brush style 7 has left 0.
  EXPECT_EQ(r.pen.style, 3);
  EXPECT_EQ(r.pen.width, 2);
  EXPECT_EQ(r.pen.colour, (Color4{1, 2, 3, 255}));
  EXPECT_EQ(r.brush.style, 0);
  EXPECT_TRUE(recorder->calls.empty()) << "nothing is drawn";
}

TEST_F(MapCanvasAdapterTest, ClearFillsTheWholeSurfaceAndNeedsOne) {
  // The fixture's recorder has no surface, so there is no size to fill and no call may reach it.
  EXPECT_FALSE(canvas.Clear());
  EXPECT_TRUE(recorder->calls.empty());
  Surface* surface = CreateDibSurface(480, 272, 5);
  auto* withSurface = new RecordingRenderer(surface);
  canvas.SetRenderer(withSurface);
  EXPECT_EQ(recorder->released, 1) << "the old renderer is released";
  canvas.ClearSurface();
  // The edges are inclusive, so 480 by 272 pixels end at 479 and 271.
  EXPECT_EQ(withSurface->calls, (std::vector<std::string>{"rectangle 0 0 479 271"}));
  // The canvas lets go first; only then may the surface and the renderer that refers to it go
  // away.
  canvas.SetRenderer(nullptr);
  EXPECT_EQ(withSurface->released, 1);
  surface->Release();
  delete withSurface;
  // The canvas released this recorder when the renderer was swapped, so it can be deleted here.
  delete recorder;
  recorder = new RecordingRenderer;  // the fixture's renderer for the destructor
  canvas.SetRenderer(recorder);
}

TEST_F(MapCanvasAdapterTest, TheViewGeometryIsACopyOfTheCamera) {
  ASSERT_NE(canvas.GetViewGeometry(), nullptr);
  // Before any SetView there is already a geometry object, but not a valid one. That differs from
  // the state after SetView(nullptr) below, where the pointer itself is null.
  EXPECT_FALSE(canvas.GetViewGeometry()->IsValid());
  PerspectiveView source;
  // The odd width shows the rounding: half of 481 is cut to 240, while half of 272 is exactly 136.
  source.SetCamera(MapIntPair{1000, 2000}, MapIntPair{3, 4}, MapIntPair{1010, 2020}, 45, 90, 481, 272, 1, 200, 2.5f);
  canvas.SetView(&source);
  const PerspectiveView* copy = canvas.GetViewGeometry();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsValid());
  EXPECT_EQ(copy->Centre().x, 1000);
  EXPECT_EQ(copy->Anchor().y, 4);
  EXPECT_EQ(copy->Reference().x, 1010);
  EXPECT_EQ(copy->Tilt(), 45);
  EXPECT_EQ(copy->Heading(), 90);
  EXPECT_EQ(copy->HalfWidth(), 240);
  EXPECT_EQ(copy->HalfHeight(), 136);
  // A derived value, compared with the source's own result so that the copy is checked without
  // repeating the formula here.
  EXPECT_EQ(copy->ScaleX(), source.ScaleX());
  EXPECT_EQ(copy->FarValue(), 200);
  EXPECT_EQ(copy->MapScale(), 2.5f);
  EXPECT_EQ(copy->CameraDistance(), PerspectiveView::kCameraDistance);

  canvas.SetView(nullptr);
  EXPECT_EQ(canvas.GetViewGeometry(), nullptr);
  canvas.SetView(&source);
  ASSERT_NE(canvas.GetViewGeometry(), nullptr);
  EXPECT_TRUE(canvas.GetViewGeometry()->IsValid());
}

TEST_F(MapCanvasAdapterTest, IconsDrawThroughTheirBitmapAtItsOffset) {
  BitmapDouble bitmap;
  IconDouble drawable;
  drawable.bitmap = &bitmap;
  // Copied after the bitmap is set, so this icon and noSize differ from the drawable one in a
  // single field. The fresh noBitmap keeps its null pointer.
  IconDouble otherKind = drawable;
  otherKind.kind = 1;
  IconDouble noBitmap;
  IconDouble noSize = drawable;
  noSize.width = -1;
  EXPECT_FALSE(canvas.DrawImage(nullptr, 10, 10));
  EXPECT_FALSE(canvas.DrawImage(&otherKind, 10, 10));
  EXPECT_FALSE(canvas.DrawImage(&noBitmap, 10, 10));
  EXPECT_FALSE(canvas.DrawImage(&noSize, 10, 10));
  // All four refusals must come before the bitmap is asked to draw.
  EXPECT_TRUE(bitmap.drawn.empty());
  EXPECT_TRUE(canvas.DrawImage(&drawable, 100, 50));
  EXPECT_TRUE(canvas.DrawImageInRect(&drawable, GfxRect{20, 30, 35, 37}));
  // The bitmap's own offset of (-8, -4) is added to the place asked for: (100, 50) gives (92, 46),
  // and the rectangle's left top corner (20, 30) gives (12, 26).
  EXPECT_EQ(bitmap.drawn, (std::vector<std::pair<int, int>>{{92, 46}, {12, 26}}));
}

TEST_F(MapCanvasAdapterTest, FontsAreSelectedByNumberFromTheSource) {
  MapCanvasAdapter noFonts;
  auto* plain = new RecordingRenderer;
  noFonts.SetRenderer(plain);
  // Without a font source no number can be looked up, so the call fails and the renderer is not
  // told.
  EXPECT_FALSE(noFonts.SetFont(101));
  EXPECT_TRUE(plain->calls.empty());
  noFonts.SetRenderer(nullptr);
  delete plain;

  MapFonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Make(&error)) << error;
  canvas.SetFontSource(&fonts);
  EXPECT_FALSE(canvas.SetFont(7)) << "no such font";
  EXPECT_TRUE(recorder->calls.empty());
  for (const int number : {2, 8, 32, 100, 101}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(canvas.SetFont(number));
    EXPECT_EQ(Last(), "font 1") << "selected with its changed flag set";
    // The pointers are compared, so a copy of the font with equal contents would not pass.
    EXPECT_EQ(recorder->GetFont()->font, fonts.GetMapFont(number)) << "the graphics font itself";
  }
}

// The bounding box of the pixels that are not white.
GfxRect InkBox(const Surface& s) {
  // Starts inside out, with left and top past the far edge and right and bottom at -1, so the
  // first ink pixel sets all four sides. A blank surface leaves left greater than right, which the
  // callers test before using the box.
  GfxRect box{s.GetWidth(), s.GetHeight(), -1, -1};
  for (int y = 0; y < s.GetHeight(); ++y) {
    for (int x = 0; x < s.GetWidth(); ++x) {
      const Color4 c = Pixel565::Unpack(s.GetBits() + y * s.GetStride() + 2 * x);
      // A pixel is background only if all three channels are above 192, so faint grey edges of
      // letters do not widen the box.
      if (c.red > 0xC0 && c.green > 0xC0 && c.blue > 0xC0) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST(MapCanvasAdapterTextTest, ARoadNameAtThirtyDegreesWithAGeneratedBitmapFont) {
  MapFonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Make(&error)) << error;
  Surface* surface = CreateDibSurface(300, 200, 5);
  ASSERT_NE(surface, nullptr);
  MapCanvasAdapter canvas(&fonts);
  canvas.SetRenderer(CreateDirectRenderer(surface));
  Colour white, black;
  white.SetRgba(255, 255, 255, 255);
  black.SetRgba(0, 0, 0, 255);
  const char* name = "Friedrich-Engels-Ring";
  // Both arrays are indexed by angle != 0: entry 0 is the horizontal run and entry 1 the turned
  // one.
  GfxRect boxes[2];
  int measured[2][2];
  for (const int angle : {0, 30}) {
    canvas.Begin();
    // The background is filled with the white brush and no pen, which wipes the name of the
    // previous run. The pen is switched on again only for the text.
    canvas.SetPenStyle(MapCanvas::kStyleNone);
    canvas.SetBrushStyle(MapCanvas::kStyleSolid);
    canvas.SetBrushColor(white);
    canvas.ClearSurface();
    canvas.SetPenStyle(MapCanvas::kStyleSolid);
    canvas.SetPenColor(black);
    canvas.SetBrushColor(white);
    ASSERT_TRUE(canvas.SetFont(101));
    int& w = measured[angle != 0][0];
    int& h = measured[angle != 0][1];
    canvas.MeasureText(name, w, h, angle);
    // Centred on (150, 100), the middle of the surface. Right and bottom are left + w and top + h,
    // so an odd size is not lost to the halving: a width of 101 runs from 100 to 201.
    canvas.DrawTextInRect(GfxRect{150 - w / 2, 100 - h / 2, 150 - w / 2 + w, 100 - h / 2 + h}, name, angle);
    canvas.End();
    boxes[angle != 0] = InkBox(*surface);
  }
  const GfxRect& flat = boxes[0];
  const GfxRect& turned = boxes[1];
  ASSERT_LE(flat.left, flat.right) << "the horizontal name was drawn";
  ASSERT_LE(turned.left, turned.right) << "the turned name was drawn";
  const int flatWidth = flat.right - flat.left + 1, flatHeight = flat.bottom - flat.top + 1;
  const int turnedWidth = turned.right - turned.left + 1, turnedHeight = turned.bottom - turned.top + 1;
  EXPECT_LT(flatHeight, 20);
  // At 30 degrees the line rises by half its length: cos 30 of the width across, sin 30 up.
  EXPECT_NEAR(turnedWidth, flatWidth * 0.866, flatWidth * 0.1);
  // The letters' own height adds to the rise, which is why the upper margin is wider. For a flat
  // width of 140 the height must lie between 65 and 95: 70 from the slope, and less than 18 from a
  // line under 20 pixels high.
  EXPECT_GT(turnedHeight, flatWidth / 2 - 5);
  EXPECT_LT(turnedHeight, flatWidth / 2 + 25);
  // Measured at the angle: the box of the turned text.
  EXPECT_GT(measured[1][1], measured[0][1] * 3);
  // Centred in its rectangle, so on the surface's middle.
  EXPECT_NEAR((turned.left + turned.right) / 2, 150, 4);
  EXPECT_NEAR((turned.top + turned.bottom) / 2, 100, 4);
  // The renderer draws on the surface, so the canvas gives it up before the surface is released.
  canvas.SetRenderer(nullptr);
  surface->Release();
}

}  // namespace
