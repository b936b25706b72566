// Bytes as a peer sends them or a file system hands them out: in pieces of a few sizes, so that a
// reader's refills and line buffers are crossed at many places.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/tests/support/ScriptedReader.h"

inline ScriptedReader PiecewiseReader(const std::uint8_t* data, std::size_t size) {
  ScriptedReader reader;
  const std::size_t pieces[] = {1, 7, 64, 1000};
  std::size_t at = 0;
  for (std::size_t i = 0; at < size; ++i) {
    const std::size_t n = std::min(pieces[(i + size) % 4], size - at);
    reader.AddBytes(std::string(reinterpret_cast<const char*>(data) + at, n));
    at += n;
  }
  return reader;
}
