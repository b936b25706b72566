/*
 * Presents a skin bitmap reference as a map icon: size and placement come from the reference, and
 * drawing goes to its bitmap's region. Text enters through Create, and RegisterNamedBitmap passes
 * the new icon on to the registry, which takes ownership. An icon may hold no reference, so its
 * queries test for one before they use it.
 */
#include "mapview/NamedSkinBitmap.h"

#include <utility>

#include "foundation/SkinManager.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "mapview/IconRegistryImpl.h"
#include "skin/BitmapReference.h"
#include "skin/SkinBitmap.h"

NamedSkinBitmap::NamedSkinBitmap(std::unique_ptr<BitmapReference> bitmap) : bitmap_(std::move(bitmap)) {}

NamedSkinBitmap::~NamedSkinBitmap() = default;

std::unique_ptr<NamedSkinBitmap> NamedSkinBitmap::Create(const char* text, SkinManager* skins) {
  if (text == nullptr || skins == nullptr) return nullptr;
  std::unique_ptr<BitmapReference> bitmap(skins->CreateBitmapRef(text));
  if (bitmap == nullptr) return nullptr;
  return std::make_unique<NamedSkinBitmap>(std::move(bitmap));
}

int NamedSkinBitmap::Width() const { return bitmap_ ? bitmap_->GetSource().Width() : -1; }

int NamedSkinBitmap::Height() const { return bitmap_ ? bitmap_->GetSource().Height() : -1; }

GfxRect NamedSkinBitmap::Rect() const {
  if (!bitmap_) return GfxRect{0, 0, -1, -1};
  const SkinRect& d = bitmap_->GetDestination();
  // The fields are matched by name because a skin rectangle lists x1, x2, y1, y2, while this one
  // wants left, top, right, bottom.
  return GfxRect{d.x1, d.y1, d.x2, d.y2};
}

GfxRect NamedSkinBitmap::ImageRectAt(int x, int y) const {
  const GfxRect r = Rect();
  return GfxRect{r.left + x, r.top + y, r.right + x, r.bottom + y};
}

const MapBitmapRef* NamedSkinBitmap::BitmapRef() const { return bitmap_ ? this : nullptr; }

// Gives false as soon as one link from reference to region is null.
bool NamedSkinBitmap::DrawAt(Renderer* renderer, int x, int y) const {
  SkinBitmap* bitmap = bitmap_ ? bitmap_->GetBitmap() : nullptr;
  GraphicsLib_ImageRegion* region = bitmap != nullptr ? bitmap->GetRegion() : nullptr;
  return renderer != nullptr && region != nullptr && region->Draw(renderer, x, y);
}

std::int32_t RegisterNamedBitmap(const char* text, IconRegistryImpl* registry, SkinManager* skins) {
  if (registry == nullptr) return -1;
  std::unique_ptr<NamedSkinBitmap> icon = NamedSkinBitmap::Create(text, skins);
  return icon != nullptr ? registry->Register(std::move(icon)) : -1;
}
