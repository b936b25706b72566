// The device's cabinet installer, "\Windows\wceload.exe":
//   wceload [--root DIR] /noaskdest "<package device path>"
// Installs the package into the device folder its "install.ini" names. Exit code 0 when it is
// installed, 1 when the package is refused or cannot be installed (nothing is changed then), 2 for
// a command line it does not take. The device root comes from the program that started it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "platform/cabinstaller/InstallPackage.h"
#include "platform/cabinstaller/PackageInstaller.h"

#ifndef VELOMAR_BUILD_DIR
#define VELOMAR_BUILD_DIR ""
#endif

namespace {

int Usage(const std::string& problem) {
  std::fprintf(stderr, "wceload: %s\nusage: wceload [--root DIR] /noaskdest \"<package>\"\n", problem.c_str());
  return 2;
}

// The package's bytes, opened for reading only; false with a message.
bool ReadPackage(const std::string& hostPath, std::vector<std::uint8_t>& bytes, std::string* error) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *error = "not a file";
    return false;
  }
  if (static_cast<std::uint64_t>(info.st_size) > ce::kMaxPackageBytes) {
    ::close(fd);
    *error = "the package is over " + std::to_string(ce::kMaxPackageBytes) + " bytes";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  bool noAskDest = false;
  std::string package;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      root = argv[++i];
    } else if (arg.rfind("--root=", 0) == 0) {
      root = arg.substr(7);
    } else if (strcasecmp(arg.c_str(), "/noaskdest") == 0) {
      noAskDest = true;
    } else if (arg.empty() || arg[0] == '/' || arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (!package.empty()) {
      return Usage("a second package " + arg);
    } else {
      package = arg;
    }
  }
  // Asking the user for a destination is not offered: the package names its own.
  if (!noAskDest) return Usage("only /noaskdest installs are offered");
  if (package.empty()) return Usage("no package");
  ce::UseDeviceRoot(root);

  const std::string hostPath = ce::MapDevicePath(ce::FromUtf8(package));
  std::vector<std::uint8_t> bytes;
  std::string error;
  ce::InstallPackage read;
  ce::InstallResult result;
  if (!ReadPackage(hostPath, bytes, &error) || !ce::ReadInstallPackage(bytes.data(), bytes.size(), read, &error) ||
      !ce::InstallPackageOnDevice(read, {VELOMAR_BUILD_DIR}, &result, &error)) {
    std::fprintf(stderr, "wceload: %s: %s; nothing was installed\n", package.c_str(), error.c_str());
    return 1;
  }
  std::printf("wceload: %s: version %s installed into %s (%zu files, %zu links)\n", package.c_str(),
              read.manifest.version.c_str(), read.manifest.destination.c_str(), result.files, result.links);
  return 0;
}
