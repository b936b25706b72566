// The road icon file read over a small skin on a private device: where its elements may stand,
// the order of a definition's variants, the parts and colours of their bitmaps, and files that
// break off or carry wrong values. Each case is a file of its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/render/DirectRenderers.h"
#include "graphics/surface/DibSurface.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/NamedSkinBitmap.h"
#include "mapview/RoadIconFile.h"
#include "skin/BitmapReference.h"
#include "support/SkinOnDevice.h"

namespace {

// Each test writes road icon text into a skin on a private device, loads it through one
// RoadIconFile and examines what that left in the definition set and the icon registry. A variant
// carries only an image id, so the bitmap behind it is reached through the registry that was
// handed to the file object. The table-driven tests reuse one fixture for many files and clear
// both stores between them, definitions before icons.
class RoadIconFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here skips the test body but still runs TearDown, where resetting the still
    // empty file_ does nothing.
    ASSERT_TRUE(skin_.Ready(&error)) << error;
    file_ = std::make_unique<RoadIconFile>(&registry_, skin_.Manager());
  }
  // The icons go before the skin whose bitmaps they hold.
  void TearDown() override {
    file_.reset();
    registry_.Clear();
  }

  // The write is checked with EXPECT because a function that returns a value cannot use ASSERT.
  // The result is that of the parse alone, so callers decide whether a failed load matters.
  bool Load(const std::string& text) {
    EXPECT_TRUE(skin_.WriteRoadIconFile(text));
    return file_->Load();
  }
  RoadIconDefImpl* Find(int key) { return file_->GetRoadIconSet()->Find(key); }
  // The icon of a definition's variant, or null.
  const NamedSkinBitmap* Icon(int key, int index) {
    // Goes from key to definition, to variant, to image id, to registered icon. A missing step
    // gives null, and so does an icon of another class, through the dynamic_cast; tests must
    // assert the result before using it.
    RoadIconDefImpl* def = Find(key);
    const RoadIconVariant* variant = def != nullptr ? def->GetVariant(index) : nullptr;
    return variant != nullptr ? dynamic_cast<const NamedSkinBitmap*>(registry_.FindIcon(variant->imageId)) : nullptr;
  }

  // Declared first and so destroyed last, after the registry and the file object that work with
  // its bitmaps.
  SkinOnDevice skin_;
  IconRegistryImpl registry_;
  std::unique_ptr<RoadIconFile> file_;
};

// Declared ahead because the check in the case struct takes this class by reference, while the
// class's Run takes the struct.
class RoadIconFileCases;

// A file, the definition it must leave under the key with that many variants, and what else.
struct RoadIconFileFileCase {
  const char* what;
  const char* file;
  int key;
  // The exact count after loading, so dropped variants show here: three bitmap elements with two
  // unresolvable ones give 2.
  int variants;
  // Called only once the definition exists and has the expected count, so it may index variants
  // below that count without testing for null.
  std::function<void(RoadIconFileCases&, RoadIconDefImpl&)> check;
};

// Runs one table entry and opens the fixture to the entries' lambdas. Those stand in a test body,
// whose class derives from this one, and C++ does not let them reach protected members through a
// plain RoadIconFileCases reference; hence the public using and accessors.
class RoadIconFileCases : public RoadIconFileTest {
 public:
  void Run(const RoadIconFileFileCase& c) {
    SCOPED_TRACE(c.what);
    // Definitions and icons of the previous case go first, so that checks on registry and set
    // counts see this file's results alone.
    file_->Clear();
    registry_.Clear();
    ASSERT_TRUE(Load(c.file));
    RoadIconDefImpl* def = Find(c.key);
    // A failed ASSERT returns from Run only; the loop in the test goes on with the next case.
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->GetVariantCount(), c.variants);
    c.check(*this, *def);
  }
  using RoadIconFileTest::Icon;
  IconRegistryImpl& Registry() { return registry_; }
  RoadIconSetImpl& Set() { return *file_->GetRoadIconSet(); }
};

