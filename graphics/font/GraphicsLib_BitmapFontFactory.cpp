/*
 * Reads glyph files and builds bitmap fonts from them. CreateFont reads the main file and then the
 * outline file, if one is set; ReadGlyphFile loads the whole file into memory and ReadGlyphBytes
 * splits it into glyph set and image. Every step that fails gives back the regions made before it,
 * because regions are released by hand while glyph sets are held by smart pointers.
 */
#include "graphics/font/GraphicsLib_BitmapFontFactory.h"

#include <cstring>
#include <new>

#include "foundation/ByteReaders.h"
#include "foundation/File.h"
#include "graphics/font/GraphicsLib_BitmapFont.h"
#include "graphics/font/GraphicsLib_GlyphSet.h"
#include "graphics/image/GraphicsLib_Image.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"

namespace {

constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kShareRead = 1;
constexpr std::uint32_t kOpenExisting = 3;
constexpr std::uint32_t kNormalAttributes = 0x80;
// Glyph files are a few hundred kilobytes; anything far larger is not one.
constexpr std::uint32_t kMaxGlyphFileBytes = 32u << 20;

// Null means either no path or no memory; the copy includes the terminating zero.
char* CopyPath(const char* path) {
  if (path == nullptr) return nullptr;
  const std::size_t length = std::strlen(path);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy != nullptr) std::memcpy(copy, path, length + 1);
  return copy;
}

// The glyph cells of every entry must lie inside the image: strips stacked from the top, N cells
// side by side.
bool CellsFitImage(const GraphicsLib_GlyphSet& set, int imageWidth, int imageHeight) {
  // Summed and multiplied in 64 bits, so that sizes taken from a file cannot overflow. Two entries
  // with cells 20 high need an image at least 40 high, and 100 glyphs 12 wide need 1200 columns.
  std::int64_t stripTop = 0;
  GraphicsLib_GlyphSet::Orientation entry;
  for (int k = 0; k < set.GetOrientationCount(); ++k) {
    set.GetOrientationEntry(k, &entry);
    stripTop += entry.cellHeight;
    if (std::int64_t{entry.cellWidth} * set.GetGlyphCount() > imageWidth) return false;
  }
  return stripTop <= imageHeight;
}

}  // namespace

GraphicsLib_BitmapFontFactory::~GraphicsLib_BitmapFontFactory() {
  delete[] mainPath_;
  delete[] outlinePath_;
}

// Only the path is stored. The file is opened by CreateFont, so a wrong path shows there as a null
// font.
void GraphicsLib_BitmapFontFactory::SetGlyphFile(const char* path) {
  delete[] mainPath_;
  mainPath_ = CopyPath(path);
}

void GraphicsLib_BitmapFontFactory::SetOutlineGlyphFile(const char* path) {
  delete[] outlinePath_;
  outlinePath_ = CopyPath(path);
}

GraphicsLib_Font* GraphicsLib_BitmapFontFactory::CreateFont(int id) {
  if (manager_ == nullptr || mainPath_ == nullptr) return nullptr;
  std::unique_ptr<GraphicsLib_GlyphSet> mainSet;
  GraphicsLib_ImageRegion* mainRegion = nullptr;
  if (!ReadGlyphFile(manager_, mainPath_, &mainSet, &mainRegion)) return nullptr;
  std::unique_ptr<GraphicsLib_GlyphSet> outlineSet;
  GraphicsLib_ImageRegion* outlineRegion = nullptr;
  // No outline path is a normal case and leaves set and region null; a path whose file fails gives
  // up the font, and the main region already made must go with it.
  if (outlinePath_ != nullptr && !ReadGlyphFile(manager_, outlinePath_, &outlineSet, &outlineRegion)) {
    mainRegion->Release();
    return nullptr;
  }
  auto* font = new (std::nothrow)
      GraphicsLib_BitmapFont(id, mainRegion, std::move(mainSet), outlineRegion, std::move(outlineSet));
  // The font would have taken over the regions; without it they are still this function's to
  // release.
  if (font == nullptr) {
    mainRegion->Release();
    if (outlineRegion != nullptr) outlineRegion->Release();
  }
  return font;
}

GraphicsLib_BitmapFontFactory* CreateBitmapFontFactory(GraphicsLib_ImageManager* manager) {
  if (manager == nullptr) return nullptr;
  return new (std::nothrow) GraphicsLib_BitmapFontFactory(manager);
}

bool ReadGlyphBytes(GraphicsLib_ImageManager* manager, const std::uint8_t* bytes, std::uint32_t size,
                    std::unique_ptr<GraphicsLib_GlyphSet>* set, GraphicsLib_ImageRegion** region) {
  if (manager == nullptr || bytes == nullptr || size < GraphicsLib_GlyphSet::kFixedBytes) return false;
  if (bytes[0] != GraphicsLib_GlyphSet::kFormat) return false;
  // The field at offset 12 divides the file: with 600 in a file of 5000 bytes, the glyph set gets
  // the first 600 and the image the other 4400. A value of size or more is refused, which leaves
  // the image at least one byte and keeps the subtraction below from wrapping.
  const std::uint32_t header = ReadU32At(bytes, 12);
  if (header >= size) return false;
  std::unique_ptr<GraphicsLib_GlyphSet> glyphs(new (std::nothrow) GraphicsLib_GlyphSet);
  if (!glyphs || !glyphs->Assign(bytes, header)) return false;
  // The image is everything from the header size to the end of the file.
  GraphicsLib_ImageRegion* image = manager->CreateMemoryImage(0, bytes + header, static_cast<int>(size - header));
  if (image == nullptr) return false;
  // The image's size is known only once it is decoded, so this check comes last. The caller's set
  // and region are written only after it passes.
  if (!CellsFitImage(*glyphs, image->GetImage()->GetWidth(), image->GetImage()->GetHeight())) {
    image->Release();
    return false;
  }
  *set = std::move(glyphs);
  *region = image;
  return true;
}

bool ReadGlyphFile(GraphicsLib_ImageManager* manager, const char* path, std::unique_ptr<GraphicsLib_GlyphSet>* set,
                   GraphicsLib_ImageRegion** region) {
  if (manager == nullptr || path == nullptr) return false;
  File file(String(path), kGenericRead, kShareRead, kOpenExisting, kNormalAttributes);
  if (file.Open() != 0) return false;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  // Checked before the buffer is allocated, so a huge file costs no memory; a nonzero high half
  // means 4 GB or more.
  if (file.GetSize(low, high) != 0 || high != 0 || low > kMaxGlyphFileBytes || low == 0) {
    file.Close();
    return false;
  }
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[low]);
  if (!buffer) {
    file.Close();
    return false;
  }
  // A read may deliver less than asked, say 600 and then 400 of 1000 bytes, so reading goes on
  // until the buffer is full. A read that delivers nothing ends the loop, and a file that stays
  // short is refused.
  std::uint32_t total = 0;
  while (total < low) {
    std::uint32_t count = 0;
    const int result = file.Read(buffer.get() + total, low - total, count);
    total += count;
    if (result != 0 || count == 0) break;
  }
  file.Close();
  if (total < low) return false;
  return ReadGlyphBytes(manager, buffer.get(), low, set, region);
}
