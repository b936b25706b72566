/*
 * Paints a drop-down in layers: the bitmap of the current state, the framed text field, the shown
 * text and a filled triangle. The constructor reads the looks from the node's properties with the
 * enabled one first, because the others fill in what they lack from it. Create fixes the
 * triangle's points, which both the painting and the text's right limit read, so it has to run
 * before either. The pointer handlers keep apart whether a press is still held and which look is
 * shown.
 */
#include "guidanceui/DCFreeDestCountryDropDownBox.h"

#include <algorithm>
#include <memory>

#include "skin/BitmapReference.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinContainer.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinNode.h"
#include "skin/SkinPen.h"

namespace {

// The number of comma-separated items of a bitmap description.
int ItemCount(const char* text) {
  // One more than the commas: "20,0,0,30,30" gives 5.
  int count = 1;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ',') ++count;
  }
  return count;
}

// The text field's border and the text leave this much room on either side.
constexpr int kTextMargin = 5;

}  // namespace

DCFreeDestCountryDropDownBox::DCFreeDestCountryDropDownBox(SkinNode* node) : TextDropDownBox(node) {
  SkinDrawingFactory* drawing = SkinDrawingFactory::Get();
  if (node == nullptr || drawing == nullptr) return;
  const std::pair<const char*, std::unique_ptr<BitmapReference> StateBitmapSet::*> looks[] = {
      {"enabled", &StateBitmapSet::enabled},
      {"pushed", &StateBitmapSet::pushed},
      {"focussed", &StateBitmapSet::focussed},
      {"disabled", &StateBitmapSet::disabled},
  };
  for (const auto& [name, member] : looks) {
    const char* description = node->GetProperty(name);
    if (description == nullptr || *description == '\0') continue;
    bool hasColour = false;
    std::unique_ptr<BitmapReference> look(drawing->CreateBitmapReference(description, node->bitmaps, hasColour));
    if (!look) continue;
    // One look reported with a colour is enough to make the background transparent; a later look
    // without one does not set it back.
    if (hasColour) SetBackgroundMode(kBgTransparent);
    if (member != &StateBitmapSet::enabled) InheritLook(*look, ItemCount(description));
    looks_.*member = std::move(look);
  }
}

DCFreeDestCountryDropDownBox::~DCFreeDestCountryDropDownBox() = default;

void DCFreeDestCountryDropDownBox::InheritLook(BitmapReference& look, int items) const {
  const BitmapReference* enabled = looks_.enabled.get();
  if (enabled == nullptr) return;
  // With 5 items both flags are set; with a count such as 6 or 9 neither is, and the look keeps
  // what its own text gave.
  const bool position = items == 5 || items == 8;
  const bool colour = items == 5 || items == 7;
  if (position) {
    int x = 0;
    int y = 0;
    enabled->GetPosition(x, y);
    look.SetPosition(x, y);
  }
  if (colour) look.SetTransparentColour(enabled->GetTransparentColour());
}

// For a text rectangle of x 0 to 199 and y 10 to 39, h is 30, t and b are 10 and u is 11. The
// corners are then (190,20), (179,20) and (185,30).
void DCFreeDestCountryDropDownBox::ArrowFor(const SkinRect& textRect, SkinPoint (&points)[3]) {
  const int h = textRect.y2 - textRect.y1 + 1;
  const int t = h / 3;
  // The middle third takes the rounding remainder: a height of 31 gives t 10 and b 11.
  const int b = h - 2 * t;
  // Makes the top side about 1.155 times the height, the proportion of an equilateral triangle.
  const int u = static_cast<int>(b * 1.154700538);
  // Counted from the element's left edge: the text field starts there in every skin that uses it.
  const int right = (textRect.x2 - textRect.x1) - t + 1;
  const int top = textRect.y1 + t;
  points[0] = SkinPoint{right, top};
  points[1] = SkinPoint{right - u, top};
  points[2] = SkinPoint{right - u / 2, top + b};
}

