// The frame's fonts: system font descriptions, replacement under an id, failures.
#include <gtest/gtest.h>

#include "graphics/font/GraphicsLib_FontRegistry.h"
#include "platform/Gdi.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Text.h"
#include "skin/BitmapList.h"
#include "skin/FontList.h"
#include "support/DeviceImages.h"

namespace {

struct FontCase {
  const char* spec;
  // When this is false no font may come out, and the fields below are not looked at.
  bool made;
  int height;
  int weight;
  bool italic;
  ce::BYTE charset;
  ce::BYTE family;
};

TEST(FontListTest, SystemFontDescriptions) {
  // An optional "oem" in either case comes first, then the name and the height, which is required:
  // "Tahoma," fails. Unknown words such as WIDE and ODD leave the defaults, weight 400 and no
  // family, and a surplus word at the end does no harm.
  const FontCase cases[] = {
      {"Tahoma,12", true, 12, 400, false, ce::ANSI_CHARSET, ce::FF_DONTCARE},
      {"oem,Tahoma,12,BOLD,SWISS,ITALIC", true, 12, 700, true, ce::OEM_CHARSET, ce::FF_SWISS},
      {"OEM,Tahoma,14,light,roman,italic,extra", true, 14, 300, true, ce::OEM_CHARSET, ce::FF_ROMAN},
      {"Tahoma,10,WIDE,ODD", true, 10, 400, false, ce::ANSI_CHARSET, ce::FF_DONTCARE},
      {"Tahoma", false, 0, 0, false, 0, 0},
      {"Tahoma,", false, 0, 0, false, 0, 0},
      {"", false, 0, 0, false, 0, 0},
      {"oem", false, 0, 0, false, 0, 0},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.spec);
    FontList fonts;
    EXPECT_EQ(fonts.AddFont(3, c.spec, nullptr, nullptr), c.made);
    SkinFont* font = fonts.GetFont(3);
    // Ends the test if the list and the expectation disagree, so the checks below run only on a
    // font that exists.
    ASSERT_EQ(font != nullptr, c.made);
    if (!font) continue;
    EXPECT_FALSE(font->IsBitmapFont());
    EXPECT_EQ(font->GetHeight(), c.height);
    EXPECT_EQ(font->GetId(), 3);
    // The platform reports the font's description through the text metrics of a context.
    ce::HDC dc = ce::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(ce::SelectObject(dc, font->GetPlatformHandle()), nullptr);
    ce::TEXTMETRICW metrics{};
    ASSERT_TRUE(ce::GetTextMetricsW(dc, &metrics));
    ce::DeleteDC(dc);
    EXPECT_EQ(metrics.tmWeight, c.weight);
    EXPECT_EQ(metrics.tmItalic != 0, c.italic);
    EXPECT_EQ(metrics.tmCharSet, c.charset);
    // The whole byte is compared, so the pitch bits below the family have to be zero as well.
    EXPECT_EQ(metrics.tmPitchAndFamily, c.family);
  }
}

TEST(FontListTest, ReplacingAnIdFreesTheOldFontAndAFailureKeepsTheIdFree) {
  FontList fonts;
  ASSERT_TRUE(fonts.AddFont(1, "Tahoma,12", nullptr, nullptr));
  // The id is taken already, and the new font of height 20 replaces the one of height 12.
  ASSERT_TRUE(fonts.AddFont(1, "Tahoma,20", nullptr, nullptr));
  EXPECT_EQ(fonts.GetFont(1)->GetHeight(), 20);
  EXPECT_TRUE(fonts.GetRegistry()->Contains(1));
  // The description lacks a height. The failed call also removes the font that held the id, from
  // the list and from the registry alike.
  EXPECT_FALSE(fonts.AddFont(1, "Tahoma", nullptr, nullptr));
  EXPECT_EQ(fonts.GetFont(1), nullptr);
  EXPECT_FALSE(fonts.GetRegistry()->Contains(1));
  EXPECT_EQ(fonts.GetFont(2), nullptr);
}

TEST(FontListTest, BitmapFontNeedsImagesAndAResolvableFile) {
  FontList fonts;
  // The name can be resolved here, but there is no image list; the next call lacks the resolver
  // too.
  EXPECT_FALSE(fonts.AddFont(4, "glyphs.bf", nullptr, [](const char* name) { return std::string(name); }));
  EXPECT_FALSE(fonts.AddFont(4, "glyphs.bf", nullptr, nullptr));
  EXPECT_EQ(fonts.GetFont(4), nullptr);
}

TEST(FontListTest, GeneratedBitmapFontFilesLoad) {
  ce::TestDeviceRoot device;
  ASSERT_TRUE(WriteGeneratedFont("\\sans.bf", "\\sans_outline.bf"));
  ASSERT_TRUE(WriteDeviceBytes("\\broken.bf", {1, 2, 3}));
  // Declared before the font list and so destroyed after it: the images outlive the fonts that
  // were loaded with them.
  BitmapList bitmaps([](const char* name) { return std::string("\\") + name; });
  auto resolve = [](const char* name) { return std::string("\\") + name; };

  FontList fonts;
  // The second round loads the font with its outline file under the same id, replacing the first.
  for (const char* spec : {"sans.bf", "sans.bf,sans_outline.bf"}) {
    SCOPED_TRACE(spec);
    ASSERT_TRUE(fonts.AddFont(6, spec, bitmaps.GetImages(), resolve));
    SkinFont* font = fonts.GetFont(6);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsBitmapFont());
    EXPECT_GE(font->GetHeight(), 14);
    EXPECT_GT(font->GetAscent(), 0);
    // A bitmap font has no platform font behind it, so callers have to expect a null handle.
    EXPECT_EQ(font->GetPlatformHandle(), nullptr);
  }
  // The first file exists but holds only three bytes that are no font; the second does not exist.
  // Both leave the id empty.
  EXPECT_FALSE(fonts.AddFont(7, "broken.bf", bitmaps.GetImages(), resolve));
  EXPECT_FALSE(fonts.AddFont(7, "missing.bf", bitmaps.GetImages(), resolve));
  EXPECT_EQ(fonts.GetFont(7), nullptr);
}

// A skin's font has a file per code page; the one of the active page is taken when the skin has
// it, the named one otherwise.
TEST(FontListTest, BitmapFontFileOfTheActiveCodePage) {
  ce::TestDeviceRoot device;
  // One byte is enough, as the files are only looked up here and never loaded as fonts.
  ASSERT_TRUE(WriteDeviceBytes("\\sans.bf", {1}));
  ASSERT_TRUE(WriteDeviceBytes("\\sans_1253.bf", {1}));
  auto resolve = [](const char* name) { return std::string("\\") + name; };
  struct Case {
    unsigned codePage;
    const char* name;
    // Page 1253 finds its own file, while 1251 has none and falls back to the plain name. For
    // "other.bf" neither file exists, and the plain path is still returned, so a result does not
    // prove that the file is there.
    const char* path;
  } cases[] = {{1252, "sans.bf", "\\sans.bf"},
               {1253, "sans.bf", "\\sans_1253.bf"},
               {1251, "sans.bf", "\\sans.bf"},
               {1253, "other.bf", "\\other.bf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    ASSERT_TRUE(ce::SetACP(c.codePage));
    EXPECT_EQ(FontList::ResolveBitmapFontFile(c.name, resolve), c.path);
  }
  // The code page outlasts the loop, which ends on 1253, so it is set back for the tests that
  // follow.
  ce::SetACP(1252);
}

}  // namespace
