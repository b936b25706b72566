/*
 * Supplies grey-mask skin material from the first of the default skin sizes: the generated masks,
 * the layout's entries that name them, and single masks saved as PNG.
 */
#include "support/MaskSkin.h"

#include <fstream>
#include <iterator>
#include <regex>

#include "graphics/surface/Surface.h"
#include "platform/Png.h"
#include "tools/skingen/SkinGenerator.h"

bool WriteDefaultMasks(const std::string& folder) {
  std::string error;
  return WriteManoeuvreMasks(DefaultSkinSizes().front(), folder, &error);
}

std::string DefaultMaskDefines() {
  std::ifstream layout(std::string(VELOMAR_SOURCE_DIR) + "/data/skin/" + SkinSizeFolder(DefaultSkinSizes().front()) +
                       "/VMLayout.skn");
  const std::string text((std::istreambuf_iterator<char>(layout)), std::istreambuf_iterator<char>());
  // Matches only at a two-space indent after a newline; group 1 drops both. An unreadable layout
  // gives empty text, hence a block without entries.
  const std::regex entry(R"re(\n  (b[il][A-Za-z]+ : "[^"]*";))re");
  std::string defines = "Defines\n{\n";
  for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
    defines += "  " + (*it)[1].str() + "\n";
  }
  return defines + "}\n";
}

bool WriteMaskPng(Surface* mask, const std::string& path) {
  return mask != nullptr && ce::WriteBitmapPngGrey(mask->GetBitmapHandle(), path);
}
