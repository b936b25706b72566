// The set-up of the whole-program tests: the default device image on the compiled Neubrandenburg
// map, made once per suite (with the suite's settings), and headless runs of VelomarApp on fresh
// copies of it, each a device of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "app/frame/PositionManager.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"

// The town extract every whole-program suite compiles, and the car's recorded drive through it.
inline constexpr char kTownExtract[] = "neubrandenburg-2016.osm.bz2";
inline constexpr char kTownDrive[] = "nmea/drives/neubrandenburg-sim-car38.nmea";

// The device was last at the recorded drive's start, as after the previous drive: the map opens
// there and the first fix needs no search.
inline bool WriteDriveStart(SettingsStoreAccess& settings) {
  return settings.WriteDword(PositionManager::kSection, PositionManager::kMercatorXName, 1486204) &&
         settings.WriteDword(PositionManager::kSection, PositionManager::kMercatorYName, 7097173);
}

// The recorded drive's path, empty where the shared data is missing.
inline std::string TownDrivePath() { return FindSharedDataFile(VELOMAR_SOURCE_DIR, kTownDrive); }

// A suite's image: the compiled map and the default device image made from it, removed with it.
class TownImage {
 public:
  using Settings = std::function<bool(SettingsStoreAccess&)>;

  // `name` tells the suites' images apart in the temporary folder; `settings` (optional) writes
  // what the suite adds to the image's settings; `setUp` false leaves the device as delivered.
  explicit TownImage(const std::string& name, const Settings& settings = {}, bool setUp = true)
      : map_(CompileExtract(kTownExtract)),
        path_(std::filesystem::temp_directory_path() / ("velomar-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
    if (map_.bytes.empty()) return;
    made_ = MakeDefaultDeviceImage(path_, map_.bytes, setUp);
    if (made_ && settings) {
      made_ = WriteImageSettings(path_, [&](SettingsStore& store) {
        SettingsStoreAccess access(&store);
        return settings(access);
      });
    }
  }
  ~TownImage() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TownImage(const TownImage&) = delete;
  TownImage& operator=(const TownImage&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  const CompiledExtract& Map() const { return map_; }
  // For a test's SetUp: the map compiled and the image was made.
  ::testing::AssertionResult Ready() const {
    if (!map_.error.empty()) return ::testing::AssertionFailure() << map_.error;
    if (map_.bytes.empty()) return ::testing::AssertionFailure() << "the map compiled to nothing";
    if (!made_) return ::testing::AssertionFailure() << "the skin generator or the settings failed";
    return ::testing::AssertionSuccess();
  }

 private:
  CompiledExtract map_;
  std::filesystem::path path_;
  bool made_ = false;
};

// What a run on a copy left: its exit code and its standard error.
struct ImageRun {
  int code = -1;
  std::string errors;
};

// Where and how long a run goes: the screen size, the suite's device namespace prefix and the time
// after which the program is killed.
struct ImageRunOptions {
  std::string screen = "480x272";
  std::string suite = "vimage";
  int seconds = 240;
};

// Runs VelomarApp headless (or, given an X display, in a window there on the real clock) on a fresh
// copy of `image` named after the run: `script(root)` gives the script's text for the copy's root
// (so that shots and readings can name files in it), `prepare` (optional) edits the copy before the
// start and `keep` (optional) copies out what the test reads before the copy goes.
inline ImageRun RunOnImageCopy(const std::filesystem::path& image, const std::string& run,
                               const std::function<std::string(const std::filesystem::path&)>& script,
                               const ImageRunOptions& options = {},
                               const std::function<void(const std::filesystem::path&)>& keep = {},
                               const std::function<void(const std::filesystem::path&)>& prepare = {},
                               const std::string& display = {}) {
  namespace fs = std::filesystem;
  const fs::path root = image.string() + "-" + run;
  fs::remove_all(root);
  fs::copy(image, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  if (prepare) prepare(root);
  std::ofstream(root / "run.script") << script(root);
  ImageRun result;
  std::vector<std::string> arguments{(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                                     "--screen", options.screen, "--script", (root / "run.script").string()};
  std::vector<std::string> environment{"SDL_AUDIODRIVER=dummy", DeviceNamespace(options.suite, run)};
  if (display.empty()) {
    arguments.push_back("--headless");
    environment.push_back("SDL_VIDEODRIVER=dummy");
  } else {
    environment.insert(environment.end(), {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"});
  }
  result.code = RunProgram(arguments, environment, options.seconds, root / "errors.txt");
  result.errors = FileText(root / "errors.txt");
  if (keep) keep(root);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return result;
}

// Copies a file of a run's copy beside the test program under `kept`; the kept path, or empty when
// the run left no such file.
inline std::filesystem::path KeepBesideTestProgram(const std::filesystem::path& file, const std::string& kept) {
  if (!std::filesystem::exists(file)) return {};
  const std::filesystem::path to = BesideTestProgram(kept);
  std::error_code failed;
  std::filesystem::copy_file(file, to, std::filesystem::copy_options::overwrite_existing, failed);
  return failed ? std::filesystem::path() : to;
}

// A run's error output holds no sanitizer report.
inline void ExpectNoSanitizerReports(const std::string& errors) {
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
}
