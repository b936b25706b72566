// The icon registry: ids added twice, fresh ids that skip what is registered and never give 0
// or -1, Clear deleting every icon, and a reader on another thread holding the registry while it
// uses an icon. Then a skin bitmap icon drawn through the map canvas.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "graphics/render/DirectRenderers.h"
#include "graphics/render/PixelKernels.h"
#include "graphics/surface/DibSurface.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/NamedSkinBitmap.h"
#include "skin/BitmapReference.h"
#include "support/SkinOnDevice.h"

namespace {

// Counts the icons alive.
class CountedIcon : public MapIcon {
 public:
  explicit CountedIcon(std::atomic<int>& alive, int width = 1) : alive_(alive), width_(width) { ++alive_; }
  ~CountedIcon() override { --alive_; }
  int Width() const override { return width_; }
  int Height() const override { return 1; }
  GfxRect ImageRectAt(int x, int y) const override { return GfxRect{x, y, x, y}; }

 private:
  std::atomic<int>& alive_;
  int width_;
};

TEST(IconRegistryTest, AnIdAddedTwiceKeepsTheFirstIcon) {
  std::atomic<int> alive{0};
  IconRegistryImpl registry;
  EXPECT_TRUE(registry.Add(7, std::make_unique<CountedIcon>(alive, 10)));
  EXPECT_FALSE(registry.Add(7, std::make_unique<CountedIcon>(alive, 20)));
  ASSERT_NE(registry.FindIcon(7), nullptr);
  EXPECT_EQ(registry.FindIcon(7)->Width(), 10);
  EXPECT_EQ(alive, 1) << "the refused icon is deleted";
  EXPECT_FALSE(registry.Add(8, nullptr));
  EXPECT_FALSE(registry.Add(-1, std::make_unique<CountedIcon>(alive))) << "-1 is no icon's id";
  EXPECT_EQ(registry.FindIcon(8), nullptr);
  EXPECT_EQ(registry.FindIcon(-1), nullptr);
  registry.Clear();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(registry.FindIcon(7), nullptr);
  EXPECT_TRUE(registry.Add(7, std::make_unique<CountedIcon>(alive))) << "free again after Clear";
}

// The counter runs through the whole 32-bit range: near its wrap it steps over -1, 0 and every
// id still registered, whether it gave the id or someone added it by hand.
TEST(IconRegistryTest, FreshIdsSkipIdsInUseAndNeverZeroOrMinusOne) {
  std::atomic<int> alive{0};
  IconRegistryImpl registry(0xFFFFFFFBu);
  ASSERT_TRUE(registry.Add(1, std::make_unique<CountedIcon>(alive)));
  ASSERT_TRUE(registry.Add(-2, std::make_unique<CountedIcon>(alive)));
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(registry.Register(std::make_unique<CountedIcon>(alive)));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{-4, -3, 2, 3}));
  EXPECT_EQ(registry.Register(nullptr), -1);
  EXPECT_EQ(registry.GetCount(), 6u);

  // Many ids in a row never repeat while their icons are registered.
  IconRegistryImpl many;
  std::set<std::int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t id = i % 3 == 0 ? many.NewId() : many.Register(std::make_unique<CountedIcon>(alive));
    EXPECT_TRUE(id != 0 && id != -1);
    if (i % 3 != 0) {
      EXPECT_TRUE(seen.insert(id).second) << id;
    }
  }
}

TEST(IconRegistryTest, ClearAndTheDestructorDeleteEveryIcon) {
  std::atomic<int> alive{0};
  {
    IconRegistryImpl registry;
    for (int i = 0; i < 50; ++i) registry.Register(std::make_unique<CountedIcon>(alive));
    EXPECT_EQ(alive, 50);
    registry.Clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(registry.GetCount(), 0u);
    for (int i = 0; i < 5; ++i) registry.Register(std::make_unique<CountedIcon>(alive));
  }
  EXPECT_EQ(alive, 0);
}

