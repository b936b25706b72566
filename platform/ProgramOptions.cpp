#include "platform/ProgramOptions.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/Device.h"
#include "platform/DevicePrograms.h"
#include "platform/HeapTrim.h"
#include "platform/Paths.h"
#include "platform/TerminationSignal.h"
#include "platform/Threads.h"
#include "platform/Windows.h"

namespace ce {

namespace {

constexpr const char* kScreenVariable = "VELOMAR_SCREEN";
constexpr const char* kHeadlessVariable = "VELOMAR_HEADLESS";
constexpr const char* kScaleVariable = "VELOMAR_SCALE";
constexpr const char* kScriptVariable = "VELOMAR_SCRIPT";
constexpr const char* kScriptsVariable = "VELOMAR_SCRIPTS";
constexpr const char* kStartedByVariable = "VELOMAR_STARTED_BY";

// The program's name from its path: "/x/VelomarApp.exe" and "VelomarApp" give "VelomarApp".
std::string ProgramName(const char* path) {
  if (!path) return {};
  std::string name = path;
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

// Counts one more start of the program on the device root and returns it (1 for the first). The
// count lives in a host file of the root, locked while it is read and written, because the
// programs of a device start one another.
int CountStart(const std::string& program) {
  const std::string path = GetDeviceRoot() + "/.starts-" + program;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  ::flock(fd, LOCK_EX);
  char text[16] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  int starts = got > 0 ? std::atoi(text) : 0;
  if (starts < 0) starts = 0;
  ++starts;
  const std::string written = std::to_string(starts);
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, written.data(), written.size(), 0) < 0) starts = 1;
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return starts;
}

std::string& AppliedScript() {
  static std::string script;
  return script;
}
constexpr int kMaxScreenSide = 4096;

bool ParseSize(const std::string& text, int& width, int& height) {
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (!end || (*end != 'x' && *end != 'X')) return false;
  const long h = std::strtol(end + 1, &end, 10);
  if (!end || *end != 0 || w <= 0 || h <= 0 || w > kMaxScreenSide || h > kMaxScreenSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The host file of this process's program; empty when it cannot be read.
std::string OwnExecutable() {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : file.string();
}

// A headless program without a script has no window, no script and no user: nothing can use it or
// end it. Started by another program of the device (the shell's navigator, the navigator's slide
// viewer), it goes with that program, as a termination signal ends it, and says so; started from
// outside, or by its own program as its replacement (a restart), it runs until it is ended.
void EndWithStarter(const std::string& program) {
  // "PID:EXECUTABLE" of the starter (platform/Process.cpp).
  const char* startedBy = std::getenv(kStartedByVariable);
  char* rest = nullptr;
  const long starter = startedBy != nullptr ? std::strtol(startedBy, &rest, 10) : 0;
  if (starter <= 0 || rest == nullptr || *rest != ':') return;
  const std::string own = OwnExecutable();
  if (!own.empty() && own == rest + 1) return;
  std::fprintf(stderr, "%s: headless without a script, nothing can use it: it ends when the program that started it "
               "(process %ld) ends\n", program.empty() ? "program" : program.c_str(), starter);
  ::prctl(PR_SET_PDEATHSIG, StarterEndedSignal());
  // The starter may have ended before the request was made.
  if (::getppid() != static_cast<pid_t>(starter)) ::raise(StarterEndedSignal());
}

}  // namespace

bool ParseProgramOptions(int argc, char** argv, ProgramOptions& options, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (const char* screen = std::getenv(kScreenVariable)) ParseSize(screen, options.screenWidth, options.screenHeight);
  if (const char* headless = std::getenv(kHeadlessVariable)) options.headless = std::strcmp(headless, "1") == 0;
  if (const char* scale = std::getenv(kScaleVariable)) {
    const long inherited = std::strtol(scale, nullptr, 10);
    if (inherited >= 1 && inherited <= 8) options.scale = static_cast<int>(inherited);
  }
  if (const char* script = std::getenv(kScriptVariable)) options.script = script;
  if (const char* scripts = std::getenv(kScriptsVariable)) options.scripts = scripts;
  if (argc > 0) options.program = ProgramName(argv[0]);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    const bool takesValue = arg.rfind("--root", 0) == 0 || arg.rfind("--screen", 0) == 0 ||
                            arg.rfind("--script", 0) == 0 || arg.rfind("--scale", 0) == 0;
    if (takesValue) {
      const std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return fail(arg + " needs a value");
      }
    }
    if (arg == "--root") {
      if (value.empty()) return fail("--root needs a folder");
      options.root = value;
    } else if (arg == "--screen") {
      if (!ParseSize(value, options.screenWidth, options.screenHeight)) return fail("--screen wants WxH, not " + value);
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--script") {
      if (value.empty()) return fail("--script needs a file");
      options.script = value;
    } else if (arg == "--scripts") {
      if (value.empty()) return fail("--scripts needs a folder");
      options.scripts = value;
    } else if (arg == "--scale") {
      char* end = nullptr;
      const long scale = std::strtol(value.c_str(), &end, 10);
      if (!end || *end != 0 || scale < 1 || scale > 8) return fail("--scale wants 1 to 8, not " + value);
      options.scale = static_cast<int>(scale);
    } else {
      return fail("unknown option " + arg);
    }
  }
  return true;
}

std::string ScriptOfStart(const std::string& folder, const std::string& program, int start) {
  std::error_code error;
  for (const std::string& name : {program + "." + std::to_string(start) + ".script", program + ".script"}) {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    if (std::filesystem::is_regular_file(path, error)) return path.string();
  }
  return {};
}

void ApplyProgramOptions(ProgramOptions& options) {
  // Every program of the device starts here, and each may run for hours.
  // A termination signal (the device's power-off) ends the program as its own quit does, from
  // before it makes its first named object on.
  MSG queue;
  PeekMessage(&queue, nullptr, 0, 0, PM_NOREMOVE);  // the calling thread's queue, for the quit
  const DWORD ui = GetCurrentThreadId();
  OnTerminationSignal([ui] { PostThreadMessage(ui, WM_QUIT, 0, 0); });
  FixHeapTrimThreshold();
  UseDeviceRoot(options.root);
  if (options.screenWidth > 0 && options.screenHeight > 0) {
    const std::string size = std::to_string(options.screenWidth) + "x" + std::to_string(options.screenHeight);
    ::setenv(kScreenVariable, size.c_str(), 1);
  }
  if (options.headless) ::setenv(kHeadlessVariable, "1", 1);
  // The window of every program the device starts is as large as the first one's.
  if (options.scale > 1) ::setenv(kScaleVariable, std::to_string(options.scale).c_str(), 1);
  ::unsetenv(kScriptVariable);  // handed on to one restart only
  AppliedScript() = options.script;
  if (!options.scripts.empty()) {
    ::setenv(kScriptsVariable, options.scripts.c_str(), 1);
    // A start scripted from the folder is counted even without a script of its own, so that the
    // numbers follow the starts; its restart takes the next one from the folder, not this one.
    if (options.script.empty() && !options.program.empty()) {
      options.script = ScriptOfStart(options.scripts, options.program, CountStart(options.program));
    }
  }
  ResetDeviceConfig();  // read the device file again with the screen size given
  JoinDevicePrograms();
  if (options.headless && options.script.empty()) EndWithStarter(options.program);
}

void HandOnScript() {
  if (!AppliedScript().empty()) ::setenv(kScriptVariable, AppliedScript().c_str(), 1);
}

}  // namespace ce
