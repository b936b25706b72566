// The fixture of the whole-program runs on the compiled Neubrandenburg map with the car's NMEA
// drive: a default device image made once per suite (the device last at the drive's start, and
// what the suite's settings add), and headless runs of VelomarApp (480 x 272 unless a run names
// another screen) on a copy of it whose shots are kept beside the test program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TownImage.h"

// What one run left: its exit code, its standard error, its shots by name and the files it was
// asked to keep, by their path in the image (kept copies).
struct DriveRun {
  int code = -1;
  std::string errors;
  std::map<std::string, std::filesystem::path> shots;
  std::map<std::string, std::filesystem::path> files;
};

// Every shot of the run read as a picture, by its name; fails naming a shot that cannot be read.
inline ::testing::AssertionResult ReadShots(const DriveRun& run, std::map<std::string, Picture>& pictures) {
  for (const auto& [name, path] : run.shots) {
    if (!pictures[name].Read(path)) return ::testing::AssertionFailure() << "the shot " << name << " cannot be read";
  }
  return ::testing::AssertionSuccess();
}

// A script that opens a screen of the navigation menu's strip at 480 x 272: once the program has
// started and `before` (script lines) has run, the main menu's navigation button (200, 244), then
// the strip's `button` ("X Y"); then each shot, after its wait in milliseconds (none for 0), as
// root/<name>.png; then quit.
inline std::string StripScreenScript(const std::filesystem::path& root, const std::string& button,
                                     const std::vector<std::pair<int, std::string>>& shots,
                                     const std::string& before = "") {
  std::ostringstream lines;
  lines << "wait 1\nwait 2000\n" << before << "tap 200 244\nwait 1000\ntap " << button << "\n";
  for (const auto& [wait, shot] : shots) {
    if (wait > 0) lines << "wait " << wait << "\n";
    lines << "shot " << (root / (shot + ".png")).string() << "\n";
  }
  lines << "quit\n";
  return lines.str();
}

// Settings: a type with `static bool Write(SettingsAccess&)` that adds the suite's settings.
template <class Settings>
class DriveImageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    image_ = new TownImage(std::string("drive-image-") + Settings::kName, [](SettingsStoreAccess& settings) {
      return WriteDriveStart(settings) && Settings::Write(settings);
    });
  }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override {
    drive_ = TownDrivePath();
    if (drive_.empty()) GTEST_SKIP() << "the NMEA drive is missing";
    ASSERT_TRUE(image_->Ready());
  }

  // Runs the script that `script` writes for the copy's root (shots go to root/<name>.png) and
  // keeps the named shots as "<prefix><name>.png" beside the test program, and the files named by
  // their path in the image; `after` (optional) sees the copy's root before the copy goes.
  DriveRun Run(const std::string& name, const std::function<std::string(const std::filesystem::path&)>& script,
               const std::vector<std::string>& shots, const std::string& screen = "480x272",
               const std::vector<std::string>& files = {},
               const std::function<void(const std::filesystem::path&)>& after = {}) {
    namespace fs = std::filesystem;
    DriveRun run;
    const ImageRun done = RunOnImageCopy(image_->Path(), name, script, {screen, name, 300}, [&](const fs::path& root) {
      for (const std::string& shot : shots) {
        run.shots[shot] = BesideTestProgram(name + "-e2e-" + shot + ".png");
        std::error_code failed;
        fs::copy_file(root / (shot + ".png"), run.shots[shot], fs::copy_options::overwrite_existing, failed);
      }
      for (const std::string& file : files) {
        run.files[file] = BesideTestProgram(name + "-e2e-" + fs::path(file).filename().string());
        std::error_code failed;
        fs::copy_file(root / file, run.files[file], fs::copy_options::overwrite_existing, failed);
      }
      if (after) after(root);
    });
    run.code = done.code;
    run.errors = done.errors;
    return run;
  }

  std::string drive_;
  static inline TownImage* image_ = nullptr;
};
