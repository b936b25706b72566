// The text drop-down ("textdropdownbox"): shows the selected row of the text list in its popup,
// with a small downward arrow; the void text ("voidentry", else "---") stands for no selection.
#pragma once

#include <string>

#include "foundation/Colour.h"
#include "skin/DropDownBase.h"
#include "skin/SkinPen.h"

class TextDropDownBox : public DropDownBase {
 public:
  static constexpr int kKind = 29;

  explicit TextDropDownBox(SkinNode* node);

  int Create() override;
  void PaintContent(SkinCanvas* canvas) override;
  // The shown text in its field.
  std::vector<DrawnText> GetDrawnTexts() override;

  const std::string& GetShownText() const { return shownText_; }
  int GetTextHeight() const { return textHeight_; }
  // The arrow's height and width.
  int GetArrowHeight() const { return arrowHeight_; }
  int GetArrowWidth() const { return arrowWidth_; }
  const SkinPoint* GetArrow() const { return arrow_; }

 protected:
  void ShowSelection(bool useEmptyText, const char* text) override;

 private:
  bool automaticHeight_ = false;
  int lines_ = 1;
  int textHeight_ = 0;
  std::string voidText_ = "---";
  std::string shownText_;
  SkinPoint arrow_[3] = {};
  int arrowHeight_ = 0;
  int arrowWidth_ = 0;
  bool arrowShown_ = true;
  int horizontalDistance_ = 5;
  int verticalDistance_ = 3;
  Colour highlightedTextColour_;
  Colour highlightedBackgroundColour_;
  SkinRect highlight_{-1, -1, -1, -1};
  bool highlightFromCoordinates_ = false;
};
