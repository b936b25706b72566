// The country choice of the free destination input ("DCFreeDestCountryDropDownBox"): the toolkit's
// text drop-down with a bitmap look per state (enabled, pushed, focussed, disabled), a framed text
// field and a downward triangle. The box shows the pushed look while the pointer that went down on
// it is over it, and places its popup list right below the text field. The list, its entries and
// the selection are the drop-down's own.
#pragma once

#include "skin/SkinPen.h"
#include "skin/StateBitmapSet.h"
#include "skin/TextDropDownBox.h"

class BitmapReference;

class DCFreeDestCountryDropDownBox : public TextDropDownBox {
 public:
  static constexpr const char* kClassName = "DCFreeDestCountryDropDownBox";
  static constexpr int kNormalLook = 0;
  static constexpr int kPushedLook = 1;

  explicit DCFreeDestCountryDropDownBox(SkinNode* node);
  ~DCFreeDestCountryDropDownBox() override;

  int Create() override;
  void PaintContent(SkinCanvas* canvas) override;
  // The chosen entry, in the text field left of the triangle.
  std::vector<DrawnText> GetDrawnTexts() override;
  void OnPointerDown(int x, int y) override;
  void OnPointerUp(int x, int y) override;
  void OnPointerEnter() override;
  void OnPointerLeave() override;

  // A look given by fewer items than it needs takes the missing position or colour from the
  // enabled look: 5 items (neither offset nor colour) both, 7 (an offset) the colour, 8 (a colour)
  // the position. Nothing without an enabled look.
  void InheritLook(BitmapReference& look, int items) const;
  // The downward triangle for a text rectangle, right-aligned within its width.
  static void ArrowFor(const SkinRect& textRect, SkinPoint (&points)[3]);

  bool IsPushed() const { return pushed_; }
  int GetLook() const { return look_; }
  const StateBitmapSet& GetLooks() const { return looks_; }
  // The look the next painting draws; null for none.
  BitmapReference* GetShownLook();
  const SkinPoint* GetCountryArrow() const { return arrow_; }

 private:
  void Repaint();

  bool pushed_ = false;
  int look_ = kNormalLook;
  StateBitmapSet looks_;
  SkinPoint arrow_[3] = {};
};
