/*
 * Walks a program folder depth first and turns what it finds into an install package in memory.
 * PackProgramFolder fills the manifest, finds the folder through the device root and starts one
 * Packer, whose PackFolder and PackEntry call each other down the tree. They append files and
 * links to the caller's package and keep one running size for the whole walk. The first problem
 * ends the walk with a message, and entries gathered until then stay in the package.
 */
#include "tools/cabpack/ImagePacker.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Paths.h"
#include "platform/Utf8.h"

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

class Packer {
 public:
  Packer(const PackOptions& options, ce::InstallPackage& package, std::string* error)
      : options_(options), package_(package), error_(error) {}

  // The entries of `folder` (host) in name order, under `prefix` ("" or "Skin480x272\").
  bool PackFolder(const fs::path& folder, const std::string& prefix, int depth) {
    // The program folder has depth 0, so 32 levels below it are accepted. Links to folders are
    // followed only with `whole`, where a loop would otherwise recurse without end.
    if (depth > kMaxDepth) return Fail(error_, folder.string() + ": folders nested too deeply (a link loop?)");
    std::vector<fs::directory_entry> entries;
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed)) entries.push_back(entry);
    if (failed) return Fail(error_, folder.string() + ": " + failed.message());
    // The directory iterator promises no order; sorting gives the same tree the same package order
    // each time.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const fs::directory_entry& entry : entries) {
      const std::string name = prefix + entry.path().filename().string();
      std::string why;
      // The full relative name is checked, for folders too, so a refused folder name stops the
      // walk before its contents are read.
      if (!ce::CheckMemberName(name, &why)) return Fail(error_, why);
      if (!PackEntry(entry.path(), name, depth)) return false;
    }
    return true;
  }

 private:
  static constexpr int kMaxDepth = 32;

  bool PackEntry(const fs::path& path, const std::string& name, int depth) {
    std::error_code failed;
    const fs::file_status own = fs::symlink_status(path, failed);
    if (fs::is_symlink(own) && !options_.whole) {
      const fs::path target = fs::canonical(path, failed);
      if (failed || !fs::is_regular_file(target)) {
        return Fail(error_, path.string() + ": a link that leads to no file (pack with --whole for its contents)");
      }
      if (name.find(',') != std::string::npos) return Fail(error_, name + ": a link's name may not hold a comma");
      std::string why;
      if (!ce::CheckLinkTarget(target.string(), &why)) return Fail(error_, path.string() + ": " + why);
      package_.manifest.links.push_back(ce::PackageLink{name, target.string()});
      return true;
    }
    // Unlike symlink_status this follows links, so under `whole` a link takes its target's type
    // and mode.
    const fs::file_status status = fs::status(path, failed);
    if (failed) return Fail(error_, path.string() + ": " + failed.message());
    if (fs::is_directory(status)) return PackFolder(path, name + "\\", depth + 1);
    if (!fs::is_regular_file(status)) return Fail(error_, path.string() + ": neither a file nor a folder");
    const std::uintmax_t size = fs::file_size(path, failed);
    if (failed || size > ce::kMaxMemberBytes) return Fail(error_, path.string() + ": too large for a package member");
    total_ += size;
    // The file about to be added is counted already, so the files always stay at least one below
    // kMaxMembers.
    if (total_ > ce::kMaxUnpackedBytes || package_.files.size() + 1 >= ce::kMaxMembers) {
      return Fail(error_, "the program folder is too large for one package");
    }
    std::ifstream in(path, std::ios::binary);
    ce::PackageFile file;
    file.name = name;
    file.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as no bytes, which differs from its nonzero size.
    if (file.data.size() != size) return Fail(error_, path.string() + ": cannot be read");
    // One execute bit of owner, group or others is enough: 0755 gives true, 0644 false.
    file.executable = (static_cast<unsigned>(status.permissions()) & 0111) != 0;
    package_.files.push_back(std::move(file));
    return true;
  }

  const PackOptions& options_;
  ce::InstallPackage& package_;
  std::string* error_;
  std::uintmax_t total_ = 0;
};

}  // namespace

bool PackProgramFolder(const PackOptions& options, ce::InstallPackage& package, std::string* error) {
  package = ce::InstallPackage{};
  package.manifest.destination = options.destination.empty() ? options.folder : options.destination;
  package.manifest.version = options.version;
  std::string why;
  if (!ce::CheckDestination(package.manifest.destination, &why)) return Fail(error, why);
  // MapDevicePath is not told the image, so the root must be set before it is called.
  ce::SetDeviceRoot(options.image);
  const fs::path folder = ce::MapDevicePath(ce::FromUtf8(options.folder));
  if (!fs::is_directory(folder)) return Fail(error, "no program folder " + options.folder + " in " + options.image);
  Packer packer(options, package, error);
  return packer.PackFolder(folder, "", 0);
}
