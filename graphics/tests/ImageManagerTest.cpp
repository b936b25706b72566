// The image loader's strategy choice, the image manager's catalogue (ids, names, automatic ids),
// loading and unloading by lock count, mask files, memory images and preloading.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image/GraphicsLib_BMP_LoadStrategy.h"
#include "graphics/image/GraphicsLib_Image.h"
#include "graphics/image/GraphicsLib_ImageLoader.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/image/GraphicsLib_PNG_LoadStrategy.h"
#include "graphics/surface/Surface.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "support/ImageFixtures.h"

namespace {

// A strategy that recognises everything starting with 'B' and counts what it is asked.
class CountingStrategy : public GraphicsLib_LoadStrategy {
 public:
  // Keeps both pointers as given, so the name and the counter have to outlive the strategy. A
  // string literal does; the counter may be null when a test looks at probes alone.
  explicit CountingStrategy(const char* name, int* loads = nullptr) : name_(name), loads_(loads) {}
  // Counts before looking at the data, so a refused probe counts too. The length is tested ahead
  // of data[0], which keeps an empty buffer from being read.
  bool CanLoad(const std::uint8_t* data, int length) override {
    ++probes;
    return data != nullptr && length > 0 && data[0] == 'B';
  }
  // Counts the attempt before the BMP strategy decodes, so a failed decode also shows up in the
  // counter.
  Surface* Load(const std::uint8_t* data, int length) override {
    if (loads_ != nullptr) ++*loads_;
    return bmp_.Load(data, length);
  }
  const char* GetName() const override { return name_; }
  int probes = 0;

 private:
  const char* name_;
  int* loads_;
  GraphicsLib_BMP_LoadStrategy bmp_;
};

// Builds a 24-bit BMP in one colour, with one entry in pixels for each of the width * height
// pixels. The tests check sizes and load counts, so the colour itself does not matter.
std::vector<std::uint8_t> SmallBmp(int width = 10, int height = 8) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = 24;
  for (int i = 0; i < width * height; ++i) spec.pixels.push_back(0x102030);
  return WriteBmp(spec);
}

TEST(ImageLoaderTest, RegisterKeepsOneStrategyPerName) {
  GraphicsLib_ImageLoader loader;
  // On the heap because a registered strategy belongs to the loader. The two refused ones below
  // can live on the stack, since a refusal leaves them with the caller.
  auto* first = new CountingStrategy("Counting");
  EXPECT_TRUE(loader.Register(first));
  EXPECT_TRUE(loader.Register(first)) << "the same object again";
  CountingStrategy second("Counting");
  EXPECT_FALSE(loader.Register(&second)) << "another object under a taken name";
  CountingStrategy unnamed("");
  EXPECT_FALSE(loader.Register(&unnamed));
  EXPECT_FALSE(loader.Register(nullptr));
  // Unregistering by a strategy removes whatever carries its name and hands it back.
  EXPECT_TRUE(loader.UnregisterStrategy(&second));
  // The call above matched by name: second was never registered, yet first was taken out. The name
  // is therefore free now and a further removal finds nothing.
  EXPECT_FALSE(loader.Unregister("Counting"));
  EXPECT_FALSE(loader.Unregister(""));
  // Unregistering gave ownership back, so the test has to delete the strategy itself.
  delete first;
}

TEST(ImageLoaderTest, NamedStrategyDecodesAloneOtherwiseTheFirstThatRecognises) {
  GraphicsLib_ImageLoader loader;
  const std::vector<std::uint8_t> bmp = SmallBmp();
  EXPECT_EQ(loader.LoadFromMemory(bmp.data(), static_cast<int>(bmp.size()), nullptr), nullptr) << "no strategy";
  // Registered ahead of the counting strategy, so a probe without a usable name asks PNG first,
  // gets a refusal and goes on to the next.
  ASSERT_TRUE(loader.Register(new GraphicsLib_PNG_LoadStrategy));
  auto* counting = new CountingStrategy("Counting");
  ASSERT_TRUE(loader.Register(counting));

  Surface* probed = loader.LoadFromMemory(bmp.data(), static_cast<int>(bmp.size()), "Unknown");
  ASSERT_NE(probed, nullptr) << "an unknown name probes every strategy";
  probed->Release();
  // One CanLoad call was enough to pick the strategy. The count staying at 1 after the next load
  // proves that naming the PNG strategy leaves this one unasked.
  EXPECT_EQ(counting->probes, 1);

  EXPECT_EQ(loader.LoadFromMemory(bmp.data(), static_cast<int>(bmp.size()), "GraphicsLib_PNG_LoadStrategy"),
            nullptr)
      << "the named strategy cannot read it, and nothing else is tried";
  EXPECT_EQ(counting->probes, 1);

  // The PNG signature has eight bytes and this is one short, so the PNG strategy refuses it. The
  // counting strategy refuses it as well, because 0x89 is not 'B'.
  const std::uint8_t seven[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A};
  EXPECT_EQ(loader.LoadFromMemory(seven, 7, nullptr), nullptr);
}

