// Writes the sound files of the device image.
//   wavgen --chime FILE      the start chime (22050 Hz, 16-bit mono)
#include <cstdio>
#include <string>

#include "tools/wavgen/WavWriter.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--chime") {
    std::fprintf(stderr, "usage: wavgen --chime FILE\n");
    return 2;
  }
  constexpr std::uint32_t kRate = 22050;
  if (!WriteWavFile(argv[2], EncodeWav16(kRate, StartChime(kRate)))) {
    std::fprintf(stderr, "wavgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
