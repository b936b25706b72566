#include "skin/TextFit.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "skin/SkinCanvas.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"
#include "skin/TextLayout.h"

namespace {

// The rectangle the letters of the layout's lines cover when drawn into the area with the
// alignment flags, as TextLayout::Draw places them: each line aligned on its own by its measured
// width, the block aligned vertically only when it is lower than the area (a higher one starts at
// the top and runs out at the bottom).
SkinRect InkOf(const TextLayout& layout, const SkinRect& area, int flags) {
  const int height = layout.GetTotalHeight();
  int y = area.y1;
  if (height < area.y2 - area.y1 + 1) {
    if (flags & SkinElement::kAlignBottom) y = area.y2 - height;
    if (flags & SkinElement::kAlignMiddle) y = area.y1 + ((area.y2 - area.y1 - height + 1) >> 1);
  }
  int left = INT_MAX;
  int right = INT_MIN;
  for (const TextLayout::Line& line : layout.GetLines()) {
    if (line.width <= 0) continue;
    int x = area.x1;
    if (flags & SkinElement::kAlignRight) x = area.x2 - line.width;
    if (flags & SkinElement::kAlignCentre) x = area.x1 + (area.x2 - area.x1 - line.width + 1) / 2;
    int inkLeft = 0, inkRight = 0;
    layout.LineInk(line, inkLeft, inkRight);
    if (inkRight <= inkLeft) continue;
    left = std::min(left, x + inkLeft);
    right = std::max(right, x + inkRight - 1);
  }
  if (left > right) left = right = area.x1;
  return SkinRect{left, right, y, y + std::max(height, 1) - 1};
}

// The placement of a laid-out text drawn into the area of the element (element coordinates).
void Place(SkinElement& element, const TextLayout& layout, const SkinRect& area, int flags, TextPlacement& placement) {
  const SkinRect own = element.SkinElement::GetLocalRect();
  const SkinRect ink = InkOf(layout, area, flags);
  placement.element = &element;
  placement.fits = ink.x1 >= own.x1 && ink.x2 <= own.x2 && ink.y1 >= own.y1 && ink.y2 <= own.y2;
  placement.shortened = layout.IsShortened();
  placement.inWord = layout.IsCutInWord();
  placement.ink = element.RectToScreen(ink);
}

bool Blank(const char* text) { return text == nullptr || std::strspn(text, " ") == std::strlen(text); }

// What painting draws, in its order (an element, then its children): the texts, and the elements
// that fill their rectangle and so cover what was drawn there before.
struct Painted {
  std::vector<TextPlacement> texts;
  std::vector<std::size_t> textOrder;
  std::vector<std::pair<SkinElement*, SkinRect>> covers;
  std::vector<std::size_t> coverOrder;
  std::size_t order = 0;
};

void CollectPlacements(SkinElement& element, Painted& out) {
  if (!element.IsVisible()) return;
  const std::size_t order = out.order++;
  if (element.GetBgMode() == SkinElement::kBgOpaque && !element.IsContainer()) {
    out.covers.emplace_back(&element, element.RectToScreen(element.SkinElement::GetLocalRect()));
    out.coverOrder.push_back(order);
  }
  TextPlacement placement;
  if (PlaceElementText(element, placement)) {
    out.texts.push_back(placement);
    out.textOrder.push_back(order);
  }
  for (TextPlacement& drawn : PlaceDrawnTexts(element)) {
    out.texts.push_back(std::move(drawn));
    out.textOrder.push_back(order);
  }
  if (element.IsContainer()) {
    for (SkinElement* child : static_cast<SkinContainer&>(element).GetChildren()) {
      if (child != nullptr) CollectPlacements(*child, out);
    }
  }
}

bool Contains(const SkinRect& outer, const SkinRect& inner) {
  return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}

std::string Described(const TextPlacement& placement) {
  const char* name = placement.element->GetName();
  return std::string(name != nullptr ? name : "?") + " \"" + placement.text + "\"";
}

}  // namespace

bool PlaceElementText(SkinElement& element, TextPlacement& placement) {
  const char* text = element.GetText();
  if (Blank(text) || !element.IsVisible() || element.IsContainer()) return false;
  // A layout that leaves an element no room, at most a pixel (a title the narrow screen drops),
  // shows none of its text.
  const SkinRect own = element.SkinElement::GetLocalRect();
  if (own.Width() <= 1 || own.Height() <= 1) return false;
  TextLayout* layout = element.GetTextLayout();
  if (layout == nullptr) return false;
  placement.text = text;
  Place(element, *layout, element.GetTextDrawArea(), element.GetAlignFlags(), placement);
  return true;
}

std::vector<TextPlacement> PlaceDrawnTexts(SkinElement& element) {
  std::vector<TextPlacement> placements;
  if (!element.IsVisible()) return placements;
  SkinCanvas* canvas = element.EnsureCanvas();
  if (canvas == nullptr) return placements;
  for (const SkinElement::DrawnText& drawn : element.GetDrawnTexts()) {
    if (Blank(drawn.text.c_str())) continue;
    // As SkinCanvas::DrawTextInRect lays it out.
    TextLayout layout(canvas);
    layout.Build(drawn.text.c_str(), drawn.fontId, Colour(), drawn.rect.x2 - drawn.rect.x1 + 1, drawn.breakChars,
                 (drawn.flags & SkinElement::kWordBreak) ? drawn.maxLines : 1);
    if (drawn.flags & SkinCanvas::kShortenToFit) layout.Shorten(TextLayout::kShortMark, drawn.flags);
    TextPlacement placement;
    placement.text = drawn.text;
    Place(element, layout, drawn.rect, drawn.flags, placement);
    placements.push_back(std::move(placement));
  }
  return placements;
}

std::vector<std::string> TextFitProblems(SkinElement& top) {
  Painted painted;
  CollectPlacements(top, painted);
  // A text that an element painted after it covers whole is not seen; one it covers in part is.
  std::vector<TextPlacement> placements;
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < painted.texts.size(); ++i) {
    const TextPlacement& text = painted.texts[i];
    bool hidden = false;
    std::string coveredBy;
    for (std::size_t c = 0; c < painted.covers.size() && !hidden; ++c) {
      const auto& [cover, rect] = painted.covers[c];
      if (painted.coverOrder[c] <= painted.textOrder[i] || cover == text.element || !rect.Overlaps(text.ink)) continue;
      if (Contains(rect, text.ink)) {
        hidden = true;
      } else if (coveredBy.empty()) {
        coveredBy = cover->GetName() != nullptr ? cover->GetName() : "?";
      }
    }
    if (hidden) continue;
    if (!coveredBy.empty()) problems.push_back("covered " + Described(text) + " by " + coveredBy);
    placements.push_back(text);
  }
  for (std::size_t i = 0; i < placements.size(); ++i) {
    if (!placements[i].fits || placements[i].inWord) {
      problems.push_back("cut " + Described(placements[i]));
    } else if (placements[i].shortened) {
      problems.push_back("short " + Described(placements[i]));
    }
    for (std::size_t j = i + 1; j < placements.size(); ++j) {
      if (placements[i].element->FindForm() == placements[j].element->FindForm() &&
          placements[i].ink.Overlaps(placements[j].ink)) {
        problems.push_back("overlap " + Described(placements[i]) + " " + Described(placements[j]));
      }
    }
  }
  return problems;
}
