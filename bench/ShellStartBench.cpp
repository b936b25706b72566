// The start-screen shell's start: the time from the start of the StartShell process to its main
// screen, headless on a device with the navigator's program folder layout, a language folder and a
// shell skin of one main screen; the time is taken when the script's screenshot appears.
// Goal: under 0.5 s at 480x272.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/StartToScreenshot.h"

namespace {

namespace fs = std::filesystem;

class ShellDevice {
 public:
  ShellDevice() : root_(fs::temp_directory_path() / ("velomar-shell-bench-" + std::to_string(getpid()))) {
    const fs::path program = root_ / "Storage" / "Velomar";
    fs::create_directories(program / "res" / "gb");
    fs::create_directories(root_ / "Storage" / "Settings" / "Navigation");
    fs::create_symlink(VELOMAR_START_SHELL, program / "StartShell.exe");
    std::ofstream(program / "Settings.skn")
        << "System\n{\n  framename : \"Start\";\n}\nForms\n{\n  MainScreen\n  {\n"
           "    Navigation { class : skinbutton; coordinates : 10,10,200,60; action : \"MainFU.StartNavi\"; }\n"
           "    Settings { class : skinbutton; coordinates : 10,80,200,60; action : \"MainFU.Config\"; }\n  }\n}\n";
  }
  ~ShellDevice() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

void BM_ShellStartToMainScreen(benchmark::State& state) {
  static ShellDevice device;
  const fs::path shot = device.Root() / "main.png";
  const fs::path script = device.Root() / "start.script";
  std::ofstream(script) << "idle\nshot " << shot.string() << "\nquit\n";
  const std::string root = device.Root().string();
  const std::string scriptPath = script.string();
  const std::string program = (device.Root() / "Storage" / "Velomar" / "StartShell.exe").string();
  const char* argv[] = {program.c_str(), "--headless", "--root", root.c_str(), "--screen", "480x272",
                        "--script", scriptPath.c_str(), nullptr};
  // A device of its own: a shell running on this machine must not take the start for a second copy.
  setenv("VELOMAR_IPC_NAMESPACE", ("velomar-shell-bench-" + std::to_string(getpid())).c_str(), 1);
  for (auto _ : state) {
    const double seconds = SecondsToScreenshot(argv, shot);
    if (seconds == -1) {
      state.SkipWithError("StartShell did not start");
      return;
    }
    if (seconds < 0) {
      state.SkipWithError("no screenshot of the main screen");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

BENCHMARK(BM_ShellStartToMainScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