TEST(ImageLoaderTest, LoadFromFileReadsWholeFilesOnly) {
  ce::TestDeviceRoot root;
  GraphicsLib_ImageLoader loader;
  ASSERT_TRUE(loader.Register(new GraphicsLib_BMP_LoadStrategy));
  const std::vector<std::uint8_t> bmp = SmallBmp();
  ASSERT_TRUE(WriteDeviceFile("\\pic.bmp", bmp));
  // One missing byte is enough for a refusal, even where no pixel is lost: in the BMP format a row
  // of 10 pixels at 24 bits takes 30 bytes and is padded to 32.
  ASSERT_TRUE(WriteDeviceFile("\\cut.bmp", std::vector<std::uint8_t>(bmp.begin(), bmp.end() - 1)));
  ASSERT_TRUE(WriteDeviceFile("\\empty.bmp", {}));

  Surface* surface = loader.LoadFromFile("\\pic.bmp", nullptr);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetWidth(), 10);
  surface->Release();
  EXPECT_EQ(loader.LoadFromFile("\\cut.bmp", nullptr), nullptr);
  EXPECT_EQ(loader.LoadFromFile("\\empty.bmp", nullptr), nullptr);
  EXPECT_EQ(loader.LoadFromFile("\\missing.bmp", nullptr), nullptr);
  EXPECT_EQ(loader.LoadFromFile("", nullptr), nullptr);
  EXPECT_TRUE(loader.FileExists("\\pic.bmp"));
  EXPECT_FALSE(loader.FileExists("\\missing.bmp"));
}

TEST(ImageMaskNameTest, InsertsBeforeTheLastDot) {
  struct Case {
    const char* name;
    const char* mask;
  } const cases[] = {
      {"Skin\\Buttons\\ok.png", "Skin\\Buttons\\ok_msk.png"},
      {"a.b\\c", "a_msk.b\\c"},  // the last dot anywhere, also in a folder name
      {"pic.tar.bmp", "pic.tar_msk.bmp"},
      {"noextension", "noextension_msk"},
      {"", "_msk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name comes back in a new array that the caller owns, hence the array form of unique_ptr.
    // Without a dot the suffix goes to the end, which is also why an empty name yields just the
    // suffix.
    std::unique_ptr<char[]> mask(GraphicsLib_Image::MaskFileName(c.name));
    ASSERT_NE(mask, nullptr);
    EXPECT_STREQ(mask.get(), c.mask);
  }
}

// A manager whose loader counts the decodes of BMP files.
class ImageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = CreateImageManager();
    ASSERT_NE(manager_, nullptr);
    ASSERT_TRUE(manager_->GetLoader()->Register(new GraphicsLib_PNG_LoadStrategy));
    // Registered under the real BMP strategy's name and wired to loads_, so BMP decodes made
    // through this manager are counted, from files and from memory alike.
    ASSERT_TRUE(manager_->GetLoader()->Register(new CountingStrategy("GraphicsLib_BMP_LoadStrategy", &loads_)));
  }
  void TearDown() override {
    // gtest runs TearDown even when an ASSERT in SetUp has failed, so the pointer can still be
    // null. Releasing here comes before the members are destroyed, while the loads_ that the
    // strategy points to still exists.
    if (manager_ != nullptr) manager_->Release();
  }

  ce::TestDeviceRoot root_;
  GraphicsLib_ImageManager* manager_ = nullptr;
  int loads_ = 0;
};

