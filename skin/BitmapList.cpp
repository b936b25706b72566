/*
 * Keeps a frame's images in one image manager, reached by numeric id or by name. Text values go
 * through ResolveFile, which turns their file part into a path; the two add methods register that
 * path only if the file exists. FindId searches what is already registered, and GetBitmap makes a
 * drawable object from an id. An id of 0 means failure.
 */
#include "skin/BitmapList.h"

#include <cstdlib>
#include <cstring>

#include "graphics/image/GraphicsLib_BMP_LoadStrategy.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "graphics/image/GraphicsLib_PNG_LoadStrategy.h"
#include "skin/SkinBitmap.h"

namespace {
constexpr size_t kMaxPath = 256;
}

BitmapList::BitmapList(PathResolver resolve) : resolve_(std::move(resolve)), images_(CreateImageManager()) {
  if (!images_) return;
  // The loader owns its strategies.
  images_->GetLoader()->Register(new GraphicsLib_PNG_LoadStrategy());
  images_->GetLoader()->Register(new GraphicsLib_BMP_LoadStrategy());
}

BitmapList::~BitmapList() {
  if (images_) images_->Release();
}

std::string BitmapList::ResolveFile(const char* value) {
  const char* at = std::strchr(value, '@');
  const char* file = at ? at + 1 : value;
  if (!*file || !resolve_) return {};
  std::string path = resolve_(file);
  if (path.size() >= kMaxPath) return {};
  return path;
}

int BitmapList::AddBitmap(int id, const char* value) {
  if (!images_ || !value || !*value) return 0;
  const std::string path = ResolveFile(value);
  if (path.empty() || !images_->GetLoader()->FileExists(path.c_str())) return 0;
  return images_->AddImage(id, path.c_str()) ? id : 0;
}

int BitmapList::AddBitmapFile(const char* value) {
  if (!images_ || !value || !*value) return 0;
  const std::string path = ResolveFile(value);
  if (path.empty() || !images_->GetLoader()->FileExists(path.c_str())) return 0;
  return images_->AddImageByName(path.c_str());
}

int BitmapList::FindId(const char* text) {
  if (!images_ || !text || !*text) return 0;
  if (!std::strchr(text, '@')) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    // A plain number is settled here: "12" gives 12 if registered, otherwise 0 without a search by
    // name. "0" and "12a" go on to the name searches.
    if (end != text && *end == 0 && number != 0) return images_->HasId(static_cast<int>(number)) ? static_cast<int>(number) : 0;
  }
  if (const int named = images_->GetIdByName(text)) return named;
  const std::string path = ResolveFile(text);
  return path.empty() ? 0 : images_->GetIdByName(path.c_str());
}

SkinBitmap* BitmapList::GetBitmap(int id) {
  if (!images_ || !images_->HasId(id)) return nullptr;
  GraphicsLib_ImageRegion* region = images_->CreateRegion(id, nullptr, nullptr, nullptr);
  // Each call makes a new object, which the caller must delete.
  return region ? new SkinBitmap(id, this, region) : nullptr;
}

bool BitmapList::RemoveBitmap(int id) { return images_ && images_->RemoveImage(id); }
