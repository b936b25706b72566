// The default device image exactly as ./run.sh prepares it: scripts/prepare-device-image.sh on this
// build, with every outside library the device carries and the simulated hardware behind them
// (the FM receiver's scenario among them); then set up, so that the navigator starts without its
// start-up screens.
#pragma once

#include <filesystem>
#include <string>

#include "support/ProgramRun.h"
#include "support/SetUpDevice.h"

// False when the preparation or the settings failed.
inline bool PrepareDefaultDevice(const std::filesystem::path& image) {
  return RunProgram({"/bin/bash", std::string(VELOMAR_SOURCE_DIR) + "/scripts/prepare-device-image.sh",
                     VELOMAR_BUILD_DIR, image.string()},
                    {}, 600, image.parent_path() / (image.filename().string() + "-prepare.txt")) == 0 &&
         PrepareSetUpDevice(image);
}
