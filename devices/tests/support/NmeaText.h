// Test helper: NMEA sentences with their checksums.
#pragma once

#include <cstdio>
#include <string>

// "$" + body + "*HH\r\n", HH the exclusive-or of the body's characters.
inline std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}
