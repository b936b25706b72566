// The skinform program on a generated default skin: a picture of the screen's size for the forms
// named, and a clear failure for a form the skin does not have.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/tests/support/DefaultSkinCopy.h"

namespace fs = std::filesystem;

namespace {

// Width and height from a PNG's header; false when the file is no PNG.
bool PngSize(const fs::path& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  // A PNG opens with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type,
  // so the width starts at byte 16 and the height at byte 20. A file shorter than these 24 bytes
  // fails the read and leaves both results untouched.
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  if (header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return false;
  // PNG numbers are big-endian: a width of 320 is stored as 00 00 01 40, giving (1 << 8) | 0x40 =
  // 256 + 64.
  width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
  height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
  return true;
}

struct ProgramRun {
  int exitCode;
  std::string errors;
};

// The folder must exist already, since the shell creates errors.txt in it; each run overwrites the
// last one's messages.
ProgramRun RunSkinForm(const std::string& arguments, const fs::path& folder) {
  const fs::path errors = folder / "errors.txt";
  const std::string command = std::string(VELOMAR_SKINFORM_PROGRAM) + " " + arguments + " 2>" + errors.string();
  const int status = std::system(command.c_str());
  std::ifstream in(errors);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The status from std::system is a wait status, not the exit code: on Linux, exit code 2 arrives
  // as 512. Anything but a normal exit gives -1, which no test expects.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

class SkinFormProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart; tests within one process
    // share the name, so leftovers are removed first.
    folder_ = fs::temp_directory_path() / ("velomar-skinform-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    ASSERT_TRUE(CopyDefaultSkin(folder_ / "device" / "Storage" / "Velomar"));
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Root() const { return "--root " + (folder_ / "device").string(); }

  fs::path folder_;
};

TEST_F(SkinFormProgramTest, DrawsTheNamedFormsAtTheScreenSize) {
  const fs::path picture = folder_ / "menu.png";
  const ProgramRun run = RunSkinForm(Root() + " --screen 320x240 --select MMSettings --tap MMMap --focus OpenFileOk -o " +
                                  picture.string() + " MainMenu@mainmenu OkCancelMenu@menu StorageCardOut@main",
                              folder_);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  int width = 0, height = 0;
  // Stops here on failure, as the sizes would still be 0.
  ASSERT_TRUE(PngSize(picture, width, height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
}

TEST_F(SkinFormProgramTest, UnknownFormsAndBadArgumentsFail) {
  const fs::path picture = folder_ / "none.png";
  ProgramRun run = RunSkinForm(Root() + " -o " + picture.string() + " NoSuchForm", folder_);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("no form NoSuchForm"), std::string::npos) << run.errors;
  // An unknown part after the "@" gives 2, like a bad argument, while an unknown form gives 1.
  run = RunSkinForm(Root() + " -o " + picture.string() + " MainMenu@nowhere", folder_);
  EXPECT_EQ(run.exitCode, 2);
  run = RunSkinForm(Root() + " --screen 0x5 -o " + picture.string() + " MainMenu", folder_);
  EXPECT_EQ(run.exitCode, 2);
  // A device root without the skin.
  run = RunSkinForm("--root " + (folder_ / "empty").string() + " -o " + picture.string() + " MainMenu", folder_);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("VMSkin.skn"), std::string::npos) << run.errors;
}

}  // namespace
