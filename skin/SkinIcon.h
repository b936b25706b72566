// Icons ("skinicon"): elements that show a bitmap and a text and never take the focus. The bitmap
// may be a vertical strip of icon rows of which the icon index picks one; texts of the form
// number "#" label can carry that index.
#pragma once

#include <memory>

#include "skin/SkinElement.h"

class SkinIcon : public SkinElement {
 public:
  static constexpr int kKind = 16;

  // With load set the icon makes its bitmap from the property of that name ("bitmapreference"
  // when none is given).
  SkinIcon(SkinNode* node, bool load, const char* bitmapProperty = nullptr);
  ~SkinIcon() override;

  SkinRect GetExtentRect() override;
  void PaintContent(SkinCanvas* canvas) override;
  void SetText(const char* text, bool redraw) override;

  // A negative index hides the bitmap; ignored without bitmap, or when texts carry the index and
  // the call is not forced.
  void SetIconIndex(int index, bool force);
  int GetIconIndex() const { return iconIndex_; }
  // Shows a bitmap of its own from now on.
  void TakeBitmap(std::unique_ptr<BitmapReference> bitmap);
  BitmapReference* GetIconBitmap() const { return icon_; }

 protected:
  // Shows that bitmap (not owned here); its height becomes the row height.
  void UseBitmap(BitmapReference* bitmap);
  void PlaceTextBesideBitmap();

  std::unique_ptr<BitmapReference> ownIcon_;
  BitmapReference* icon_ = nullptr;
  int iconRowHeight_ = -1;
  int iconIndex_ = 0;
  bool textHasIconIndex_ = false;
  bool iconOffsetAlways_ = false;
  bool iconHasNoText_ = false;
};
