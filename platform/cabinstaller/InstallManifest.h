// "install.ini", the member of an install package that says where it goes:
//   destination=\Storage\Velomar      the device folder the package's files are installed into
//   version=2.3A                      the software's version
//   link=VelomarApp.exe,/abs/host/build/programs/navigator/VelomarApp
//                                     a link made in the destination (member name as the files'),
//                                     pointing at a host file (a program of the build)
// One "key=value" a line (CR LF or LF), UTF-8, blank lines allowed; unknown keys and repeated
// destination or version lines are refused, so that a typo never installs somewhere unexpected.
// The packer writes it, the installer reads it; the names and paths in it are checked here as far
// as they can be without the device.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ce {

constexpr char kManifestMember[] = "install.ini";
constexpr std::size_t kMaxManifestBytes = 64 * 1024;
constexpr std::size_t kMaxLinks = 1024;
// Member names and destinations stay well inside the device's 260-character paths.
constexpr std::size_t kMaxMemberNameChars = 200;
constexpr std::size_t kMaxDestinationChars = 200;
constexpr std::size_t kMaxLinkTargetBytes = 1024;

struct PackageLink {
  std::string member;  // relative to the destination, components separated by "\"
  std::string target;  // absolute host path
};

struct InstallManifest {
  std::string destination;  // absolute device path
  std::string version;
  std::vector<PackageLink> links;
};

bool ParseInstallManifest(std::string_view text, InstallManifest& manifest, std::string* error);
std::string FormatInstallManifest(const InstallManifest& manifest);

// A member's name: relative ("a\b.png"; "/" also separates), no empty, "." or ".." components,
// no drive, no control characters or characters that device names cannot hold.
bool CheckMemberName(std::string_view name, std::string* error);
// An absolute device path ("\Storage\Velomar") below the root, with the same rules for its
// components; none begins with a dot at the root, where the simulator keeps its own files.
bool CheckDestination(std::string_view destination, std::string* error);
// An absolute host path without "." or ".." components.
bool CheckLinkTarget(std::string_view target, std::string* error);

// The components of a member name or device path ("\" or "/" separated, empty ones dropped).
std::vector<std::string> PathComponents(std::string_view path);

}  // namespace ce