// Gives -1 for a missing definition or variant, so a comparison fails with a readable number
// instead of dereferencing null.
int Characters(const RoadIconDef* def, int index) {
  const RoadIconVariant* v = def != nullptr ? def->GetVariant(index) : nullptr;
  return v != nullptr ? v->characters : -1;
}

TEST_F(RoadIconFileCases, WhereElementsStandAndWhatTheyGive) {
  const RoadIconFileFileCase cases[] = {
      {"lengths 2, 4 and 3 are kept as 2, 3, 4; a number of 3 takes the 3, of 5 none",
       R"(<roadicons><roadicon id="4903">
            <bitmap id="shields.png"><textrect left="1" top="2" right="30" bottom="14" numberOfCharacters="2"/></bitmap>
            <bitmap id="shields.png"><textrect numberOfCharacters="4"/></bitmap>
            <bitmap id="shields.png"><textrect numberOfCharacters="3"/></bitmap>
          </roadicon></roadicons>)",
       4903, 3,
       [](RoadIconFileCases&, RoadIconDefImpl& def) {
         // The file lists 2, 4, 3; the index follows the length, not the place in the file.
         EXPECT_EQ(Characters(&def, 0), 2);
         EXPECT_EQ(Characters(&def, 1), 3);
         EXPECT_EQ(Characters(&def, 2), 4);
         ASSERT_NE(def.FindVariant(3), nullptr);
         EXPECT_EQ(def.FindVariant(3)->characters, 3);
         EXPECT_EQ(def.FindVariant(1), def.GetVariant(0)) << "the shortest that holds it";
         EXPECT_EQ(def.FindVariant(5), nullptr);
         const RoadIconVariant* two = def.GetVariant(0);
         EXPECT_TRUE(two->hasTextBox);
         EXPECT_EQ(two->boxLeft, 1);
         EXPECT_EQ(two->boxTop, 2);
         EXPECT_EQ(two->boxRight, 30);
         EXPECT_EQ(two->boxBottom, 14);
         EXPECT_EQ(def.GetFont(), 0) << "no font given";
         EXPECT_EQ(def.GetTextColour().set, 0) << "no colour given";
       }},
      {"two variants naming one reference get two icons",
       R"(<roadicons><roadicon id="4902">
            <bitmap id="shields.png,0,0,32,16"/><bitmap id="shields.png,0,0,32,16"/>
          </roadicon></roadicons>)",
       4902, 2,
       [](RoadIconFileCases& c, RoadIconDefImpl& def) {
         EXPECT_NE(def.GetVariant(0)->imageId, def.GetVariant(1)->imageId);
         ASSERT_NE(c.Icon(4902, 0), nullptr);
         ASSERT_NE(c.Icon(4902, 1), nullptr);
         EXPECT_NE(c.Icon(4902, 0), c.Icon(4902, 1));
         // The reference's last two numbers are a size: 0,0,32,16 gives a width of 32.
         EXPECT_EQ(c.Icon(4902, 1)->Width(), 32);
         EXPECT_EQ(c.Registry().GetCount(), 2u);
       }},
      {"a second variant without a resolvable bitmap is dropped",
       R"(<roadicons><roadicon id="4902">
            <bitmap id="missing.png"/><bitmap id="missing.png"/><bitmap id="shields.png"/>
          </roadicon></roadicons>)",
       4902, 2,
       [](RoadIconFileCases& c, RoadIconDefImpl& def) {
         // The first unresolvable bitmap still makes a variant, with -1 for its image id; the
         // second such one is dropped, and the resolvable third takes index 1.
         EXPECT_EQ(def.GetVariant(0)->imageId, -1) << "kept, without an icon";
         EXPECT_NE(c.Icon(4902, 1), nullptr);
         EXPECT_EQ(c.Registry().GetCount(), 1u);
       }},
      {"a second definition of a known key leaves the first",
       R"(<roadicons>
            <roadicon id="4903"><font id="32"/><bitmap id="shields.png"/></roadicon>
            <roadicon id="4903"><font id="8"/></roadicon>
          </roadicons>)",
       4903, 1,
       [](RoadIconFileCases& c, RoadIconDefImpl& def) {
         EXPECT_EQ(def.GetFont(), 32);
         EXPECT_EQ(c.Set().GetCount(), 1u);
       }},
      {"bitmaprect takes its edges in either order",
       R"(<roadicons><roadicon id="4903">
            <bitmap id="shields.png"><bitmaprect left="40" top="12" right="10" bottom="2"/></bitmap>
          </roadicon></roadicons>)",
       4903, 1,
       [](RoadIconFileCases& c, RoadIconDefImpl&) {
         const NamedSkinBitmap* icon = c.Icon(4903, 0);
         ASSERT_NE(icon, nullptr);
         // The rectangle lists both horizontal edges, then both vertical ones: left 40 and right
         // 10 become 10, 40, and top 12 and bottom 2 become 2, 12.
         EXPECT_EQ(icon->GetBitmap()->GetSource(), (SkinRect{10, 40, 2, 12}));
         // Edges are inclusive, so 10 to 40 is 31 pixels wide and 2 to 12 is 11 high, while the
         // icon's own rectangle ends at 30 and 10.
         EXPECT_EQ(icon->Width(), 31);
         EXPECT_EQ(icon->Height(), 11);
         EXPECT_EQ(icon->Rect(), (GfxRect{0, 0, 30, 10}));
       }},
      {"a textrect without bottom keeps numberOfCharacters only",
       R"(<roadicons><roadicon id="4904">
            <bitmap id="shields.png"><textrect left="1" top="2" right="3" numberOfCharacters="7"/></bitmap>
          </roadicon></roadicons>)",
       4904, 1,
       [](RoadIconFileCases&, RoadIconDefImpl& def) {
         EXPECT_FALSE(def.GetVariant(0)->hasTextBox);
         EXPECT_EQ(def.GetVariant(0)->characters, 7);
       }},
      {"a bitmap outside a definition is ignored, one inside another drops both",
       R"(<roadicons>
            <bitmap id="shields.png"/>
            <roadicon id="4905">
              <bitmap id="shields.png"><bitmap id="shields.png"/></bitmap>
              <bitmap id="shields.png,32,0,32,16"><textrect numberOfCharacters="3"/></bitmap>
            </roadicon>
          </roadicons>)",
       4905, 1,
       [](RoadIconFileCases& c, RoadIconDefImpl& def) {
         // Length 3 and a source starting at 32 identify the survivor as the sibling after the
         // nested pair, not either of the two dropped bitmaps.
         EXPECT_EQ(def.GetVariant(0)->characters, 3);
         ASSERT_NE(c.Icon(4905, 0), nullptr);
         EXPECT_EQ(c.Icon(4905, 0)->GetBitmap()->GetSource().x1, 32);
       }},
      {"colours and font inside or outside a bitmap; a colour needs r, g and b",
       R"(<roadicons><roadicon id="4302">
            <bitmap id="shields.png">
              <textcolor r="255" g="255" b="255"/><transparentcolor r="255" g="0" b="255"/>
            </bitmap>
            <textbgcolor r="0" g="74" b="173" a="128"/><font id="32"/><textcolor r="1" g="2"/>
          </roadicon></roadicons>)",
       4302, 1,
       [](RoadIconFileCases& c, RoadIconDefImpl& def) {
         // The later textcolor has no b, so the white read inside the bitmap stays. Without an a
         // attribute alpha is 255; the background gives its own 128.
         const Colour text = def.GetTextColour(), back = def.GetTextBackgroundColour();
         EXPECT_EQ(std::vector<int>({text.red, text.green, text.blue, text.alpha, text.set}),
                   std::vector<int>({255, 255, 255, 255, 1}));
         EXPECT_EQ(std::vector<int>({back.red, back.green, back.blue, back.alpha, back.set}),
                   std::vector<int>({0, 74, 173, 128, 1}));
         EXPECT_EQ(def.GetFont(), 32);
         ASSERT_NE(c.Icon(4302, 0), nullptr);
         const Colour& key = c.Icon(4302, 0)->GetBitmap()->GetTransparentColour();
         EXPECT_EQ(std::vector<int>({key.red, key.green, key.blue, key.set}), std::vector<int>({255, 0, 255, 1}));
       }},
      {"a definition without id is dropped, a bitmap without id makes no variant",
       R"(<roadicons>
            <roadicon><bitmap id="shields.png"/></roadicon>
            <roadicon id="101"><bitmap/></roadicon>
          </roadicons>)",
       101, 0,
       [](RoadIconFileCases& c, RoadIconDefImpl&) { EXPECT_EQ(c.Set().GetCount(), 1u); }},
  };
  for (const RoadIconFileFileCase& c : cases) Run(c);
}