TEST_F(ImageManagerTest, IdsAndNames) {
  // Adding the same id and name again succeeds and changes nothing, while the same id with another
  // name is refused. Two ids may share one name.
  EXPECT_TRUE(manager_->AddImage(5, "a.png"));
  EXPECT_TRUE(manager_->AddImage(5, "a.png"));
  EXPECT_FALSE(manager_->AddImage(5, "b.png"));
  EXPECT_TRUE(manager_->AddImage(6, "a.png"));
  EXPECT_TRUE(manager_->HasId(5));
  EXPECT_TRUE(manager_->HasId(6));
  EXPECT_EQ(manager_->GetIdByName("a.png"), 5) << "the name stays with its first image";
  // Zero is the answer for an unknown name, so it cannot serve as the id of an image.
  EXPECT_EQ(manager_->GetIdByName("b.png"), 0);

  // Automatic ids count up from 0x10000. Asking again for c.png returns its id without using up a
  // new one, and a.png gives the 5 it was added with. After e.png takes 0x10002 by hand, f.png
  // gets 0x10003.
  EXPECT_EQ(manager_->AddImageByName("c.png"), 0x10000);
  EXPECT_EQ(manager_->AddImageByName("d.png"), 0x10001);
  EXPECT_EQ(manager_->AddImageByName("c.png"), 0x10000);
  EXPECT_EQ(manager_->AddImageByName("a.png"), 5);
  // An explicit id in the automatic range is skipped instead of replaced.
  EXPECT_TRUE(manager_->AddImage(0x10002, "e.png"));
  EXPECT_EQ(manager_->AddImageByName("f.png"), 0x10003);
  EXPECT_EQ(manager_->GetIdByName("e.png"), 0x10002);

  // The image that shares its name has no name entry of its own; it can be removed all the same.
  EXPECT_TRUE(manager_->RemoveImage(6));
  EXPECT_FALSE(manager_->HasId(6));
  EXPECT_EQ(manager_->GetIdByName("a.png"), 5);
  EXPECT_TRUE(manager_->RemoveImage(5));
  EXPECT_FALSE(manager_->HasName("a.png"));
  EXPECT_FALSE(manager_->RemoveImage(5));
}

