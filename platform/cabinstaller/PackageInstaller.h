// Installs a read package (InstallPackage.h) onto the device. The checks that need the device
// come first: the destination must lie inside the device root once links are resolved and be a
// folder if it exists; each link's target must be an existing file inside one of the allowed host
// folders (the build's output, the device root). Only then is anything written: the files and
// links go into a temporary folder beside the destination, the files of the previous installation
// that the package does not hold are taken over (hard links, copies where that fails), and the
// result is swapped into place in one rename. A failure at any step leaves the previous
// installation as it was.
#pragma once

#include <string>
#include <vector>

#include "platform/cabinstaller/InstallPackage.h"

namespace ce {

struct InstallResult {
  std::string hostFolder;  // where the destination lies on the host
  std::size_t files = 0;
  std::size_t links = 0;
};

// `linkFolders`: host folders that link targets may lie in, besides the device root.
bool InstallPackageOnDevice(const InstallPackage& package, const std::vector<std::string>& linkFolders,
                            InstallResult* result, std::string* error);

}  // namespace ce
