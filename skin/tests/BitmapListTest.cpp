// The frame's bitmap list: registering files by id and automatically, and finding ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/File.h"
#include "foundation/String.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "platform/TestDeviceRoot.h"
#include "skin/BitmapList.h"

namespace {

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
    const std::string text(name);
    return text.find('?') == std::string::npos ? "\\" + text : std::string();
  }

  ce::TestDeviceRoot root_;
  BitmapList bitmaps_{Resolve};
};

TEST_F(BitmapListTest, AddingRegistersOnlyTheFilePart) {
  EXPECT_EQ(bitmaps_.AddBitmap(17, "Map@map.png"), 17);
  EXPECT_EQ(bitmaps_.FindId("\\map.png"), 17);
  EXPECT_EQ(bitmaps_.FindId("Map"), 0);  // the name part is not kept
  EXPECT_EQ(bitmaps_.FindId("Map@map.png"), 17);
  EXPECT_EQ(bitmaps_.FindId("map.png"), 17);
  EXPECT_EQ(bitmaps_.AddBitmap(18, "missing.png"), 0);
  EXPECT_EQ(bitmaps_.AddBitmap(19, "?.png"), 0);
  EXPECT_EQ(bitmaps_.AddBitmap(20, ""), 0);
  EXPECT_EQ(bitmaps_.AddBitmap(21, nullptr), 0);
  EXPECT_FALSE(bitmaps_.GetImages()->HasId(18));
}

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
  EXPECT_EQ(bitmaps_.AddBitmapFile("map.png"), id);
  EXPECT_EQ(bitmaps_.FindId("map.png"), id);
  EXPECT_EQ(bitmaps_.AddBitmapFile("gone.png"), 0);
}

}  // namespace