// Files that break off or carry values the fields cannot hold: nothing crashes, what was stored
// before the break stays, and every icon that was made draws without reaching beyond its image.
TEST_F(RoadIconFileCases, MalformedFilesKeepWhatWasRead) {
  // A complete definition with the root element left open; each case appends its own ending, so
  // the damage always comes after 4903.
  const std::string first = R"(<roadicons><roadicon id="4903"><font id="32"/><bitmap id="shields.png"/></roadicon>)";
  struct Malformed {
    const char* what;
    std::string file;
    int key;  // the definition the rest of the file makes, 0: none
  } const cases[] = {
      {"cut inside an attribute", first + R"(<roadicon id="4904"><bitmap id="shie)", 0},
      {"an element left open",
       first + R"(<roadicon id="4904"><bitmap id="shields.png"></roadicon><roadicon id="4905"></roadicons>)", 0},
      {"attributes missing",
       first + R"(<roadicon id="4904"><bitmap id="shields.png"><bitmaprect left="1" top="1" right="9"/>
                  <transparentcolor r="255" g="0"/><textrect/></bitmap><font/><textcolor/></roadicon></roadicons>)",
       4904},
      {"numbers beyond 16 bits",
       first + R"(<roadicon id="99999999999"><bitmap id="shields.png">
                  <bitmaprect left="70000" top="-1" right="65536" bottom="99999999999999999999"/>
                  <textrect left="-5" top="65537" right="1e9" bottom="x" numberOfCharacters="258"/>
                  </bitmap><font id="-3000000000"/></roadicon></roadicons>)",
       static_cast<int>(99999999999LL)},
      {"references naming no bitmap",
       first + R"(<roadicon id="4906"><bitmap id=",,,,,,,,,,,,"/><bitmap id=""/><bitmap id="@"/>
                  <bitmap id="shields.png,-5,-5,100000,-3"/></roadicon></roadicons>)",
       4906},
  };
  Surface* surface = CreateDibSurface(80, 40, PixelFormats::kRgb565);
  ASSERT_NE(surface, nullptr);
  MapCanvasAdapter canvas;
  canvas.SetRenderer(CreateDirectRenderer(surface));
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    file_->Clear();
    registry_.Clear();
    // The result is ignored on purpose, since a broken file may fail to load; what counts is what
    // it left behind.
    Load(c.file);
    RoadIconDefImpl* kept = Find(4903);
    ASSERT_NE(kept, nullptr) << "the definition read before";
    EXPECT_EQ(kept->GetFont(), 32);
    EXPECT_EQ(kept->GetVariantCount(), 1);
    ASSERT_NE(Icon(4903, 0), nullptr);
    // Without a bitmaprect or numbers in the reference the icon spans the whole image.
    EXPECT_EQ(Icon(4903, 0)->Width(), SkinOnDevice::kImageWidth);
    // For key 0 the lookup is expected to find nothing, and the null test in the loop then skips
    // the drawing.
    for (const int key : {4903, c.key}) {
      RoadIconDefImpl* def = Find(key);
      for (int i = 0; def != nullptr && i < def->GetVariantCount(); ++i) {
        // No pixels are compared; the draw itself is the test, with source rectangles such as 0 to
        // 4464 across that lie far outside the small image.
        canvas.DrawImage(registry_.FindIcon(def->GetVariant(i)->imageId), 3, 3);
      }
    }
  }
  // The canvas is still in scope, so its renderer is taken off before the surface it was created
  // for is released.
  canvas.SetRenderer(nullptr);
  surface->Release();

  // What the wrong values became: 16-bit edges keep their low bits (ordered afterwards), a number
  // of characters its low 8 bits.
  file_->Clear();
  registry_.Clear();
  // The entries are picked by position, 3 for the oversized numbers and 4 for the references, so a
  // case inserted before them shifts both indexes.
  Load(cases[3].file);
  // The id 99999999999 does not fit an int; its low 32 bits give the key 1215752191.
  RoadIconDefImpl* wide = Find(cases[3].key);
  ASSERT_NE(wide, nullptr);
  ASSERT_EQ(wide->GetVariantCount(), 1);
  const RoadIconVariant* v = wide->GetVariant(0);
  // 258 is 256 + 2, so the low 8 bits leave 2.
  EXPECT_EQ(v->characters, 2);
  EXPECT_TRUE(v->hasTextBox);
  // -5 becomes 65536 - 5 = 65531 and 65537 becomes 1; "1e9" is read up to the e as 1, and "x" as
  // 0. Unlike the bitmap's edges these are not put in order: right stays below left.
  EXPECT_EQ(std::vector<int>({v->boxLeft, v->boxTop, v->boxRight, v->boxBottom}), std::vector<int>({65531, 1, 1, 0}));
  const NamedSkinBitmap* icon = Icon(cases[3].key, 0);
  ASSERT_NE(icon, nullptr);
  // Left 70000 keeps 4464 and right 65536 keeps 0, so ordering swaps them. Both -1 and the
  // twenty-digit bottom end as 65535.
  EXPECT_EQ(icon->GetBitmap()->GetSource(), (SkinRect{0, 70000 & 0xFFFF, 65535, 65535}));
  // The definition of the missing references keeps one variant without icon.
  file_->Clear();
  registry_.Clear();
  Load(cases[4].file);
  ASSERT_NE(Find(4906), nullptr);
  // Four bitmap elements leave two variants, because only the first one without a bitmap is kept.
  ASSERT_EQ(Find(4906)->GetVariantCount(), 2);
  EXPECT_EQ(Find(4906)->GetVariant(0)->imageId, -1);
}

// Unlike the table tests, this one loads twice without clearing in between, so the replacement is
// the work of Load itself.
TEST_F(RoadIconFileTest, AMissingFileLoadsNothingAndALoadReplacesTheLastOne) {
  ASSERT_TRUE(Load(R"(<roadicons><roadicon id="4903"><bitmap id="shields.png"/></roadicon></roadicons>)"));
  ASSERT_NE(Find(4903), nullptr);
  ASSERT_TRUE(Load(R"(<roadicons><roadicon id="4902"/></roadicons>)"));
  EXPECT_EQ(Find(4903), nullptr) << "each load starts empty";
  EXPECT_NE(Find(4902), nullptr);
  skin_.RemoveRoadIconFile();
  EXPECT_FALSE(file_->Load());
  // A failed load also empties the set: 4902 from the load before is gone.
  EXPECT_EQ(file_->GetRoadIconSet()->GetCount(), 0u);
  file_->Clear();
  EXPECT_EQ(file_->GetRoadIconSet()->FindDefinition(4902), nullptr);
}

}  // namespace
