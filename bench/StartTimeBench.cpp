// The navigator's start: the time from the start of the VelomarApp process to the first main menu
// on the screen. The program runs headless on the default device image (the default skin made by
// the skin generator, the Neubrandenburg map compiled by mapc, a storage card) with a script that
// waits until the start is done and takes a screenshot; the time is taken when the screenshot's
// file appears. Goal: under 1 s at 480x272.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/support/StartToScreenshot.h"

#include "programs/navigator/tests/support/SetUpDevice.h"


namespace {

namespace fs = std::filesystem;

// Runs a program to its end with its output thrown away; its exit code, -1 when it did not run.
int RunQuietly(const char* const* argv) {
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &quiet, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The default device image in a temporary folder, made once: what ./run.sh --set-up prepares.
class DeviceImage {
 public:
  DeviceImage() : root_(fs::temp_directory_path() / ("velomar-start-bench-" + std::to_string(getpid()))) {
    const fs::path program = root_ / "Storage" / "Velomar";
    fs::create_directories(program / "MapRegions");
    fs::create_directories(root_ / "SD");
    std::ofstream(root_ / ".storagecards") << "SD\n";
    fs::create_symlink(VELOMAR_APP_PROGRAM, program / "VelomarApp.exe");
    const std::string source = std::string(VELOMAR_SOURCE_DIR) + "/data/skin";
    const std::string out = program.string();
    const char* skin[] = {SKINGEN_PATH, "--source", source.c_str(), "--out", out.c_str(), nullptr};
    const std::string map = (program / "MapRegions" / "neubrandenburg.psf").string();
    const std::string extract = std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2";
    const char* mapc[] = {MAPC_PATH, extract.c_str(), "-o", map.c_str(), nullptr};
    // Set up (agreement accepted, position hardware chosen): no start-up screen comes first.
    ready_ = RunQuietly(skin) == 0 && RunQuietly(mapc) == 0 && PrepareSetUpDevice(root_);
  }
  ~DeviceImage() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  bool Ready() const { return ready_; }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
  bool ready_ = false;
};

void BM_StartToMainMenu(benchmark::State& state) {
  static DeviceImage image;
  if (!image.Ready()) {
    state.SkipWithError("the default device image could not be made");
    return;
  }
  const fs::path shot = image.Root() / "mainmenu.png";
  const fs::path script = image.Root() / "start.script";
  // The start runs from a 1 ms timer on the first pass of the loop, and the components' start waits
  // for the BTU serial port to settle: the script's clock moves through both, then until idle.
  std::ofstream(script) << "wait 1\nwait 2000\nidle\nshot " << shot.string() << "\nquit\n";
  const std::string root = image.Root().string();
  const std::string scriptPath = script.string();
  const std::string program = (image.Root() / "Storage" / "Velomar" / "VelomarApp.exe").string();
  const char* argv[] = {program.c_str(), "--headless", "--root", root.c_str(), "--screen", "480x272",
                        "--script", scriptPath.c_str(), nullptr};
  // A device of its own: a navigator running on this machine must not take the start for a second
  // instance of itself.
  setenv("VELOMAR_IPC_NAMESPACE", ("velomar-start-bench-" + std::to_string(getpid())).c_str(), 1);
  for (auto _ : state) {
    const double seconds = SecondsToScreenshot(argv, shot);
    if (seconds == -1) {
      state.SkipWithError("VelomarApp did not start");
      return;
    }
    if (seconds < 0) {
      state.SkipWithError("no screenshot of the main menu");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

BENCHMARK(BM_StartToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