TEST_F(ImageManagerTest, RegionsLoadOnFirstLockAndUnloadOnLast) {
  ASSERT_TRUE(WriteDeviceFile("\\pic.bmp", SmallBmp()));
  const int id = manager_->AddImageByName("\\pic.bmp");
  // Creating a region locks its image, and the first lock loads the file. The second region finds
  // the image loaded and just adds a lock.
  GraphicsLib_ImageRegion* first = manager_->CreateRegion(id, nullptr, nullptr, nullptr);
  GraphicsLib_ImageRegion* second = manager_->CreateRegion(id, nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The pointer stays usable after both regions are gone, because the catalogue keeps a named
  // image even when its pixels are unloaded.
  GraphicsLib_Image* image = first->GetImage();
  EXPECT_EQ(loads_, 1) << "two regions, one load";
  EXPECT_TRUE(image->IsLoaded());
  EXPECT_EQ(image->GetWidth(), 10);
  EXPECT_EQ(image->GetHeight(), 8);
  EXPECT_FALSE(manager_->RemoveImage(id)) << "locked";

  first->Release();
  EXPECT_TRUE(image->IsLoaded());
  second->Release();
  EXPECT_FALSE(image->IsLoaded());
  // An image without pixels reports -1 as its width, not 0.
  EXPECT_EQ(image->GetWidth(), -1);
  EXPECT_TRUE(manager_->HasId(id)) << "a named image stays in the catalogue";

  GraphicsLib_ImageRegion* third = manager_->CreateRegion(id, nullptr, nullptr, nullptr);
  EXPECT_EQ(loads_, 2) << "loaded again";
  third->Release();
  // An id missing from the catalogue gives no region at all, unlike a known image whose file
  // cannot be decoded.
  EXPECT_EQ(manager_->CreateRegion(12345, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(ImageManagerTest, MaskFileBesideTheImageIsLoadedWithIt) {
  ASSERT_TRUE(ce::CreateDirectory(u"\\Skin", nullptr));
  ASSERT_TRUE(WriteDeviceFile("\\Skin\\pic.bmp", SmallBmp()));
  // Found through the name rule of MaskFileName: "pic.bmp" becomes "pic_msk.bmp" in the same
  // folder. plain.bmp has no such neighbour, and its missing mask does not stop it from loading.
  ASSERT_TRUE(WriteDeviceFile("\\Skin\\pic_msk.bmp", SmallBmp(10, 8)));
  ASSERT_TRUE(WriteDeviceFile("\\Skin\\plain.bmp", SmallBmp()));
  GraphicsLib_ImageRegion* masked = manager_->CreateRegion(manager_->AddImageByName("\\Skin\\pic.bmp"), nullptr,
                                                           nullptr, nullptr);
  GraphicsLib_ImageRegion* plain = manager_->CreateRegion(manager_->AddImageByName("\\Skin\\plain.bmp"), nullptr,
                                                          nullptr, nullptr);
  ASSERT_NE(masked, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(masked->GetImage()->GetMask(), nullptr);
  EXPECT_EQ(plain->GetImage()->GetMask(), nullptr);
  // Fetched before the release, since the region may not be used afterwards.
  GraphicsLib_Image* image = masked->GetImage();
  masked->Release();
  EXPECT_EQ(image->GetMask(), nullptr) << "unloaded with the image";
  plain->Release();
}

TEST_F(ImageManagerTest, ImageThatFailsToLoadHasNoSurface) {
  // The leading 'B' gets the data past CanLoad, and the decode then fails, as nine bytes are fewer
  // than the 14 of a BMP file header. The region is still created, with an empty rectangle.
  ASSERT_TRUE(WriteDeviceFile("\\bad.bmp", {'B', 'M', 1, 2, 3, 4, 5, 6, 7}));
  GraphicsLib_ImageRegion* region =
      manager_->CreateRegion(manager_->AddImageByName("\\bad.bmp"), nullptr, nullptr, nullptr);
  ASSERT_NE(region, nullptr);
  EXPECT_FALSE(region->GetImage()->IsLoaded());
  EXPECT_EQ(region->GetImage()->GetWidth(), -1);
  EXPECT_EQ(*region->GetRect(), (GfxRect{0, 0, 0, 0}));
  region->Release();
}

TEST_F(ImageManagerTest, MemoryImageLivesAsLongAsItsRegions) {
  const std::vector<std::uint8_t> bmp = SmallBmp(4, 3);
  // Id 0 asks for an automatic id. The first one is 0x10000, which is 65536 in decimal and becomes
  // part of the generated name.
  GraphicsLib_ImageRegion* region = manager_->CreateMemoryImage(0, bmp.data(), static_cast<int>(bmp.size()));
  ASSERT_NE(region, nullptr);
  EXPECT_STREQ(region->GetImage()->GetName(), "MemoryImage65536");
  EXPECT_TRUE(manager_->HasId(0x10000));
  EXPECT_EQ(manager_->GetIdByName("MemoryImage65536"), 0x10000);
  EXPECT_EQ(*region->GetRect(), (GfxRect{0, 0, 4, 3}));
  EXPECT_EQ(manager_->CreateMemoryImage(0x10000, bmp.data(), static_cast<int>(bmp.size())), nullptr)
      << "a known id";

  GraphicsLib_ImageRegion* clone = region->Clone();
  ASSERT_NE(clone, nullptr);
  region->Release();
  EXPECT_TRUE(manager_->HasId(0x10000)) << "the clone still holds it";
  clone->Release();
  // Unlike an image added by file name, a memory image has no source to load from again, so it
  // leaves the catalogue together with its name when the last region goes.
  EXPECT_FALSE(manager_->HasId(0x10000));
  EXPECT_FALSE(manager_->HasName("MemoryImage65536"));

  const std::uint8_t junk[] = {'x', 'y', 'z', 0, 0, 0, 0, 0};
  // The junk starts with neither 'B' nor the PNG signature, so nothing decodes it. The attempt
  // still consumes 65537, so the next image gets 65538; the released 65536 is not handed out
  // again.
  EXPECT_EQ(manager_->CreateMemoryImage(0, junk, 8), nullptr);
  GraphicsLib_ImageRegion* next = manager_->CreateMemoryImage(0, bmp.data(), static_cast<int>(bmp.size()));
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->GetImage()->GetName(), "MemoryImage65538") << "ids are used up also by failed calls";
  next->Release();
}

TEST_F(ImageManagerTest, PreloadAllPinsEveryImage) {
  ASSERT_TRUE(WriteDeviceFile("\\pic.bmp", SmallBmp()));
  const int id = manager_->AddImageByName("\\pic.bmp");
  const std::vector<std::uint8_t> bmp = SmallBmp(2, 2);
  GraphicsLib_ImageRegion* memory = manager_->CreateMemoryImage(7, bmp.data(), static_cast<int>(bmp.size()));
  ASSERT_NE(memory, nullptr);
  // The second call must not decode anything again. The count of 2 is made up of one decode in
  // CreateMemoryImage and one for the file in the first call.
  manager_->PreloadAll();
  manager_->PreloadAll();
  EXPECT_EQ(loads_, 2) << "the file once, the memory image before";
  GraphicsLib_ImageRegion* region = manager_->CreateRegion(id, nullptr, nullptr, nullptr);
  GraphicsLib_Image* image = region->GetImage();
  region->Release();
  // Releasing the region would normally unload the image; the lock taken by PreloadAll keeps it
  // loaded. The same lock keeps the memory image in the catalogue after its own region is
  // released.
  EXPECT_TRUE(image->IsLoaded());
  memory->Release();
  EXPECT_TRUE(manager_->HasId(7)) << "pinned";
  // The manager's destruction unpins and destroys both (checked by the sanitizers).
}

}  // namespace
