// Image regions: the blits that Draw and DrawPart ask of a renderer (sizes, source positions, the
// choice between transparent, masked and plain copies), and a real draw into a surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "graphics/image/GraphicsLib_BMP_LoadStrategy.h"
#include "graphics/image/GraphicsLib_Image.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/render/Renderer.h"
#include "graphics/surface/DibSurface.h"
#include "support/ImageFixtures.h"
#include "support/SurfaceReader.h"

namespace {

// The fields follow the argument order of Blit, so an expected call can be written as a brace
// list. The defaulted comparison includes the source pointer, so an equal picture in another
// surface does not match.
struct BlitCall {
  char kind = 0;  // 'B' blit, 'M' masked, 'T' transparent
  const Surface* source = nullptr;
  int x = 0, y = 0, width = 0, height = 0, sourceX = 0, sourceY = 0;
  bool operator==(const BlitCall&) const = default;
};

// Lets gtest print a readable call when a comparison fails. The source's address is left out; a
// null source is the one thing said about it.
std::ostream& operator<<(std::ostream& out, const BlitCall& c) {
  return out << c.kind << " " << c.width << "x" << c.height << " from (" << c.sourceX << "," << c.sourceY
             << ") to (" << c.x << "," << c.y << ")" << (c.source == nullptr ? " no source" : "");
}

// Records the blits and the Begin/End brackets; refuses a null source as the renderers do.
class ImageRegionRecordingRenderer : public Renderer {
 public:
  // The depth goes back to 0 when each Begin has its End, which a test can check after drawing.
  bool Begin() override {
    ++depth;
    return true;
  }
  void End() override { --depth; }
  Surface* GetSurface() override { return nullptr; }
  int GetKind() const override { return kKindDirect; }
  bool Blit(Surface* s, int x, int y, int w, int h, int sx, int sy) override { return Record('B', s, x, y, w, h, sx, sy); }
  // The mask surface is dropped: the tests tell a masked copy by its kind alone.
  bool MaskBlit(Surface* s, int x, int y, int w, int h, int sx, int sy, Surface*) override {
    return Record('M', s, x, y, w, h, sx, sy);
  }
  bool TransparentBlit(Surface* s, int x, int y, int w, int h, int sx, int sy, const Color4* key) override {
    // Copies the colour, because the pointer need not stay valid after the call.
    lastKey = *key;
    return Record('T', s, x, y, w, h, sx, sy);
  }

  std::vector<BlitCall> calls;
  Color4 lastKey;
  int depth = 0;

 private:
  // Stores the call even when it refuses it, so a test can see what was asked for. The result is
  // false for a null source, and Draw passes that on.
  bool Record(char kind, Surface* s, int x, int y, int w, int h, int sx, int sy) {
    EXPECT_EQ(depth, 1) << "blits run inside Begin and End";
    calls.push_back(BlitCall{kind, s, x, y, w, h, sx, sy});
    return s != nullptr;
  }
};

std::vector<std::uint8_t> Bmp(int width, int height, std::uint32_t colour) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = 24;
  spec.pixels.assign(static_cast<std::size_t>(width * height), colour);
  return WriteBmp(spec);
}

class ImageRegionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = CreateImageManager();
    ASSERT_TRUE(manager_->GetLoader()->Register(new GraphicsLib_BMP_LoadStrategy));
  }
  void TearDown() override { manager_->Release(); }

  // The encoded bytes are gone when this returns, so the image must be decoded by then. The caller
  // owns the returned region and has to release it.
  GraphicsLib_ImageRegion* MemoryImage(int width, int height, std::uint32_t colour = 0xFF0000) {
    const std::vector<std::uint8_t> bytes = Bmp(width, height, colour);
    return manager_->CreateMemoryImage(0, bytes.data(), static_cast<int>(bytes.size()));
  }

  GraphicsLib_ImageManager* manager_ = nullptr;
  ImageRegionRecordingRenderer renderer_;
};

