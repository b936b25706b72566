// Prepares a device image as set up, so that the navigator starts without its start-up screens:
// the agreement accepted, the getting-started question answered and a position equipment chosen
// and configured (values the image's settings already hold are kept). ./run.sh --set-up runs it.
//   setupdevice DEVICE_DIR
#include <cstdio>
#include <filesystem>

#include "programs/navigator/tests/support/SetUpDevice.h"

int main(int argc, char** argv) {
  if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
    std::fprintf(stderr, "usage: setupdevice DEVICE_DIR\n");
    return 2;
  }
  if (!PrepareSetUpDevice(std::filesystem::absolute(argv[1]))) {
    std::fprintf(stderr, "setupdevice: cannot write the settings of %s\n", argv[1]);
    return 1;
  }
  return 0;
}
