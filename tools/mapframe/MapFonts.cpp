/*
 * Makes bitmap fonts from scalable font files in memory and hands them out by number. Make runs
 * the generator for each row of a table, reads the resulting bytes back as glyph sets and image
 * regions, and stores the finished font in fonts_. GetMapFont only looks up that map, so it finds
 * nothing until Make has run. The image manager is shared by all the fonts and has to outlast
 * them.
 */
#include "tools/mapframe/MapFonts.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/font/GraphicsLib_BitmapFont.h"
#include "graphics/font/GraphicsLib_BitmapFontFactory.h"
#include "graphics/font/GraphicsLib_GlyphSet.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/image/GraphicsLib_PNG_LoadStrategy.h"
#include "tools/fontgen/BitmapFontGenerator.h"

namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct FontSpec {
  int number;
  const char* face;
  int height;
  bool outline;       // drawn with a halo in the brush colour
  bool anyDirection;  // strips for road directions from -90 to 90 degrees
};

// The outline flag must agree with what Make reads back: only rows with it set get an outline
// glyph set and region.
constexpr FontSpec kFonts[] = {
    {2, kRegular, 12, false, false}, {8, kRegular, 11, false, false}, {32, kBold, 11, false, false},
    {100, kRegular, 12, true, false}, {101, kBold, 11, true, true},
};

}  // namespace

MapFonts::MapFonts() : images_(CreateImageManager()) {
  // The loader has to know PNG before Make reads any glyph images back through this manager.
  if (images_ != nullptr) images_->GetLoader()->Register(new GraphicsLib_PNG_LoadStrategy);
}

MapFonts::~MapFonts() {
  // The fonts release their glyph images, which belong to the manager.
  for (auto& [number, font] : fonts_) font->Release();
  if (images_ != nullptr) images_->Release();
}

bool MapFonts::Make(std::string* error) {
  if (images_ == nullptr) {
    if (error) *error = "no image manager";
    return false;
  }
  for (const FontSpec& spec : kFonts) {
    // A number already made is skipped, so a second call after a failure makes only the missing
    // fonts and does not replace, and so leak, the earlier ones.
    if (fonts_.count(spec.number) != 0) continue;
    BitmapFontOptions options;
    options.fontPath = spec.face;
    options.cellHeight = spec.height;
    if (spec.anyDirection) {
      // Road names are drawn at the angle of their road, brought into -90 to 90 degrees; the
      // nearest strip draws them, so every 10 degrees is within 5 of any road.
      options.angles.clear();
      // Both ends are included, which gives 19 strips. A road at 37 degrees gets the strip for 40,
      // 3 degrees off.
      for (int angle = -90; angle <= 90; angle += 10) options.angles.push_back(angle);
    }
    BitmapFontFiles files;
    if (!GenerateBitmapFont(options, &files, error)) return false;
    std::unique_ptr<GraphicsLib_GlyphSet> mainSet, outlineSet;
    GraphicsLib_ImageRegion* mainRegion = nullptr;
    GraphicsLib_ImageRegion* outlineRegion = nullptr;
    if (!ReadGlyphBytes(images_, files.main.data(), static_cast<std::uint32_t>(files.main.size()), &mainSet,
                        &mainRegion) ||
        (spec.outline && !ReadGlyphBytes(images_, files.outline.data(), static_cast<std::uint32_t>(files.outline.size()),
                                         &outlineSet, &outlineRegion))) {
      // The main strip may have been read before the outline failed. No font holds its region yet,
      // so it is released here; the glyph sets free themselves.
      if (mainRegion != nullptr) mainRegion->Release();
      if (error) *error = "font " + std::to_string(spec.number) + " does not read back";
      return false;
    }
    fonts_[spec.number] =
        new GraphicsLib_BitmapFont(spec.number, mainRegion, std::move(mainSet), outlineRegion, std::move(outlineSet));
  }
  return true;
}

// The font stays owned by this object; an unknown number gives null.
GraphicsLib_Font* MapFonts::GetMapFont(int number) {
  auto it = fonts_.find(number);
  return it == fonts_.end() ? nullptr : it->second;
}
