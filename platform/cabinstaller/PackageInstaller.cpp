#include "platform/cabinstaller/PackageInstaller.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Paths.h"
#include "platform/Utf8.h"

namespace ce {

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Whether `path` is `folder` or lies below it (both canonical).
bool Within(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// The canonical form of the deepest part of `path` that exists.
fs::path CanonicalExistingPart(fs::path path) {
  std::error_code failed;
  while (!path.empty()) {
    const fs::path canonical = fs::canonical(path, failed);
    if (!failed) return canonical;
    if (!path.has_relative_path()) break;
    path = path.parent_path();
  }
  return {};
}

// The name of an entry of `folder` equal to `name` regardless of case; empty when none.
std::string FindNoCase(const fs::path& folder, const std::string& name) {
  std::error_code failed;
  if (fs::symlink_status(folder / name, failed).type() != fs::file_type::not_found && !failed) return name;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed)) {
    const std::string candidate = entry.path().filename().string();
    if (NamesEqualNoCase(FromUtf8(candidate), FromUtf8(name))) return candidate;
  }
  return {};
}

// The host path of a member below `folder`: folders that exist are found regardless of case.
fs::path MemberPath(const fs::path& folder, const std::string& member, bool createFolders) {
  const std::vector<std::string> parts = PathComponents(member);
  fs::path at = folder;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string found = FindNoCase(at, parts[i]);
    at /= found.empty() ? parts[i] : found;
    std::error_code ignored;  // a folder that cannot be made fails the write into it
    if (createFolders && i + 1 < parts.size() && found.empty()) fs::create_directory(at, ignored);
  }
  return at;
}

bool WriteFile(const fs::path& path, const PackageFile& file, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, file.executable ? 0755 : 0644);
  if (fd < 0) return Fail(error, path.string() + ": " + std::strerror(errno));
  std::size_t written = 0;
  while (written < file.data.size()) {
    const ssize_t n = ::write(fd, file.data.data() + written, file.data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = errno;
      ::close(fd);
      return Fail(error, path.string() + ": " + std::strerror(code));
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) return Fail(error, path.string() + ": " + std::strerror(errno));
  return true;
}

// Takes the entries of the previous installation that the new one does not hold: files as hard
// links (copies where the file system refuses), links as links, folders merged.
bool TakeOver(const fs::path& previous, const fs::path& next, std::string* error) {
  std::error_code failed;
  for (const fs::directory_entry& entry : fs::directory_iterator(previous, failed)) {
    const std::string name = entry.path().filename().string();
    const std::string existing = FindNoCase(next, name);
    const fs::file_status status = entry.symlink_status();
    if (!existing.empty()) {
      // The package holds this name: its entry wins, but a folder of both is merged.
      if (fs::is_directory(status) && fs::is_directory(fs::symlink_status(next / existing)) &&
          !TakeOver(entry.path(), next / existing, error)) {
        return false;
      }
      continue;
    }
    const fs::path target = next / name;
    std::error_code step;
    if (fs::is_symlink(status)) {
      fs::copy_symlink(entry.path(), target, step);
    } else if (fs::is_directory(status)) {
      if (fs::create_directory(target, step) && !step) {
        fs::permissions(target, fs::status(entry.path()).permissions(), step);
        if (!TakeOver(entry.path(), target, error)) return false;
      }
    } else if (::link(entry.path().c_str(), target.c_str()) != 0) {
      fs::copy_file(entry.path(), target, step);
    }
    if (step) return Fail(error, "cannot keep " + entry.path().string() + ": " + step.message());
  }
  if (failed) return Fail(error, "cannot read " + previous.string() + ": " + failed.message());
  return true;
}

