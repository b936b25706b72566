// The text display of the phone keyboard ("phonekeybddisplay"): the typed text, then the letter
// still being chosen in its own colour ("VCColor" while the allowed-letters filter accepts it,
// "IVCColor" when not), then the cursor. A run too wide is drawn right-aligned so that its end
// stays in view. Properties: "background" (bitmap), "CursorDist" (default 2), "drawrectangle".
#pragma once

#include <string>

#include "foundation/Colour.h"
#include "destination/keyboard/StandardKeybdDisplay.h"

// The frame and background are the standard display's.
class PhoneKeybdDisplay : public StandardKeybdDisplay {
 public:
  static constexpr char kClassName[] = "phonekeybddisplay";
  static constexpr int kMaxChars = 50;

  explicit PhoneKeybdDisplay(SkinNode* node);
  // The text is cut to kMaxChars characters.
  void SetText(const char* text, bool redraw) override;
  void SetPending(const char* pending, bool accepted, bool redraw);
  const char* GetPendingText() const { return pending_.c_str(); }
  const Colour& GetPendingColour() const { return pendingColour_; }
  const Colour& GetAcceptedColour() const { return acceptedColour_; }
  const Colour& GetRefusedColour() const { return refusedColour_; }

  void PaintContent(SkinCanvas* canvas) override;

 private:
  std::string pending_;
  Colour pendingColour_;
  Colour acceptedColour_;
  Colour refusedColour_;
};
