/*
 * Sorts the process arguments in one pass into platform options and the viewer's own words, and
 * puts a command line together from a path and an argument.
 */
#include "programs/intro/ViewerArguments.h"

namespace {

bool IsDeviceOption(const std::string& arg) { return arg.rfind("--", 0) == 0; }

// The device options given as "--name value" rather than "--name=value".
bool TakesValue(const std::string& arg) {
  if (arg.find('=') != std::string::npos) return false;
  return arg == "--root" || arg == "--screen" || arg == "--script" || arg == "--scripts" || arg == "--scale";
}

}  // namespace

void SplitViewerArguments(int argc, char** argv, std::vector<char*>& device, std::string& own) {
  // The pointers stored here are argv's own, so device is usable only as long as argv is.
  device.clear();
  own.clear();
  if (argc > 0) device.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (IsDeviceOption(arg)) {
      device.push_back(argv[i]);
      // The next word is taken as the value even if it starts with "--".
      if (TakesValue(arg) && i + 1 < argc) device.push_back(argv[++i]);
      continue;
    }
    if (!own.empty()) own += ' ';
    own += arg;
  }
}

std::string ViewerCommandLine(const std::string& programPath, const std::string& argument) {
  std::string line = "\"" + programPath + "\"";
  if (!argument.empty()) line += " " + argument;
  return line;
}
