// cabpack: the program folder of a prepared device image as the install package.
//   cabpack --image DIR [--folder \Storage\Velomar] [--destination DEVICEPATH] [--version 2.3A]
//           [--whole] [-o FILE|FOLDER]
// Without -o, or with a folder, the package is "tlnavdce_Wegoro_2.3A.cab" there. The image's
// programs (links to the build's executables) are recorded as links; --whole packs their contents.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/cabinstaller/PackageWriter.h"
#include "tools/cabpack/ImagePacker.h"

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr,
               "cabpack: %s\nusage: cabpack --image DIR [--folder DEVICEPATH] [--destination DEVICEPATH] "
               "[--version TEXT] [--whole] [-o FILE|FOLDER]\n",
               problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  PackOptions options;
  std::string output = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool takesValue = arg == "--image" || arg == "--folder" || arg == "--destination" || arg == "--version" ||
                            arg == "-o";
    if (takesValue && i + 1 >= argc) return Usage((arg + " needs a value").c_str());
    if (arg == "--image") {
      options.image = argv[++i];
    } else if (arg == "--folder") {
      options.folder = argv[++i];
    } else if (arg == "--destination") {
      options.destination = argv[++i];
    } else if (arg == "--version") {
      options.version = argv[++i];
    } else if (arg == "-o") {
      output = argv[++i];
    } else if (arg == "--whole") {
      options.whole = true;
    } else {
      return Usage(("unknown argument " + arg).c_str());
    }
  }
  if (options.image.empty()) return Usage("no --image");
  if (std::filesystem::is_directory(output)) output = (std::filesystem::path(output) / ce::kPackageFileName).string();

  ce::InstallPackage package;
  std::string error;
  if (!PackProgramFolder(options, package, &error) || !ce::WriteInstallPackage(package, output, &error)) {
    std::fprintf(stderr, "cabpack: %s\n", error.c_str());
    return 1;
  }
  std::printf("cabpack: %s: %zu files, %zu links, destination %s\n", output.c_str(), package.files.size(),
              package.manifest.links.size(), package.manifest.destination.c_str());
  return 0;
}
