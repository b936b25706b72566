// Harnesses of the image readers: BMP and PNG files, and bitmap font files (a glyph table with its
// glyph image).
#include <climits>
#include <memory>

#include "fuzz/FuzzTargets.h"
#include "graphics/font/GraphicsLib_BitmapFontFactory.h"
#include "graphics/font/GraphicsLib_GlyphSet.h"
#include "graphics/image/GraphicsLib_BMP_LoadStrategy.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/image/GraphicsLib_PNG_LoadStrategy.h"
#include "graphics/surface/Surface.h"

namespace {

// Shared by the BMP and PNG harnesses. Refused input is an ordinary outcome and also returns 0,
// since only a crash or sanitizer report counts as a fault.
int LoadWith(GraphicsLib_LoadStrategy& strategy, const std::uint8_t* data, std::size_t size) {
  // The strategies take an int length, so a larger size would not survive the cast below.
  if (size > INT_MAX) return 0;
  const int length = static_cast<int>(size);
  if (!strategy.CanLoad(data, length)) return 0;
  // Null means the strategy gave up on the data; a surface that does come back must be released,
  // or each accepted input would leak one.
  if (Surface* surface = strategy.Load(data, length)) surface->Release();
  return 0;
}

}  // namespace

int FuzzBmpImage(const std::uint8_t* data, std::size_t size) {
  GraphicsLib_BMP_LoadStrategy bmp;
  return LoadWith(bmp, data, size);
}

int FuzzPngImage(const std::uint8_t* data, std::size_t size) {
  GraphicsLib_PNG_LoadStrategy png;
  return LoadWith(png, data, size);
}

int FuzzBitmapFont(const std::uint8_t* data, std::size_t size) {
  // Keeps the cast to 32 bits below from cutting the size short.
  if (size > UINT32_MAX) return 0;
  GraphicsLib_ImageManager* manager = CreateImageManager();
  if (manager == nullptr) return 0;
  // With both strategies registered, the loader has a reader for either image format.
  manager->GetLoader()->Register(new GraphicsLib_PNG_LoadStrategy);
  manager->GetLoader()->Register(new GraphicsLib_BMP_LoadStrategy);
  std::unique_ptr<GraphicsLib_GlyphSet> set;
  GraphicsLib_ImageRegion* region = nullptr;
  if (ReadGlyphBytes(manager, data, static_cast<std::uint32_t>(size), &set, &region)) {
    set->GetGlyphCount();
    region->Release();
  }
  manager->Release();
  return 0;
}
