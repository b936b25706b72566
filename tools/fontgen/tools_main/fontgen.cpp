// fontgen: writes bitmap font files (".bf") from a scalable font.
//   fontgen --out FILE [--outline FILE] [--font TTF] [--height PIXELS] [--codepage N]
//           [--angles A,B,...] [--radius PIXELS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "tools/fontgen/BitmapFontGenerator.h"

namespace {

// fclose stands first in the return expression so that the file is closed even after a short
// write; its own result counts because buffered bytes may fail only then. An empty vector succeeds
// and leaves an empty file.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Returns 2 for a wrong command line, so that scripts can tell it from the 1 of a failed run.
int Usage() {
  std::fprintf(stderr,
               "usage: fontgen --out FILE [--outline FILE] [--font TTF] [--height PIXELS] [--codepage N]\n"
               "               [--angles A,B,...] [--radius PIXELS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  BitmapFontOptions options;
  std::string out;
  std::string outline;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every option takes a value, so an argument standing last on its own ends in the usage text,
    // whatever it is.
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--out") {
      out = value;
    } else if (arg == "--outline") {
      outline = value;
    } else if (arg == "--font") {
      options.fontPath = value;
    } else if (arg == "--height") {
      // atoi turns text that is no number into 0, which the generator then refuses as a height.
      options.cellHeight = std::atoi(value);
    } else if (arg == "--codepage") {
      options.codePage = static_cast<unsigned>(std::atoi(value));
    } else if (arg == "--radius") {
      options.outlineRadius = std::atoi(value);
    } else if (arg == "--angles") {
      // The list given replaces the default angle instead of adding to it: "0,90" yields exactly 0
      // and 90.
      options.angles.clear();
      std::stringstream list(value);
      std::string item;
      while (std::getline(list, item, ',')) options.angles.push_back(std::atoi(item.c_str()));
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();
  BitmapFontFiles files;
  std::string error;
  if (!GenerateBitmapFont(options, &files, &error)) {
    std::fprintf(stderr, "fontgen: %s\n", error.c_str());
    return 1;
  }
  if (!WriteFile(out, files.main) || (!outline.empty() && !WriteFile(outline, files.outline))) {
    std::fprintf(stderr, "fontgen: cannot write the output\n");
    return 1;
  }
  return 0;
}
