// Files of the shared real-world data (OpenStreetMap extracts, recorded NMEA drives), which lie
// beside the checkout or beside a folder above it (a worktree of the checkout).
#pragma once

#include <filesystem>
#include <string>

// The path of `relative` below the shared data, searched from the source folder upwards; empty
// when it is not found.
inline std::string FindSharedDataFile(const std::string& sourceDir, const std::string& relative) {
  std::string dir = sourceDir;
  for (int up = 0; up < 3; ++up, dir += "/..") {
    const std::string candidate = dir + "/../shared/data/" + relative;
    if (std::filesystem::exists(candidate)) return candidate;
  }
  return std::string();
}
