// The NMEA harness over a long, repeatable stream of mutated receiver logs: bytes flipped, hostile
// numbers and separators inserted, lines cut and repeated, and for half of the inputs the
// checksums made right again, so that the damage reaches the parser instead of being refused at
// the checksum. In the sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer) any fault
// shows as a report; the harness itself aborts on a record with a non-finite or impossible value.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "tools/SharedDataFile.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every "$...*hh" line gets the checksum of its text.
std::string FixChecksums(const std::string& text) {
  std::string out = text;
  std::size_t start = out.find('$');
  while (start != std::string::npos) {
    const std::size_t star = out.find('*', start);
    const std::size_t end = out.find('\n', start);
    if (star != std::string::npos && (end == std::string::npos || star < end) && star + 2 < out.size()) {
      unsigned sum = 0;
      for (std::size_t i = start + 1; i < star; ++i) sum ^= static_cast<unsigned char>(out[i]);
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", sum);
      out[star + 1] = hex[0];
      out[star + 2] = hex[1];
    }
    start = out.find('$', start + 1);
  }
  return out;
}

TEST(NmeaDeviceMutationTest, MutatedLogsNeverFaultTheParser) {
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(VELOMAR_SOURCE_DIR "/fuzz/corpus/nmea_device")) {
    seeds.push_back(ReadFile(entry.path().string()));
  }
  for (const char* log : {"nmea/drives/malformed-2008.nmea", "nmea/gpsd/mtk-3301.log", "nmea/gpsd/holux-gm-210.log"}) {
    const std::string path = FindSharedDataFile(VELOMAR_SOURCE_DIR, log);
    if (!path.empty()) seeds.push_back(ReadFile(path).substr(0, 6000));
  }
  ASSERT_GE(seeds.size(), 2u);
  const std::vector<std::string> tokens = {"nan", "inf", "-inf", "1e999", "0x1p9", "99999999999999999999", ",",
                                           ",,,,", "*", "\r\n", "\n", "$GPRMC,", "$GPGGA,", "-", ".", "A", "N", "W"};
  std::mt19937 random(20261212);
  for (int round = 0; round < 400000; ++round) {
    const std::string& seed = seeds[random() % seeds.size()];
    const std::size_t from = random() % seed.size();
    std::string input = seed.substr(from, 64 + random() % 1500);
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !input.empty(); ++e) {
      const std::size_t at = random() % input.size();
      switch (random() % 4) {
        case 0:
          input[at] = static_cast<char>(random());
          break;
        case 1:
          input.insert(at, tokens[random() % tokens.size()]);
          break;
        case 2:
          input.erase(at, random() % 40);
          break;
        default:
          input.insert(at, input.substr(at, random() % 120));
          break;
      }
    }
    if (round % 2 == 0) input = FixChecksums(input);
    FuzzNmeaDevice(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
}

}  // namespace
