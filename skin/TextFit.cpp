#include "skin/TextFit.h"

#include <algorithm>
#include <cstring>

#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"
#include "skin/TextLayout.h"

namespace {

// Where a run of `size` pixels starts in [low, high] under the alignment (start, centre or end).
int AlignedStart(int low, int high, int size, bool centre, bool end) {
  if (centre) return low + (high - low + 1 - size) / 2;
  if (end) return high - size + 1;
  return low;
}

void CollectPlacements(SkinElement& element, std::vector<TextPlacement>& out) {
  if (!element.IsVisible()) return;
  TextPlacement placement;
  if (PlaceElementText(element, placement)) out.push_back(placement);
  if (element.IsContainer()) {
    for (SkinElement* child : static_cast<SkinContainer&>(element).GetChildren()) {
      if (child != nullptr) CollectPlacements(*child, out);
    }
  }
}

std::string Described(const TextPlacement& placement) {
  const char* name = placement.element->GetName();
  return std::string(name != nullptr ? name : "?") + " \"" + placement.element->GetText() + "\"";
}

}  // namespace

bool PlaceElementText(SkinElement& element, TextPlacement& placement) {
  const char* text = element.GetText();
  if (text == nullptr || std::strspn(text, " ") == std::strlen(text) || !element.IsVisible() || element.IsContainer()) {
    return false;
  }
  // A layout that leaves an element no room, at most a pixel (a title the narrow screen drops),
  // shows none of its text.
  const SkinRect own = element.SkinElement::GetLocalRect();
  if (own.Width() <= 1 || own.Height() <= 1) return false;
  TextLayout* layout = element.GetTextLayout();
  if (layout == nullptr) return false;
  const SkinRect area = element.GetTextDrawArea();
  int width = 0;
  for (const TextLayout::Line& line : layout->GetLines()) width = std::max(width, line.width);
  const int height = layout->GetTotalHeight();
  const int flags = element.GetAlignFlags();
  const int x = AlignedStart(area.x1, area.x2, width, (flags & SkinElement::kAlignCentre) != 0,
                             (flags & SkinElement::kAlignRight) != 0);
  const int y = AlignedStart(area.y1, area.y2, height, (flags & SkinElement::kAlignMiddle) != 0,
                             (flags & SkinElement::kAlignBottom) != 0);
  const SkinRect ink{x, x + std::max(width, 1) - 1, y, y + std::max(height, 1) - 1};
  placement.element = &element;
  placement.fits = ink.x1 >= own.x1 && ink.x2 <= own.x2 && ink.y1 >= own.y1 && ink.y2 <= own.y2;
  placement.ink = element.RectToScreen(ink);
  return true;
}

std::vector<std::string> TextFitProblems(SkinElement& top) {
  std::vector<TextPlacement> placements;
  CollectPlacements(top, placements);
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < placements.size(); ++i) {
    if (!placements[i].fits) problems.push_back("cut " + Described(placements[i]));
    for (std::size_t j = i + 1; j < placements.size(); ++j) {
      if (placements[i].element->FindForm() == placements[j].element->FindForm() &&
          placements[i].ink.Overlaps(placements[j].ink)) {
        problems.push_back("overlap " + Described(placements[i]) + " " + Described(placements[j]));
      }
    }
  }
  return problems;
}
