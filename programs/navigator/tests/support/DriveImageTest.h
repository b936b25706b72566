// The fixture of the whole-program runs on the compiled Neubrandenburg map with the car's NMEA
// drive: a default device image made once per suite (the device last at the drive's start, and
// what the suite's settings add), and headless runs of VelomarApp (480 x 272 unless a run names
// another screen) on a copy of it whose shots are kept beside the test program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "app/frame/PositionManager.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"

// What one run left: its exit code, its standard error, its shots by name and the files it was
// asked to keep, by their path in the image (kept copies).
struct DriveRun {
  int code = -1;
  std::string errors;
  std::map<std::string, std::filesystem::path> shots;
  std::map<std::string, std::filesystem::path> files;
};

// Settings: a type with `static bool Write(SettingsAccess&)` that adds the suite's settings.
template <class Settings>
class DriveImageTest : public ::testing::Test {
 protected:
  static constexpr char kExtract[] = "neubrandenburg-2016.osm.bz2";
  static constexpr char kDrive[] = "nmea/drives/neubrandenburg-sim-car38.nmea";

  static void SetUpTestSuite() {
    map_ = new CompiledExtract(CompileExtract(kExtract));
    image_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                       ("velomar-drive-image-" + std::to_string(getpid()) + "-" + Settings::kName));
    if (map_->bytes.empty()) return;
    imageMade_ = MakeDefaultDeviceImage(*image_, map_->bytes);
    imageMade_ = imageMade_ && WriteImageSettings(*image_, [](SettingsStore& store) {
                   SettingsStoreAccess settings(&store);
                   return settings.WriteDword(PositionManager::kSection, PositionManager::kMercatorXName, 1486204) &&
                          settings.WriteDword(PositionManager::kSection, PositionManager::kMercatorYName, 7097173) &&
                          Settings::Write(settings);
                 });
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(*image_, ignored);
    delete image_;
    delete map_;
  }
  void SetUp() override {
    drive_ = FindSharedDataFile(VELOMAR_SOURCE_DIR, kDrive);
    if (drive_.empty()) GTEST_SKIP() << "the NMEA drive is missing";
    ASSERT_TRUE(map_->error.empty()) << map_->error;
    ASSERT_FALSE(map_->bytes.empty());
    ASSERT_TRUE(imageMade_) << "the skin generator or the settings failed";
  }

  // Runs the script that `script` writes for the copy's root (shots go to root/<name>.png) and
  // keeps the named shots as "<prefix><name>.png" beside the test program, and the files named by
  // their path in the image; `after` (optional) sees the copy's root before the copy goes.
  DriveRun Run(const std::string& name, const std::function<std::string(const std::filesystem::path&)>& script,
               const std::vector<std::string>& shots, const std::string& screen = "480x272",
               const std::vector<std::string>& files = {},
               const std::function<void(const std::filesystem::path&)>& after = {}) {
    namespace fs = std::filesystem;
    const fs::path root = image_->string() + "-" + name;
    fs::remove_all(root);
    fs::copy(*image_, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    std::ofstream(root / "script.txt") << script(root);
    DriveRun run;
    run.code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                           "--screen", screen, "--headless", "--script", (root / "script.txt").string()},
                          {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace(name, screen)}, 300,
                          root / "errors.txt");
    run.errors = FileText(root / "errors.txt");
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
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return run;
  }

  std::string drive_;
  static inline CompiledExtract* map_ = nullptr;
  static inline std::filesystem::path* image_ = nullptr;
  static inline bool imageMade_ = false;
};
