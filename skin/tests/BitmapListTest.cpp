// The frame's bitmap list: registering files by id and automatically, and finding ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Colour.h"
#include "foundation/File.h"
#include "foundation/String.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "platform/TestDeviceRoot.h"
#include "skin/BitmapList.h"
#include "skin/SkinBitmap.h"
#include "support/DeviceImages.h"

namespace {

// Gives each test a device root with two one-byte files. They exist, so they can be registered,
// but they hold no image.
class BitmapListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"\\map.png", "\\icons.bmp"}) {
      File file{String(name)};
      ASSERT_EQ(file.Open(), 0);
      const std::uint8_t byte = 0;
      std::uint32_t written = 0;
      file.Write(&byte, 1, written);
      file.Close();
    }
  }

  // Skin files live at the root; names with a "?" cannot be resolved.
  static std::string Resolve(const char* name) {
    // The empty result stands for a name that cannot be resolved, which is how the "?.png" case
    // below comes to fail.
    const std::string text(name);
    return text.find('?') == std::string::npos ? "\\" + text : std::string();
  }

  // Declared before bitmaps_, so the device root is set up before the list and outlives it.
  ce::TestDeviceRoot root_;
  BitmapList bitmaps_{Resolve};
};

// The part before "@" is dropped on registration, yet a lookup with the full reference still works
// because FindId reduces it to its file part too.
TEST_F(BitmapListTest, AddingRegistersOnlyTheFilePart) {
  EXPECT_EQ(bitmaps_.AddBitmap(17, "Map@map.png"), 17);
  EXPECT_EQ(bitmaps_.FindId("\\map.png"), 17);
  EXPECT_EQ(bitmaps_.FindId("Map"), 0);  // the name part is not kept
  EXPECT_EQ(bitmaps_.FindId("Map@map.png"), 17);
  EXPECT_EQ(bitmaps_.FindId("map.png"), 17);
  // Four ways to fail, each returning 0: a file that does not exist, a name that does not resolve,
  // an empty name and null.
  EXPECT_EQ(bitmaps_.AddBitmap(18, "missing.png"), 0);
  EXPECT_EQ(bitmaps_.AddBitmap(19, "?.png"), 0);
  EXPECT_EQ(bitmaps_.AddBitmap(20, ""), 0);
  EXPECT_EQ(bitmaps_.AddBitmap(21, nullptr), 0);
  // A failed registration must not leave its id behind in the image manager.
  EXPECT_FALSE(bitmaps_.GetImages()->HasId(18));
}

// Digits are looked up as an id and count only once that id is registered, so "17" gives 0 before
// the bitmap is added and 17 after. 0 doubles as the result for not found.
TEST_F(BitmapListTest, FindingByNumber) {
  EXPECT_EQ(bitmaps_.FindId("17"), 0);
  ASSERT_EQ(bitmaps_.AddBitmap(17, "icons.bmp"), 17);
  EXPECT_EQ(bitmaps_.FindId("17"), 17);
  EXPECT_EQ(bitmaps_.FindId("0"), 0);
  EXPECT_EQ(bitmaps_.FindId(""), 0);
  EXPECT_EQ(bitmaps_.FindId(nullptr), 0);
}

TEST_F(BitmapListTest, AutomaticIdsForFilesOfReferences) {
  const int id = bitmaps_.AddBitmapFile("map.png");
  EXPECT_GE(id, GraphicsLib_ImageManager::kFirstAutomaticId);
  // Adding the same file again must return the existing id instead of using up another.
  EXPECT_EQ(bitmaps_.AddBitmapFile("map.png"), id);
  EXPECT_EQ(bitmaps_.FindId("map.png"), id);
  EXPECT_EQ(bitmaps_.AddBitmapFile("gone.png"), 0);
}

TEST_F(BitmapListTest, BitmapObjectsGiveSizePixelsAndFormat) {
  // 3 x 2 images: a colour one without and with alpha, a grey one.
  const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  std::vector<std::uint8_t> rgba;
  // Copies each colour triple and appends alpha 128, which turns 18 bytes into 24.
  for (size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 128});
  ASSERT_TRUE(WriteDevicePng("\\rgb.png", 3, 2, 3, rgb));
  ASSERT_TRUE(WriteDevicePng("\\rgba.png", 3, 2, 4, rgba));
  ASSERT_TRUE(WriteDevicePng("\\grey.png", 3, 2, 1, {0, 100, 200, 255, 50, 25}));
  ASSERT_EQ(bitmaps_.AddBitmap(1, "rgb.png"), 1);
  ASSERT_EQ(bitmaps_.AddBitmap(2, "rgba.png"), 2);
  ASSERT_EQ(bitmaps_.AddBitmap(3, "grey.png"), 3);
  ASSERT_EQ(bitmaps_.AddBitmap(4, "map.png"), 4);  // one byte: no image

  // The test owns each object that GetBitmap returns, hence the unique_ptr.
  std::unique_ptr<SkinBitmap> colour(bitmaps_.GetBitmap(1));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->GetId(), 1);
  EXPECT_EQ(colour->GetName(), "\\rgb.png");
  EXPECT_EQ(colour->GetWidth(), 3);
  EXPECT_EQ(colour->GetHeight(), 2);
  // A colour image without alpha loads in the display format, 5:6:5.
  EXPECT_EQ(colour->GetPixelFormat(), SkinBitmap::kFormat565);
  Colour pixel;
  ASSERT_TRUE(colour->GetPixel(1, 0, pixel));
  EXPECT_EQ(pixel.red, 0);
  // Pixel (1, 0) is pure green. Six bits of 255 are 63, and shifted back by two they give 252 with
  // the low bits left at zero.
  EXPECT_EQ(pixel.green, 252);
  EXPECT_EQ(pixel.blue, 0);
  EXPECT_EQ(pixel.alpha, 255);
  EXPECT_TRUE(pixel.set);
  ASSERT_TRUE(colour->GetPixel(2, 1, pixel));
  // Pixel (2, 1) was 70, 80, 90. Five bits remain of red and blue: 70 / 8 = 8 gives 64, and 90 / 8
  // = 11 gives 88.
  EXPECT_EQ(pixel.red, 64);
  EXPECT_EQ(pixel.blue, 88);
  // Columns run from 0 to 2, so x = 3 is the first one outside.
  EXPECT_FALSE(colour->GetPixel(3, 0, pixel));

  std::unique_ptr<SkinBitmap> withAlpha(bitmaps_.GetBitmap(2));
  EXPECT_EQ(withAlpha->GetPixelFormat(), SkinBitmap::kFormat32);
  std::unique_ptr<SkinBitmap> grey(bitmaps_.GetBitmap(3));
  EXPECT_EQ(grey->GetPixelFormat(), SkinBitmap::kFormatGrey);
  std::unique_ptr<SkinBitmap> broken(bitmaps_.GetBitmap(4));
  // A registered file that cannot be decoded still yields an object, with width -1 and unknown
  // format; only an unregistered id, such as 5 below, yields null.
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->GetWidth(), -1);
  EXPECT_EQ(broken->GetPixelFormat(), SkinBitmap::kFormatUnknown);
  EXPECT_FALSE(broken->GetPixel(0, 0, pixel));
  EXPECT_EQ(bitmaps_.GetBitmap(5), nullptr);
}

}  // namespace
