// The text display of the character-picker keyboard ("ddpkeybddisplay"): the text with a "|"
// cursor at its end; a text too wide is drawn right-aligned so that its end stays visible.
#pragma once

#include <string>

#include "skin/SkinElement.h"

class DdpKeybdDisplay : public SkinElement {
 public:
  static constexpr char kClassName[] = "ddpkeybddisplay";
  static constexpr int kMaxChars = 50;

  explicit DdpKeybdDisplay(SkinNode* node);
  // At most kMaxChars characters, then the cursor.
  void SetText(const char* text, bool redraw) override;
  // The text without the cursor.
  const char* GetEnteredText() const { return entered_.c_str(); }
  void PaintContent(SkinCanvas* canvas) override;

 private:
  std::string entered_;
};