int DCFreeDestCountryDropDownBox::Create() {
  const int result = TextDropDownBox::Create();
  SkinContainer* popup = GetPopupForm();
  if (popup != nullptr && popup->IsCreated()) {
    const int x = GetX() + textRect_.x1;
    const int y = GetY() + textRect_.y2;
    // The bounds are inclusive and given as x pair, then y pair. The popup's first row lies on the
    // text field's bottom line: with that line at 139 and a height of 120 it covers 139 to 258.
    popup->SetBounds(x, x + popupWidth_ - 1, y, y + popupHeight_ - 1);
  }
  ArrowFor(textRect_, arrow_);
  return result;
}

std::vector<SkinElement::DrawnText> DCFreeDestCountryDropDownBox::GetDrawnTexts() {
  // The text ends before the triangle, which would cover its last letters.
  SkinRect text = textRect_;
  text.x1 += kTextMargin;
  // Point 1 is the triangle's left corner: with x2 at 199 and that corner at 179 the text ends at
  // 174, not 194.
  text.x2 = std::min(text.x2 - kTextMargin, arrow_[1].x - kTextMargin);
  return {{GetShownText(), text, textFlags_ | SkinCanvas::kShortenToFit, GetWordBreakChars(), 1,
           GetFontId() >= 0 ? GetFontId() : 0}};
}

void DCFreeDestCountryDropDownBox::Repaint() {
  Invalidate();
  Update();
}

void DCFreeDestCountryDropDownBox::OnPointerDown(int x, int y) {
  if (!pushed_) {
    pushed_ = true;
    look_ = kPushedLook;
    Repaint();
  }
  TextDropDownBox::OnPointerDown(x, y);
}

void DCFreeDestCountryDropDownBox::OnPointerUp(int x, int y) {
  if (x < 0 || y < 0 || !GetLocalRect().Contains(x, y)) {
    // The drop-down below closes its popup and repaints anyway.
    pushed_ = false;
    look_ = kNormalLook;
  } else if (pushed_) {
    // The state is reset before Repaint, which would otherwise draw the pushed look once more.
    pushed_ = false;
    look_ = kNormalLook;
    Repaint();
  }
  DropDownBase::OnPointerUp(x, y);
}

void DCFreeDestCountryDropDownBox::OnPointerEnter() {
  TextDropDownBox::OnPointerEnter();
  // Leaving does not end a press, so a pointer that returns while still held gets the pushed look
  // back.
  if (!pushed_) return;
  look_ = kPushedLook;
  Repaint();
}

void DCFreeDestCountryDropDownBox::OnPointerLeave() {
  TextDropDownBox::OnPointerLeave();
  if (!pushed_) return;
  look_ = kNormalLook;
  Repaint();
}

BitmapReference* DCFreeDestCountryDropDownBox::GetShownLook() {
  // Disabled wins over pushed, and pushed over focus. A missing focussed look falls back to the
  // enabled one, while a missing disabled or pushed look gives null and no bitmap is drawn.
  if (!IsEnabled()) return looks_.disabled.get();
  if (look_ == kPushedLook) return looks_.pushed.get();
  if (look_ != kNormalLook) return nullptr;
  if (HasFocus() && looks_.focussed) return looks_.focussed.get();
  return looks_.enabled.get();
}

void DCFreeDestCountryDropDownBox::PaintContent(SkinCanvas* canvas) {
  if (canvas == nullptr) return;
  if (BitmapReference* look = GetShownLook()) look->Draw(canvas);
  const SkinPen pen(1, textColour_);
  const SkinBrush field(backgroundColour_, SkinBrush::kSolid);
  // The canvas is given addresses of locals, so pen and brushes have to live until the last
  // drawing call that uses them.
  canvas->SetPen(&pen);
  canvas->SetBrush(&field);
  canvas->DrawRect(textRect_);
  canvas->SelectFont(GetFontId() >= 0 ? GetFontId() : 0);
  for (const DrawnText& text : GetDrawnTexts()) {
    canvas->DrawTextInRect(text.text.c_str(), text.rect, text.flags, text.breakChars, text.maxLines, 0);
  }
  const SkinBrush arrow(textColour_, SkinBrush::kSolid);
  canvas->SetBrush(&arrow);
  canvas->DrawPolygon(arrow_, 3);
}
