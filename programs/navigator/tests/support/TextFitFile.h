// The reading of a script's "textfit" file: "[stop]" opens a stop, "--" separates, every other line
// is one text that does not fit.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

// The lines of each stop of a "textfit" file, by stop; a stop that was never checked is missing.
inline std::map<std::string, std::vector<std::string>> TextFitByStop(const std::filesystem::path& file) {
  std::map<std::string, std::vector<std::string>> stops;
  std::string current;
  for (const std::string& line : FileLines(file)) {
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      stops[current];
    } else if (line != "--") {
      stops[current].push_back(line);
    }
  }
  return stops;
}
