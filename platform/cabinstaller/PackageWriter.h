// Writes an install package: the files and "install.ini" (from the manifest) into one cabinet
// file, compressed. Names are written as given, so that tests can make the packages that the
// reader must refuse; the packer (tools/cabpack) checks them before.
#pragma once

#include <string>
#include <vector>

#include "platform/cabinstaller/InstallPackage.h"

namespace ce {

// A member written as is (the manifest is not added for it): for packages made by hand.
struct RawMember {
  std::string name;
  std::vector<std::uint8_t> data;
  bool executable = false;
};

// The package's files with "install.ini" first.
std::vector<RawMember> PackageMembers(const InstallPackage& package);
// The cabinet of `members` at the host path `file`; false with a message.
bool WriteCabinet(const std::vector<RawMember>& members, const std::string& file, std::string* error);
bool WriteInstallPackage(const InstallPackage& package, const std::string& file, std::string* error);

}  // namespace ce
