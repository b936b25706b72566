// The packer on a small device image: files under their relative names with their modes, the
// programs (links to the build's executables) as links or, whole, with their contents; what the
// installer would refuse is refused here already. The written package reads back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/cabinstaller/PackageWriter.h"
#include "tools/cabpack/ImagePacker.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh image: two plain files and one link in the program folder, with the
// link's target and a stray file outside it.
class ImagePackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders.
    image_ = fs::temp_directory_path() / ("velomar-pack-" + std::to_string(getpid()));
    const fs::path program = image_ / "Storage" / "Velomar";
    fs::create_directories(program / "Skin480x272");
    std::ofstream(program / "VMSkin.skn") << "skin\n";
    std::ofstream(program / "Skin480x272" / "MMButton.png") << "png";
    std::ofstream(image_ / "outside.txt") << "not in the program folder\n";
    target_ = image_ / "build-program";
    std::ofstream(target_) << "#!/bin/sh\n";
    // The execute bits matter to the `whole` half of the first test, which expects to see them
    // through the link.
    fs::permissions(target_, fs::perms(0755));
    fs::create_symlink(target_, program / "VelomarApp.exe");
  }
  void TearDown() override { fs::remove_all(image_); }

  fs::path image_;
  fs::path target_;
};

TEST_F(ImagePackerTest, FilesByRelativeNameAndProgramsAsLinksOrWhole) {
  PackOptions options;
  options.image = image_.string();
  options.folder = "\\storage\\VELOMAR";  // found regardless of case, as on the device
  // Given outright, because an empty destination would put the differently cased `folder` text
  // into the manifest.
  options.destination = "\\Storage\\Velomar";
  ce::InstallPackage package;
  std::string error;
  ASSERT_TRUE(PackProgramFolder(options, package, &error)) << error;
  ASSERT_EQ(package.files.size(), 2u);
  // Names sort by character code: "Skin480x272" comes before "VMSkin.skn" because S is below V,
  // and "VelomarApp.exe" would follow because M is below e.
  EXPECT_EQ(package.files[0].name, "Skin480x272\\MMButton.png");
  EXPECT_EQ(package.files[1].name, "VMSkin.skn");
  EXPECT_FALSE(package.files[1].executable);
  ASSERT_EQ(package.manifest.links.size(), 1u);
  EXPECT_EQ(package.manifest.links[0].member, "VelomarApp.exe");
  // The packer records the resolved path, so the expected one is resolved too, in case the
  // temporary folder is itself reached through a link.
  EXPECT_EQ(package.manifest.links[0].target, fs::canonical(target_).string());
  EXPECT_EQ(package.manifest.destination, "\\Storage\\Velomar");
  EXPECT_EQ(package.manifest.version, "2.3A");

  // Written and read back as the installer reads it.
  const fs::path file = image_ / "package.cab";
  // The package is written beside the program folder, not in it, or the second packing below would
  // count it as a fourth file.
  ASSERT_TRUE(ce::WriteInstallPackage(package, file.string(), &error)) << error;
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ce::InstallPackage read;
  ASSERT_TRUE(ce::ReadInstallPackage(bytes.data(), bytes.size(), read, &error)) << error;
  EXPECT_EQ(read.files.size(), 2u);
  EXPECT_EQ(read.manifest.links.size(), 1u);

  // The same package object is used again on purpose: the link from the first run must be gone and
  // the files must number three, not five.
  options.whole = true;
  ASSERT_TRUE(PackProgramFolder(options, package, &error)) << error;
  EXPECT_TRUE(package.manifest.links.empty());
  ASSERT_EQ(package.files.size(), 3u);
  EXPECT_EQ(package.files[2].name, "VelomarApp.exe");
  // The mode comes from the target, set to 0755 in SetUp.
  EXPECT_TRUE(package.files[2].executable);
  EXPECT_EQ(std::string(package.files[2].data.begin(), package.files[2].data.end()), "#!/bin/sh\n");
}

TEST_F(ImagePackerTest, RefusesWhatTheInstallerWouldRefuse) {
  const fs::path program = image_ / "Storage" / "Velomar";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* folder;
    const char* destination;
    // Part of the expected message, so that a case failing for another reason does not pass.
    const char* message;
  } cases[] = {
      {"no program folder", [] {}, "\\Storage\\Missing", "", "no program folder"},
      {"destination with ..", [] {}, "\\Storage\\Velomar", "\\Storage\\..\\x", "contains \"..\""},
      {"a link to nothing", [&] { fs::create_symlink(image_ / "gone", program / "Gone.exe"); }, "\\Storage\\Velomar", "",
       "leads to no file"},
  };
  // The cases share one image and run in order. The first two fail before the folder is walked,
  // and the last adds its dangling link just before packing. "Gone.exe" sorts ahead of the other
  // entries, so the walk stops at it first. `whole` stays false, which is what sends the link
  // through the target check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    PackOptions options;
    options.image = image_.string();
    options.folder = c.folder;
    options.destination = c.destination;
    ce::InstallPackage package;
    std::string error;
    EXPECT_FALSE(PackProgramFolder(options, package, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