TEST_F(ImageRegionTest, DrawAsksForTheSourceRectangleInclusiveOfItsEdges) {
  GraphicsLib_ImageRegion* region = MemoryImage(10, 8);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(*region->GetRect(), (GfxRect{0, 0, 10, 8}));
  Surface* source = region->GetImage()->GetSurface();
  // Width and height come from right - left + 1 and bottom - top + 1. The full rectangle {0, 0,
  // 10, 8} therefore asks for 11 x 9.
  EXPECT_TRUE(region->Draw(&renderer_, 3, 4));
  const int offset[2] = {5, -2};
  region->SetOffset(offset);
  const GfxRect rect{2, 1, 6, 3};
  region->SetRect(&rect);
  // The offset moves the target, (3 + 5, 4 - 2) = (8, 2), and the rectangle {2, 1, 6, 3} gives 5 x
  // 3 from (2, 1). The null renderer below fails without adding a call.
  EXPECT_TRUE(region->Draw(&renderer_, 3, 4));
  EXPECT_FALSE(region->Draw(nullptr, 0, 0));
  EXPECT_EQ(renderer_.calls, (std::vector<BlitCall>{{'B', source, 3, 4, 11, 9, 0, 0}, {'B', source, 8, 2, 5, 3, 2, 1}}));
  EXPECT_EQ(renderer_.depth, 0);
  region->Release();
}

TEST_F(ImageRegionTest, DrawPartBlitsThePartInsideTheSourceRectangle) {
  GraphicsLib_ImageRegion* region = MemoryImage(64, 48);
  ASSERT_NE(region, nullptr);
  Surface* source = region->GetImage()->GetSurface();
  // A part is given relative to this rectangle's corner. Part {3, 2, 7, 5} starts at (20 + 3, 10 +
  // 2) = (23, 12). Part {15, 18, 24, 29} would reach (44, 39) and is cut at (40, 30), which leaves
  // 6 x 3 from (35, 28). The target is always (100 + 1, 200 + 2).
  const GfxRect rect{20, 10, 40, 30};
  region->SetRect(&rect);
  const int offset[2] = {1, 2};
  region->SetOffset(offset);
  struct Case {
    GfxRect part;
    BlitCall expected;
  } const cases[] = {
      {{0, 0, 4, 3}, {'B', source, 101, 202, 5, 4, 20, 10}},
      {{3, 2, 7, 5}, {'B', source, 101, 202, 5, 4, 23, 12}},  // the part's corner does not move the target
      {{15, 18, 24, 29}, {'B', source, 101, 202, 6, 3, 35, 28}},  // cut at the source rectangle's edge
      {{100, 100, 104, 103}, {'B', source, 101, 202, 0, 0, 0, 0}},  // outside: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    renderer_.calls.clear();
    region->DrawPart(&renderer_, 100, 200, &c.part);
    // A part wholly outside still produces one call, of size 0 x 0, so the count is 1 in each
    // case.
    ASSERT_EQ(renderer_.calls.size(), 1u);
    EXPECT_EQ(renderer_.calls[0], c.expected);
  }
  region->Release();
}

TEST_F(ImageRegionTest, TransparentColourComesBeforeTheMask) {
  GraphicsLib_ImageRegion* region = MemoryImage(4, 4);
  ASSERT_NE(region, nullptr);
  GraphicsLib_Image* image = region->GetImage();
  // The test keeps no pointer to the mask and leaves its release to the image.
  image->SetMask(CreateDibSurface(4, 4, 2));
  Colour key;
  key.SetRgba(1, 2, 3, 255);
  region->SetTransparentColour(&key);
  ASSERT_NE(region->GetTransparentColour(), nullptr);
  region->Draw(&renderer_, 0, 0);
  EXPECT_EQ(renderer_.lastKey, (Color4{1, 2, 3, 255}));
  // A null pointer removes the colour key. The mask is still set, so the next draw is masked, and
  // after the mask is removed as well the last one is a plain copy.
  region->SetTransparentColour(nullptr);
  EXPECT_EQ(region->GetTransparentColour(), nullptr);
  region->Draw(&renderer_, 0, 0);
  image->SetMask(nullptr);
  region->Draw(&renderer_, 0, 0);
  ASSERT_EQ(renderer_.calls.size(), 3u);
  EXPECT_EQ(renderer_.calls[0].kind, 'T');
  EXPECT_EQ(renderer_.calls[1].kind, 'M');
  EXPECT_EQ(renderer_.calls[2].kind, 'B');
  region->Release();
}

