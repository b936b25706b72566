// The drawn scroll-bar filler ("simplescrollbarfiller"): a track with a position block that shows
// the current page; a tap above or below the block pages the owner list, dragging the block
// scrolls it row by row.
#pragma once

#include "foundation/Colour.h"
#include "skin/ScrollBarFiller.h"
#include "skin/SkinElement.h"

class SimpleScrollBarFiller : public SkinElement, public ScrollBarFiller {
 public:
  static constexpr int kKind = 26;

  explicit SimpleScrollBarFiller(SkinNode* node);
  ~SimpleScrollBarFiller() override;

  SkinElement* GetElement() override { return this; }
  void SetRect(const SkinRect& rect) override;
  void SetBottom(int y) override;
  void Update(int currentPage, int pageCount, bool misaligned, int count, int rowsPerPage, int first, bool redraw,
              bool force) override;
  void ShowDisabled(bool redraw) override { SkinElement::Disable(redraw); }
  void SetOverlap() override { overlap_ = 1; }

  int Create() override;
  void PaintContent(SkinCanvas* canvas) override;
  void OnPointerDown(int x, int y) override;
  void OnPointerUp(int x, int y) override;
  void OnDoubleClick(int x, int y) override { OnPointerDown(x, y); }
  void OnPointerMove(int x, int y) override;
  void OnDragOver(int x, int y, SkinElement* under) override;
  void OnMoved(const SkinRect& oldRect) override;
  void OnResized(const SkinRect& oldRect) override;
  void OnFocusLost(SkinElement* next, int reason, bool wasActive) override;
  bool HandleMessage(SkinMessage* message) override;
  void Show(bool redraw) override;
  void Hide(bool redraw) override;
  void Enable(bool redraw) override;
  void Disable(bool redraw) override;

  // The block in the filler's own coordinates; length 0 when there is none.
  int GetBlockTop() const { return blockTop_; }
  int GetBlockLength() const { return blockLength_; }
  bool IsDragging() const { return dragging_; }

 private:
  void Drag(int y);

  int blockTop_ = 0;
  int blockLength_ = 0;
  int anchorY_ = 0;
  bool dragging_ = false;
  bool noBorder_ = false;
  Colour blockColour_;
};
