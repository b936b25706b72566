// The text element ("skintext", also made for "skindynamictext"): shows its text through the
// element's text layout and scrolls it line by line when it is taller than the element.
#pragma once

#include "skin/ScrollableElement.h"

class SkinText : public ScrollableElement {
 public:
  static constexpr int kKind = 3;

  SkinText();
  explicit SkinText(SkinNode* node);

  void PaintContent(SkinCanvas* canvas) override;
  bool OnLoaded() override;
  void OnResized(const SkinRect& oldRect) override;
  // Stores the text, lays it out again and repaints when asked.
  void SetText(const char* text, bool redraw) override;
  // A vertical request makes its position the first line shown; true when that changed.
  bool OnScroll(ScrollMessage* message) override;
  void RecalcViewport() override;

  // Lays the text out again and shows it from the first line.
  void Relayout();
  bool IsScrollable() const { return scrollable_; }

 private:
  void Init();

  bool scrollable_ = false;
};
