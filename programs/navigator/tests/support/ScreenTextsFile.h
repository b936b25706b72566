// The texts of a run's stops as the script command "screentexts" appends them to its file: a
// "[name]" line, the stop's "ELEMENT=..." lines and "--".
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

// The lines of each stop by its name.
inline std::map<std::string, std::vector<std::string>> ReadScreenTexts(const std::filesystem::path& file) {
  std::map<std::string, std::vector<std::string>> blocks;
  std::string current;
  for (const std::string& line : FileLines(file)) {
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
    } else if (line != "--") {
      blocks[current].push_back(line);
    }
  }
  return blocks;
}