TEST_F(ImageRegionTest, CloneCopiesSettingsAndHoldsItsOwnLock) {
  GraphicsLib_ImageRegion* region = MemoryImage(4, 4);
  ASSERT_NE(region, nullptr);
  const int offset[2] = {7, 8};
  const GfxRect rect{1, 1, 2, 2};
  Colour key;
  key.SetRgba(9, 9, 9, 255);
  region->SetOffset(offset);
  region->SetRect(&rect);
  region->SetTransparentColour(&key);
  GraphicsLib_ImageRegion* clone = region->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetOffset()[0], 7);
  EXPECT_EQ(clone->GetOffset()[1], 8);
  EXPECT_EQ(*clone->GetRect(), rect);
  ASSERT_NE(clone->GetTransparentColour(), nullptr);
  EXPECT_EQ(clone->GetTransparentColour()->red, 9);
  GraphicsLib_Image* image = region->GetImage();
  // The original gives up its lock here. The image stays loaded through the clone's own lock,
  // which would fail if the clone merely shared the first one.
  region->Release();
  EXPECT_TRUE(image->IsLoaded());
  clone->Release();
}

TEST_F(ImageRegionTest, RegionOfAnImageThatFailedToLoadAsksForOnePixelOfNothing) {
  // Adding does not look for the file; the load fails later, when the region locks the image.
  ASSERT_TRUE(manager_->AddImage(3, "\\missing.bmp"));
  GraphicsLib_ImageRegion* region = manager_->CreateRegion(3, nullptr, nullptr, nullptr);
  ASSERT_NE(region, nullptr);
  EXPECT_FALSE(region->Draw(&renderer_, 0, 0));
  // The failed image leaves the rectangle {0, 0, 0, 0}, whose inclusive size is 1 x 1. The
  // recorder refuses the null source, which makes Draw return false.
  EXPECT_EQ(renderer_.calls, (std::vector<BlitCall>{{'B', nullptr, 0, 0, 1, 1, 0, 0}}));
  region->Release();
}

TEST_F(ImageRegionTest, DrawsIntoASurfaceThroughADirectRenderer) {
  GraphicsLib_ImageRegion* region = MemoryImage(3, 2, 0x00FF00);
  ASSERT_NE(region, nullptr);
  Surface* target = CreateDibSurface(8, 8, 5);
  Renderer* renderer = CreateDirectRenderer(target);
  ASSERT_NE(renderer, nullptr);
  const int offset[2] = {1, 1};
  region->SetOffset(offset);
  EXPECT_TRUE(region->Draw(renderer, 2, 3));
  // The offset puts the corner at (2 + 1, 3 + 1). The inclusive rectangle asks for 4 x 3, but the
  // image has 3 x 2 pixels and just those are painted, x 3 to 5 and y 4 to 5.
  EXPECT_EQ(PaintedBox(*target), (GfxRect{3, 4, 5, 5}));
  // The 5:6:5 target keeps six bits of green, so 0xFF reads back as 0xFC.
  EXPECT_EQ(ColourAt(*target, 3, 4).green, 0xFC);
  // The renderer goes before the surface it draws into.
  renderer->Release();
  target->Release();
  region->Release();
}

}  // namespace
