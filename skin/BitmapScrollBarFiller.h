// The scroll-bar filler of pictures ("bitmapscrollbarfiller"): an n-state icon whose state shows
// the current page (state 0, the disabled look, while the list fits one page).
#pragma once

#include "skin/NStateIcon.h"
#include "skin/ScrollBarFiller.h"

class BitmapScrollBarFiller : public NStateIcon, public ScrollBarFiller {
 public:
  static constexpr int kKind = 27;

  explicit BitmapScrollBarFiller(SkinNode* node);
  ~BitmapScrollBarFiller() override;

  SkinElement* GetElement() override { return this; }
  // Its place is fixed by the skin.
  void SetRect(const SkinRect&) override {}
  void SetBottom(int) override {}
  void Update(int currentPage, int pageCount, bool misaligned, int count, int rowsPerPage, int first, bool redraw,
              bool force) override;
  void ShowDisabled(bool redraw) override { SetState(0, redraw); }

  int Create() override;
  bool HandleMessage(SkinMessage* message) override;
  void OnFocusLost(SkinElement* next, int reason, bool wasActive) override;
  void Show(bool redraw) override;
  void Hide(bool redraw) override;
  void Enable(bool redraw) override;
  void Disable(bool redraw) override;
};
