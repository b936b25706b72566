// The cabinet installer's package reader over any file: the head, the member list, the unpacked
// data and "install.ini". What it accepts must hold only names and a destination that the
// installer may use.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzTargets.h"
#include "platform/cabinstaller/InstallPackage.h"

int FuzzInstallPackage(const std::uint8_t* data, std::size_t size) {
  ce::InstallPackage package;
  std::string error;
  if (!ce::ReadInstallPackage(data, size, package, &error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (!ce::CheckDestination(package.manifest.destination, nullptr)) std::abort();
  for (const ce::PackageFile& file : package.files) {
    if (!ce::CheckMemberName(file.name, nullptr) || file.data.size() > ce::kMaxMemberBytes) std::abort();
  }
  for (const ce::PackageLink& link : package.manifest.links) {
    if (!ce::CheckMemberName(link.member, nullptr) || !ce::CheckLinkTarget(link.target, nullptr)) std::abort();
  }
  return 0;
}
