/*
 * Keeps images in two maps, one by id that owns them and one by name that only points at them and
 * owns its key texts. Adding a named image just records it; its file is read when a region or the
 * preload locks it. Memory images are decoded at once and leave the catalogue when their last lock
 * goes, through a call back from the image into the manager. Methods that change the catalogue
 * hold one lock and call each other under it, so the lock must be re-entrant.
 */
#include "graphics/image/GraphicsLib_ImageManager.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/Colour.h"
#include "graphics/image/GraphicsLib_Image.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/raster/GfxRect.h"
#include "graphics/surface/Surface.h"

namespace {

constexpr std::uint32_t kBuckets = 131;

char* CopyName(const char* name) {
  const std::size_t length = std::strlen(name);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy != nullptr) std::memcpy(copy, name, length + 1);
  return copy;
}

}  // namespace

GraphicsLib_ImageManager::GraphicsLib_ImageManager() : images_(0, 10), names_(0, 10) {
  images_.InitHashTable(kBuckets, false);
  names_.InitHashTable(kBuckets, false);
}

GraphicsLib_ImageManager::~GraphicsLib_ImageManager() {
  LockGuard hold(&lock_);
  if (preloaded_) {
    // Unlocking may remove memory images from the map, so the images are gathered first.
    std::vector<int> ids;
    MapPosition position = images_.GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      void* value = nullptr;
      images_.GetNextAssoc(position, id, value);
      ids.push_back(id);
    }
    for (int id : ids) {
      // The id is looked up again instead of keeping the pointer, since an unlock that reaches 0
      // deletes a memory image.
      if (GraphicsLib_Image* image = FindImage(id)) image->Unlock();
    }
  }
  MapPosition position = images_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t id = 0;
    void* value = nullptr;
    images_.GetNextAssoc(position, id, value);
    delete static_cast<GraphicsLib_Image*>(value);
  }
  images_.RemoveAll();
  position = names_.GetStartPosition();
  while (position != nullptr) {
    const char* name = nullptr;
    void* value = nullptr;
    names_.GetNextAssoc(position, name, value);
    // The keys are the copies that EnterName allocated, so they are freed here along with the map.
    delete[] name;
  }
  names_.RemoveAll();
}

GraphicsLib_Image* GraphicsLib_ImageManager::FindImage(int id) {
  void* value = nullptr;
  return images_.Lookup(id, value) ? static_cast<GraphicsLib_Image*>(value) : nullptr;
}

int GraphicsLib_ImageManager::TakeAutomaticId() {
  // An explicit id in the automatic range is skipped instead of being replaced.
  while (FindImage(nextId_) != nullptr) ++nextId_;
  return nextId_++;
}

void GraphicsLib_ImageManager::EnterName(const char* name, GraphicsLib_Image* image) {
  std::uint32_t bucket = 0;
  if (auto* entry = names_.GetAssocAt(name, &bucket)) {
    entry->value = image;  // the entry keeps its own copy of the name
    return;
  }
  // The map stores the pointer it is given, so the text must outlive the caller's buffer, such as
  // the local array in CreateMemoryImage.
  char* copy = CopyName(name);
  // Without memory for the key the image stays in the catalogue but can be found by id alone.
  if (copy == nullptr) return;
  names_[copy] = image;
}

bool GraphicsLib_ImageManager::AddImage(int id, const char* name) {
  if (name == nullptr) return false;
  LockGuard hold(&lock_);
  // If id 5 already stands for a.bmp, adding 5 with a.bmp again succeeds, while 5 with b.bmp fails
  // and leaves the first image in place.
  if (GraphicsLib_Image* known = FindImage(id)) return std::strcmp(known->GetName(), name) == 0;
  auto* image = new (std::nothrow) GraphicsLib_Image(this, id, name, true);
  // The constructor cannot report a failed name copy, so a null name is checked here; Lock and the
  // strcmp above rely on a real one.
  if (image == nullptr || image->GetName() == nullptr) {
    delete image;
    return false;
  }
  images_[id] = image;
  // If ids 1 and 2 are both added as a.bmp, the name keeps leading to 1.
  if (!HasName(name)) EnterName(name, image);
  return true;
}

