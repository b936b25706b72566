#include "guidanceui/ListRowPlacement.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "skin/SkinContainer.h"

namespace list_rows {

void Attach(SkinElement* element, SkinContainer* list, const SkinRect& rect, int number) {
  const std::string name = std::string(list->GetName() ? list->GetName() : "") + std::to_string(number);
  char* owned = new char[name.size() + 1];
  std::memcpy(owned, name.c_str(), name.size() + 1);
  element->SetName(owned);
  element->SetOwnsName(1, false);
  element->SetFrame(list->GetFrame());
  element->SetParent(list->GetParent());
  element->Hide(false);
  element->SetBounds(rect.x1, rect.x2, rect.y1, rect.y2);
  element->Create();
  element->OnLoaded();
  list->AddChild(element);
}

void Size(SkinElement* element, const SkinRect& rect, int minHeight) {
  // The text's own extent: its layout is built for the element's width now, not at the first paint.
  element->GetTextLayout();
  element->SetMinHeight(1);
  element->Resize(rect.Width(), std::max(element->GetExtentRect().Height() + 1, minHeight));
}

}  // namespace list_rows
