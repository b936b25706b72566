// Which phrase-table paths name a recording. A row without one holds the bare folder ("Audio\")
// or nothing; handing that to the sound manager asks it for a file with an empty name, so the
// prompters pass such rows over.
#pragma once

#include <cstring>

inline bool NamesARecording(const char* path) {
  if (path == nullptr) return false;
  const std::size_t length = std::strlen(path);
  return length > 0 && path[length - 1] != '\\' && path[length - 1] != '/';
}
