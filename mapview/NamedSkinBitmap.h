// An icon that is a skin bitmap: a bitmap reference of the skin (a part of one of its images,
// where it lands and its transparent colour), made from the reference's text by the skin manager.
// The map canvas draws it through its bitmap reference; the guidance screens copy the reference.
#pragma once

#include <cstdint>
#include <memory>

#include "render/MapIcon.h"

class BitmapReference;
class IconRegistryImpl;
class SkinManager;

class NamedSkinBitmap : public MapIcon, public MapBitmapRef {
 public:
  // Takes the reference; null: an icon without bitmap.
  explicit NamedSkinBitmap(std::unique_ptr<BitmapReference> bitmap);
  ~NamedSkinBitmap() override;
  NamedSkinBitmap(const NamedSkinBitmap&) = delete;
  NamedSkinBitmap& operator=(const NamedSkinBitmap&) = delete;

  // The icon of a bitmap reference text ("bitmap,x,y,w,h[,...]") of the skin manager's main
  // frame; null when the skin has no such bitmap (or there is no skin).
  static std::unique_ptr<NamedSkinBitmap> Create(const char* text, SkinManager* skins);

  int Kind() const override { return kKindBitmap; }
  // The size of the bitmap's part; -1 without bitmap.
  int Width() const override;
  int Height() const override;
  GfxRect ImageRectAt(int x, int y) const override;
  const MapBitmapRef* BitmapRef() const override;

  // Where the bitmap lands: {0, 0, -1, -1} without bitmap.
  GfxRect Rect() const override;
  // Draws the bitmap's part with its transparent colour left out.
  bool DrawAt(Renderer* renderer, int x, int y) const override;

  // The reference, or null; the road icon file sets its part and transparent colour.
  BitmapReference* GetBitmap() const { return bitmap_.get(); }

 private:
  std::unique_ptr<BitmapReference> bitmap_;
};

// Registers the skin bitmap of a reference text as a fresh icon and gives its id; -1 when the
// skin has no such bitmap or there is no registry.
std::int32_t RegisterNamedBitmap(const char* text, IconRegistryImpl* registry, SkinManager* skins);
