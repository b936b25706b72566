#include "guidanceui/ListRowPlacement.h"

#include <algorithm>

#include "skin/NumberedElementGenerator.h"
#include "skin/SkinContainer.h"

namespace list_rows {

void Attach(SkinElement* element, SkinContainer* list, const SkinRect& rect, int number) {
  NumberedElementGenerator::NameRow(element, list, number);
  element->SetFrame(list->GetFrame());
  element->SetParent(list->GetParent());
  element->Hide(false);
  element->SetBounds(rect.x1, rect.x2, rect.y1, rect.y2);
  element->Create();
  element->OnLoaded();
  // A row clones the list's description, "enablefocus" too; the focus must stay with the list,
  // whose keys move its page, or the focus given to the list would pass on to its first row,
  // which takes no key.
  element->SetCanTakeFocus(false);
  list->AddChild(element);
}

void Size(SkinElement* element, const SkinRect& rect, int minHeight) {
  // The text's own extent: its layout is built for the element's width now, not at the first paint.
  element->GetTextLayout();
  element->SetMinHeight(1);
  element->Resize(rect.Width(), std::max(element->GetExtentRect().Height() + 1, minHeight));
}

}  // namespace list_rows