int GraphicsLib_ImageManager::AddImageByName(const char* name) {
  if (name == nullptr) return 0;
  LockGuard hold(&lock_);
  void* value = nullptr;
  if (names_.Lookup(name, value)) return static_cast<GraphicsLib_Image*>(value)->GetId();
  while (FindImage(nextId_) != nullptr) ++nextId_;
  auto* image = new (std::nothrow) GraphicsLib_Image(this, nextId_, name, true);
  if (image == nullptr || image->GetName() == nullptr) {
    delete image;
    return 0;
  }
  // The id is used up only once the image exists, so a failed attempt leaves it for the next call.
  const int id = nextId_++;
  images_[id] = image;
  EnterName(name, image);
  return id;
}

bool GraphicsLib_ImageManager::RemoveImage(int id) {
  LockGuard hold(&lock_);
  GraphicsLib_Image* image = FindImage(id);
  if (image == nullptr || image->IsLocked()) return false;
  // An image that shares its name with an earlier one has no name entry of its own; it is
  // removed all the same.
  MapPosition position = names_.GetStartPosition();
  while (position != nullptr) {
    const char* name = nullptr;
    void* value = nullptr;
    names_.GetNextAssoc(position, name, value);
    // The match is by image, not by name, because the entry under this name may belong to another
    // image with the same file.
    if (value == image) {
      // The entry goes before its key is freed, as the removal still has to read the text.
      names_.RemoveKey(name);
      delete[] name;
      break;
    }
  }
  images_.RemoveKey(id);
  delete image;
  return true;
}

bool GraphicsLib_ImageManager::HasName(const char* name) {
  void* value = nullptr;
  return name != nullptr && names_.Lookup(name, value);
}

bool GraphicsLib_ImageManager::HasId(int id) { return FindImage(id) != nullptr; }

int GraphicsLib_ImageManager::GetIdByName(const char* name) {
  void* value = nullptr;
  if (name == nullptr || !names_.Lookup(name, value)) return 0;
  return static_cast<GraphicsLib_Image*>(value)->GetId();
}

GraphicsLib_ImageRegion* GraphicsLib_ImageManager::CreateRegion(int id, const int* offset, const GfxRect* rect,
                                                                const Colour* transparent) {
  LockGuard hold(&lock_);
  GraphicsLib_Image* image = FindImage(id);
  if (image == nullptr) return nullptr;
  auto* region = new (std::nothrow) GraphicsLib_ImageRegion(image);
  if (region == nullptr) return nullptr;
  // A null argument leaves the region's own default for that setting untouched.
  if (offset != nullptr) region->SetOffset(offset);
  if (rect != nullptr) region->SetRect(rect);
  if (transparent != nullptr) region->SetTransparentColour(transparent);
  return region;
}

GraphicsLib_ImageRegion* GraphicsLib_ImageManager::CreateMemoryImage(int id, const std::uint8_t* data, int length) {
  LockGuard hold(&lock_);
  // The first automatic image gets id 65536 and so the name MemoryImage65536. Even the longest int
  // fits: 11 letters, 11 characters of number and the terminator make 23 of the 32 bytes.
  if (id == 0) id = TakeAutomaticId();
  if (FindImage(id) != nullptr) return nullptr;
  Surface* surface = loader_.LoadFromMemory(data, length, nullptr);
  if (surface == nullptr) return nullptr;
  char name[32];
  std::snprintf(name, sizeof name, "MemoryImage%d", id);
  auto* image = new (std::nothrow) GraphicsLib_Image(this, id, name, false, surface);
  if (image == nullptr || image->GetName() == nullptr) {
    if (image != nullptr) {
      delete image;  // releases the surface
    } else {
      // No image was built to take over the surface, so it must be released by hand.
      surface->Release();
    }
    return nullptr;
  }
  images_[id] = image;
  EnterName(name, image);
  auto* region = new (std::nothrow) GraphicsLib_ImageRegion(image);
  if (region == nullptr) {
    // With no region made, nothing has locked the image, so RemoveImage accepts it and frees the
    // surface and the name entry too.
    RemoveImage(id);
    return nullptr;
  }
  return region;
}

void GraphicsLib_ImageManager::PreloadAll() {
  LockGuard hold(&lock_);
  if (preloaded_) return;
  preloaded_ = true;
  MapPosition position = images_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t id = 0;
    void* value = nullptr;
    images_.GetNextAssoc(position, id, value);
    // Lock never changes the map, so walking it here is fine. An image already held by a region
    // just goes from 1 to 2 and is not loaded again; the destructor gives this extra lock back.
    static_cast<GraphicsLib_Image*>(value)->Lock();
  }
}

GraphicsLib_ImageManager* CreateImageManager() { return new (std::nothrow) GraphicsLib_ImageManager(); }
