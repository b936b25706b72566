#include "platform/ProgramOptions.h"

#include <cstdlib>
#include <cstring>

#include "platform/Device.h"
#include "platform/DevicePrograms.h"
#include "platform/Paths.h"

namespace ce {

namespace {

constexpr const char* kScreenVariable = "VELOMAR_SCREEN";
constexpr const char* kHeadlessVariable = "VELOMAR_HEADLESS";
constexpr const char* kScriptVariable = "VELOMAR_SCRIPT";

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

}  // namespace

bool ParseProgramOptions(int argc, char** argv, ProgramOptions& options, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (const char* screen = std::getenv(kScreenVariable)) ParseSize(screen, options.screenWidth, options.screenHeight);
  if (const char* headless = std::getenv(kHeadlessVariable)) options.headless = std::strcmp(headless, "1") == 0;
  if (const char* script = std::getenv(kScriptVariable)) options.script = script;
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

void ApplyProgramOptions(const ProgramOptions& options) {
  UseDeviceRoot(options.root);
  if (options.screenWidth > 0 && options.screenHeight > 0) {
    const std::string size = std::to_string(options.screenWidth) + "x" + std::to_string(options.screenHeight);
    ::setenv(kScreenVariable, size.c_str(), 1);
  }
  if (options.headless) ::setenv(kHeadlessVariable, "1", 1);
  ::unsetenv(kScriptVariable);  // handed on to one restart only
  AppliedScript() = options.script;
  ResetDeviceConfig();  // read the device file again with the screen size given
  JoinDevicePrograms();
}

void HandOnScript() {
  if (!AppliedScript().empty()) ::setenv(kScriptVariable, AppliedScript().c_str(), 1);
}

}  // namespace ce