// Puts `next` in the place of `destination` in one step; the previous installation, if any, ends
// up at `next`'s name.
bool SwapIntoPlace(const fs::path& next, const fs::path& destination, bool exists, std::string* error) {
  if (!exists) {
    if (::rename(next.c_str(), destination.c_str()) != 0) return Fail(error, destination.string() + ": " + std::strerror(errno));
    return true;
  }
  if (::renameat2(AT_FDCWD, next.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return Fail(error, destination.string() + ": " + std::strerror(errno));
  // A file system without exchange: two renames, undone if the second fails.
  const fs::path aside = next.string() + ".previous";
  if (::rename(destination.c_str(), aside.c_str()) != 0) return Fail(error, destination.string() + ": " + std::strerror(errno));
  if (::rename(next.c_str(), destination.c_str()) != 0) {
    const int code = errno;
    ::rename(aside.c_str(), destination.c_str());
    return Fail(error, destination.string() + ": " + std::strerror(code));
  }
  return ::rename(aside.c_str(), next.c_str()) == 0 || Fail(error, "cannot clear " + aside.string());
}

}  // namespace

bool InstallPackageOnDevice(const InstallPackage& package, const std::vector<std::string>& linkFolders,
                            InstallResult* result, std::string* error) {
  std::error_code failed;
  const fs::path root = fs::canonical(GetDeviceRoot(), failed);
  if (failed) return Fail(error, "no device root at " + GetDeviceRoot());
  const std::string& destinationText = package.manifest.destination;
  std::string why;
  if (!CheckDestination(destinationText, &why)) return Fail(error, why);
  const fs::path destination = MapDevicePath(FromUtf8(destinationText));

  // Inside the device root once links are resolved, and a folder (not a link) if it exists.
  const fs::path reached = CanonicalExistingPart(destination);
  if (reached.empty() || !Within(reached, root)) {
    return Fail(error, "destination \"" + destinationText + "\" lies outside the device root");
  }
  const fs::file_status status = fs::symlink_status(destination, failed);
  const bool exists = status.type() != fs::file_type::not_found;
  if (exists && (fs::is_symlink(status) || !fs::is_directory(status))) {
    return Fail(error, "destination \"" + destinationText + "\" exists and is not a folder");
  }

  std::vector<fs::path> allowed{root};
  for (const std::string& folder : linkFolders) {
    const fs::path canonical = fs::canonical(folder, failed);
    if (!failed) allowed.push_back(canonical);
  }
  for (const PackageLink& link : package.manifest.links) {
    if (!CheckMemberName(link.member, &why) || !CheckLinkTarget(link.target, &why)) return Fail(error, "link " + why);
    const fs::path target = fs::canonical(link.target, failed);
    if (failed || !fs::is_regular_file(target)) {
      return Fail(error, "link \"" + link.member + "\": no file at " + link.target);
    }
    bool inside = false;
    for (const fs::path& folder : allowed) inside = inside || Within(target, folder);
    if (!inside) {
      return Fail(error, "link \"" + link.member + "\" points outside the build and the device: " + link.target);
    }
  }

  // Everything checked: now the new installation is made beside the destination.
  const fs::path parent = destination.parent_path();
  fs::create_directories(parent, failed);
  if (failed) return Fail(error, "cannot make " + parent.string() + ": " + failed.message());
  std::string pattern = (parent / ("." + destination.filename().string() + ".install-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return Fail(error, "cannot make a folder in " + parent.string());
  const fs::path next = pattern;
  ::chmod(next.c_str(), 0755);
  auto abandon = [&](const std::string& message) {
    std::error_code ignored;
    fs::remove_all(next, ignored);
    return Fail(error, message);
  };
  for (const PackageFile& file : package.files) {
    if (!WriteFile(MemberPath(next, file.name, true), file, &why)) return abandon(why);
  }
  for (const PackageLink& link : package.manifest.links) {
    const fs::path at = MemberPath(next, link.member, true);
    fs::create_symlink(link.target, at, failed);
    if (failed) return abandon("cannot make link " + at.string() + ": " + failed.message());
  }
  if (exists && !TakeOver(destination, next, &why)) return abandon(why);
  if (!SwapIntoPlace(next, destination, exists, &why)) return abandon(why);
  // `next` now holds the previous installation (or nothing).
  fs::remove_all(next, failed);
  if (result) {
    result->hostFolder = destination.string();
    result->files = package.files.size();
    result->links = package.manifest.links.size();
  }
  return true;
}

}  // namespace ce
