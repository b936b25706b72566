// Reads an install package: a cabinet file ("tlnavdce_Wegoro_2.3A.cab") holding the program
// folder's files under their relative names and the member "install.ini" (InstallManifest.h).
// The whole package is read and checked in memory before the installer writes anything: the
// cabinet's head, every member's name and size against the named limits, the unpacked data
// against the sizes declared, and the manifest with its links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cabinstaller/InstallManifest.h"

namespace ce {

// The package name beside the setup launcher.
constexpr char kPackageFileName[] = "tlnavdce_Wegoro_2.3A.cab";

constexpr std::uint64_t kMaxPackageBytes = 512ull * 1024 * 1024;
constexpr std::size_t kMaxMembers = 8192;
constexpr std::uint32_t kMaxMemberBytes = 256u * 1024 * 1024;
constexpr std::uint64_t kMaxUnpackedBytes = 768ull * 1024 * 1024;

struct PackageFile {
  std::string name;  // relative, as in the cabinet
  std::vector<std::uint8_t> data;
  bool executable = false;
};

struct InstallPackage {
  InstallManifest manifest;
  std::vector<PackageFile> files;  // without "install.ini"
};

// False with a message in *error for a truncated or foreign file, a member name or size that is
// refused, a missing or malformed "install.ini", or links that clash with the files.
bool ReadInstallPackage(const std::uint8_t* data, std::size_t size, InstallPackage& package, std::string* error);

}  // namespace ce
