// skingen: writes the default skin (sources, bitmaps, fonts) into a program folder, and beside it
// the getting-started viewer's and the start-screen shell's skins.
//   skingen [--source DIR] [--intro-source DIR] [--shell-source DIR] --out DIR
// The source folders default to data/skin, data/introviewer and data/shell of this source tree.
#include <cstdio>
#include <string>

#include "tools/skingen/IntroViewerSkin.h"
#include "tools/skingen/ShellSkin.h"
#include "tools/skingen/SkinGenerator.h"

int main(int argc, char** argv) {
  std::string source = std::string(VELOMAR_SOURCE_DIR) + "/data/skin";
  std::string intro = std::string(VELOMAR_SOURCE_DIR) + "/data/introviewer";
  std::string shell = std::string(VELOMAR_SOURCE_DIR) + "/data/shell";
  std::string out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--source") {
      source = argv[i + 1];
    } else if (arg == "--intro-source") {
      intro = argv[i + 1];
    } else if (arg == "--shell-source") {
      shell = argv[i + 1];
    } else if (arg == "--out") {
      out = argv[i + 1];
    } else {
      out.clear();
      break;
    }
  }
  if (out.empty() || argc % 2 == 0) {
    std::fprintf(stderr, "usage: skingen [--source DIR] [--intro-source DIR] [--shell-source DIR] --out DIR\n");
    return 2;
  }
  std::string error;
  if (!GenerateDefaultSkin(source, out, &error) || !GenerateIntroViewerSkin(intro, out, false, &error) ||
      !GenerateShellSkin(shell, out, false, &error)) {
    std::fprintf(stderr, "skingen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
