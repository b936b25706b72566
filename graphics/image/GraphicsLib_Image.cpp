/*
 * Ties the pixels of an image to its lock count. For an image backed by a file, the step from 0 to
 * 1 loads the surface and an optional mask through the manager's loader, and the step back to 0
 * releases both. A memory image already holds its surface, so its last unlock also has the manager
 * delete the object.
 */
#include "graphics/image/GraphicsLib_Image.h"

#include <cstring>
#include <memory>
#include <new>

#include "graphics/image/GraphicsLib_ImageLoader.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "graphics/surface/Surface.h"

namespace {

char* CopyText(const char* text) {
  // With null turned into empty text, a null name_ can only mean that the allocation failed, which
  // the manager checks after construction.
  if (text == nullptr) text = "";
  const std::size_t length = std::strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

GraphicsLib_Image::GraphicsLib_Image(GraphicsLib_ImageManager* manager, int id, const char* name,
                                     bool loadsFromFile, Surface* surface)
    : id_(id), name_(CopyText(name)), loadsFromFile_(loadsFromFile), surface_(surface), manager_(manager) {}

GraphicsLib_Image::~GraphicsLib_Image() {
  delete[] name_;
  if (mask_ != nullptr) mask_->Release();
  if (surface_ != nullptr) surface_->Release();
}

void GraphicsLib_Image::SetMask(Surface* mask) {
  if (mask_ != nullptr && mask_ != mask) mask_->Release();
  mask_ = mask;
}

int GraphicsLib_Image::GetWidth() const { return surface_ != nullptr ? surface_->GetWidth() : -1; }
int GraphicsLib_Image::GetHeight() const { return surface_ != nullptr ? surface_->GetHeight() : -1; }

char* GraphicsLib_Image::MaskFileName(const char* name) {
  if (name == nullptr) return nullptr;
  const std::size_t length = std::strlen(name);
  char* result = new (std::nothrow) char[length + 5];
  if (result == nullptr) return nullptr;
  const char* dot = std::strrchr(name, '.');
  // For icon.bmp the stem is 4 of 8 characters, so the last copy moves 5 bytes, .bmp and the
  // terminator; without a dot it moves just the terminator.
  const std::size_t stem = dot != nullptr ? static_cast<std::size_t>(dot - name) : length;
  std::memcpy(result, name, stem);
  std::memcpy(result + stem, "_msk", 4);
  std::memcpy(result + stem + 4, name + stem, length - stem + 1);
  return result;
}

void GraphicsLib_Image::Lock() {
  if (lockCount_++ != 0 || !loadsFromFile_ || manager_ == nullptr || name_ == nullptr) return;
  GraphicsLib_ImageLoader* loader = manager_->GetLoader();
  if (loader == nullptr) return;
  surface_ = loader->LoadFromFile(name_, nullptr);
  std::unique_ptr<char[]> maskName(MaskFileName(name_));
  if (maskName && loader->FileExists(maskName.get())) SetMask(loader->LoadFromFile(maskName.get(), nullptr));
}

void GraphicsLib_Image::Unlock() {
  if (--lockCount_ != 0) return;
  SetMask(nullptr);
  if (surface_ != nullptr) {
    surface_->Release();
    surface_ = nullptr;
  }
  // RemoveImage refuses a locked image, so this works only because the count has already reached
  // 0.
  if (!loadsFromFile_ && manager_ != nullptr) manager_->RemoveImage(id_);  // destroys this image
}
