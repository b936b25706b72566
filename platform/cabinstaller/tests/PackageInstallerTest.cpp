// A read package installed onto a device root of the test's own: files, folders, modes and links
// land at the destination; installing again replaces the package's files and keeps the others; the
// checks that need the device refuse before anything is written, so the previous installation
// stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/TestDeviceRoot.h"
#include "platform/cabinstaller/PackageInstaller.h"
#include "support/DeviceTree.h"
#include "support/PackageFixture.h"

namespace {

namespace fs = std::filesystem;
using cabtest::DeviceTree;
using cabtest::GoodPackage;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> TextBytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

class PackageInstallerTest : public ::testing::Test {
 protected:
  fs::path Host(const std::string& relative) const { return fs::path(root_.HostFolder()) / relative; }
  bool Install(const ce::InstallPackage& package, std::string* error) {
    return ce::InstallPackageOnDevice(package, {VELOMAR_BUILD_DIR}, &result_, error);
  }
  // Names in a host folder.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ce::TestDeviceRoot root_;
  ce::InstallResult result_;
};

TEST_F(PackageInstallerTest, InstallsFilesFoldersAndLinksIntoAnEmptyDevice) {
  std::string error;
  ASSERT_TRUE(Install(GoodPackage(), &error)) << error;
  const fs::path program = Host("Storage/Velomar");
  EXPECT_EQ(result_.hostFolder, program.string());
  EXPECT_EQ(result_.files, 4u);
  EXPECT_EQ(result_.links, 1u);
  EXPECT_EQ(FileText(program / "VMSkin.skn"), "System { framename : Main; }\n");
  EXPECT_EQ(FileText(program / "Skin480x272" / "MMButton.png"), "not really a picture");
  EXPECT_EQ(fs::file_size(program / "Empty.txt"), 0u);
  struct stat info {};
  ASSERT_EQ(stat((program / "Tools" / "helper.exe").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  ASSERT_EQ(stat((program / "VMSkin.skn").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_TRUE(fs::is_symlink(program / "VelomarApp.exe"));
  EXPECT_EQ(fs::read_symlink(program / "VelomarApp.exe"), cabtest::BuildProgram());
  // Nothing of the installation's own is left beside it.
  EXPECT_EQ(Names(Host("Storage")), std::vector<std::string>{"Velomar"});
}

TEST_F(PackageInstallerTest, InstallingAgainReplacesThePackagesFilesAndKeepsTheOthers) {
  std::string error;
  ASSERT_TRUE(Install(GoodPackage(), &error)) << error;
  const fs::path program = Host("Storage/Velomar");
  fs::create_directories(program / "tracks");
  std::ofstream(program / "tracks" / "track1.trk") << "the user's drive\n";
  std::ofstream(program / "Velomar.reg") << "settings\n";
  std::ofstream(program / "VMSkin.skn") << "changed on the device\n";

  ce::InstallPackage update = GoodPackage();
  update.files[0].data = TextBytes("version two\n");
  update.files[1].name = "skin480x272\\mmbutton.png";  // spelt differently: still the same file
  update.files[1].data = TextBytes("picture two");
  ASSERT_TRUE(Install(update, &error)) << error;
  EXPECT_EQ(FileText(program / "VMSkin.skn"), "version two\n");
  // The package's spelling wins; the old one is not left beside it.
  EXPECT_EQ(Names(program), (std::vector<std::string>{"Empty.txt", "Tools", "VMSkin.skn", "Velomar.reg",
                                                       "VelomarApp.exe", "skin480x272", "tracks"}));
  EXPECT_EQ(Names(program / "skin480x272"), std::vector<std::string>{"mmbutton.png"});
  EXPECT_EQ(FileText(program / "skin480x272" / "mmbutton.png"), "picture two");
  EXPECT_EQ(FileText(program / "tracks" / "track1.trk"), "the user's drive\n");
  EXPECT_EQ(FileText(program / "Velomar.reg"), "settings\n");
  EXPECT_TRUE(fs::is_symlink(program / "VelomarApp.exe"));
  EXPECT_EQ(Names(Host("Storage")), std::vector<std::string>{"Velomar"});
}

// Refused on the device: the destination or a link leads out, or the destination is a file. The
// previous installation and everything else stay as they were.
TEST_F(PackageInstallerTest, RefusalsOnTheDeviceWriteNothing) {
  std::string error;
  ASSERT_TRUE(Install(GoodPackage(), &error)) << error;
  const fs::path outside = root_.HostFolder() + "-outside";
  fs::create_directories(outside);
  fs::create_symlink(outside, Host("Out"));
  std::ofstream(Host("NotAFolder")) << "a file\n";
  struct Case {
    const char* name;
    std::string destination;
    std::string linkTarget;
    const char* message;
  } cases[] = {
      {"destination through a link out of the root", "\\Out\\Velomar", cabtest::BuildProgram(), "outside the device root"},
      {"destination below a link out of the root", "\\out\\a\\b", cabtest::BuildProgram(), "outside the device root"},
      {"destination that is a file", "\\NotAFolder", cabtest::BuildProgram(), "not a folder"},
      {"link out of the build and the device", "\\Storage\\Velomar", "/bin/sh", "points outside"},
      {"link to nothing", "\\Storage\\Velomar", std::string(VELOMAR_BUILD_DIR) + "/no-such-program", "no file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = DeviceTree(root_.HostFolder());
    ce::InstallPackage package = GoodPackage(c.destination);
    package.files[0].data = TextBytes("must not arrive\n");
    package.manifest.links[0].target = c.linkTarget;
    EXPECT_FALSE(Install(package, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(DeviceTree(root_.HostFolder()), before);
    EXPECT_TRUE(fs::is_empty(outside));
  }
  fs::remove_all(outside);
}

}  // namespace