// A reader on another thread holds the registry (Lock) while it uses an icon: Clear on this
// thread waits until it lets go (Unlock), so the icon is never deleted under the reader.
TEST(IconRegistryTest, AnIconHeldThroughLockOutlivesAClearOnAnotherThread) {
  std::atomic<int> alive{0};
  IconRegistryImpl registry;
  const std::int32_t id = registry.Register(std::make_unique<CountedIcon>(alive, 42));
  std::atomic<bool> holding{false}, release{false}, cleared{false};
  std::atomic<int> widthSeen{0};
  std::thread reader([&] {
    registry.Lock();
    const MapIcon* icon = registry.FindIcon(id);
    holding = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    widthSeen = icon != nullptr ? icon->Width() : -1;
    registry.Unlock();
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread clearer([&] {
    registry.Clear();
    cleared = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(cleared) << "Clear waits for the reader";
  EXPECT_EQ(alive, 1);
  release = true;
  reader.join();
  clearer.join();
  EXPECT_EQ(widthSeen, 42);
  EXPECT_TRUE(cleared);
  EXPECT_EQ(alive, 0);

  // Readers and writers on two threads at once.
  std::atomic<bool> stop{false};
  std::thread finder([&] {
    while (!stop) {
      IconRegistryLock hold(&registry);
      for (std::int32_t i = 1; i < 64; ++i) {
        if (const MapIcon* icon = registry.FindIcon(i)) widthSeen = icon->Width();
      }
    }
  });
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 8; ++i) registry.Register(std::make_unique<CountedIcon>(alive));
    if (round % 10 == 9) registry.Clear();
  }
  stop = true;
  finder.join();
}

// A skin bitmap icon: its part of the image, drawn by the map canvas at the icon's place with its
// transparent colour left out.
TEST(NamedSkinBitmapTest, DrawnThroughTheMapCanvasItGivesTheBitmapsPixels) {
  SkinOnDevice skin;
  std::string error;
  ASSERT_TRUE(skin.Ready(&error)) << error;
  EXPECT_EQ(NamedSkinBitmap::Create("missing.png", skin.Manager()), nullptr);
  EXPECT_EQ(NamedSkinBitmap::Create("shields.png", nullptr), nullptr);
  std::unique_ptr<NamedSkinBitmap> icon = NamedSkinBitmap::Create("shields.png,0,0,40,16", skin.Manager());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Kind(), MapIcon::kKindBitmap);
  EXPECT_EQ(icon->Width(), 40);
  EXPECT_EQ(icon->Height(), 16);
  EXPECT_EQ(icon->ImageRectAt(5, 6), (GfxRect{5, 6, 44, 21}));
  EXPECT_EQ(icon->BitmapRef(), icon.get());
  icon->GetBitmap()->SetTransparentColour(SkinOnDevice::Magenta());

  constexpr int kWidth = 100, kHeight = 40;
  Surface* surface = CreateDibSurface(kWidth, kHeight, PixelFormats::kRgb565);
  ASSERT_NE(surface, nullptr);
  MapCanvasAdapter canvas;
  canvas.SetRenderer(CreateDirectRenderer(surface));
  Colour grey;
  grey.SetRgba(128, 128, 128, 255);
  canvas.Begin();
  canvas.SetPenStyle(MapCanvas::kStyleNone);
  canvas.SetBrushStyle(MapCanvas::kStyleSolid);
  canvas.SetBrushColor(grey);
  canvas.ClearSurface();
  ASSERT_TRUE(canvas.DrawImage(icon.get(), 10, 12));
  canvas.End();
  auto pixel = [&](int x, int y) {
    const Color4 c = Pixel565::Unpack(surface->GetBits() + y * surface->GetStride() + 2 * x);
    return std::vector<int>({c.red, c.green, c.blue});
  };
  // 5:6:5 keeps the high bits: 200 stays 200, 160 stays 160, 128 stays 128.
  const std::vector<int> red = {200, 0, 0}, green = {0, 160, 0}, ground = {128, 128, 128};
  EXPECT_EQ(pixel(9, 12), ground) << "left of the icon";
  EXPECT_EQ(pixel(10, 12), ground) << "the image's magenta column is left out";
  EXPECT_EQ(pixel(11, 12), red);
  EXPECT_EQ(pixel(41, 27), red) << "the last column of the left half, the last row";
  EXPECT_EQ(pixel(42, 20), ground) << "the magenta column at 32";
  EXPECT_EQ(pixel(49, 20), green) << "the part's last column";
  EXPECT_EQ(pixel(50, 20), ground) << "beyond the part";
  EXPECT_EQ(pixel(20, 28), ground) << "below the icon";

  // Without bitmap the icon has no size and nothing to draw.
  NamedSkinBitmap none(nullptr);
  EXPECT_EQ(none.Width(), -1);
  EXPECT_EQ(none.Rect(), (GfxRect{0, 0, -1, -1}));
  EXPECT_EQ(none.BitmapRef(), nullptr);
  EXPECT_FALSE(canvas.DrawImage(&none, 0, 0));
  canvas.SetRenderer(nullptr);
  surface->Release();
}

}  // namespace
