/*
 * Builds one row element for a list entry, either a button or an icon, from the container's node.
 * The element is named, given a parent, placed and created before it joins the container.
 * Selection look, text and state follow, and the height is settled last because it depends on the
 * text.
 */
#include "skin/NumberedElementGenerator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "skin/ListEntry.h"
#include "skin/SkinButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinIcon.h"

void NumberedElementGenerator::NameRow(SkinElement* element, SkinContainer* parent, int number) {
  // Row 3 of a container named "list" becomes "list3"; without a container name it is just "3".
  const std::string name = std::string(parent->GetName() ? parent->GetName() : "") + std::to_string(number);
  char* owned = new char[name.size() + 1];
  std::memcpy(owned, name.c_str(), name.size() + 1);
  element->SetName(owned);
  element->SetOwnsName(1, false);
}

SkinElement* NumberedElementGenerator::Generate(const ListEntry& entry, SkinContainer* parent, const SkinRect& rect,
                                                int minHeight, int number, bool focusedSelection, bool selected) {
  if (!parent || (kind_ != kButton && kind_ != kIcon)) return nullptr;
  SkinButton* button = nullptr;
  SkinIcon* icon = nullptr;
  SkinElement* element = nullptr;
  if (kind_ == kButton) {
    element = button = new SkinButton(parent->GetNode(), true);
  } else {
    element = icon = new SkinIcon(parent->GetNode(), true);
  }
  NameRow(element, parent, number);
  element->SetParent(parent->GetParent());
  element->Hide(false);
  element->SetBounds(rect.x1, rect.x2, rect.y1, rect.y2);
  element->Create();
  element->OnLoaded();
  parent->AddChild(element);

  if (button) {
    button->SetCanTakeFocus(false);
    // A button changes its look only for a selection with focus; plain selected affects just its
    // text and state below.
    if (focusedSelection) {
      button->SetHighlight(true);
      button->SetSelected(true);
    }
  } else {
    if (focusedSelection) icon->SetSelected(true);
    if (selected) icon->SetUseSelectedColour(true);
  }

  const std::optional<std::string>& text = selected && entry.selectedText ? entry.selectedText : entry.text;
  element->SetText(text ? text->c_str() : nullptr, true);
  // A negative selectedState means the entry has none, so a selected row falls back to the normal
  // state.
  const int state = selected && entry.selectedState >= 0 ? entry.selectedState : entry.state;
  if (button) {
    button->SetIconIndex(state, false);
  } else {
    icon->SetIconIndex(state, false);
  }

  // The text's own extent: its layout is built for the element's width now, not at the first paint.
  element->GetTextLayout();
  element->SetMinHeight(1);
  // The row grows with its text but never falls below minHeight: with minHeight 24, a text 18 high
  // gives 24 and one 40 high gives 40.
  element->Resize(rect.Width(), std::max(element->GetExtentRect().Height(), minHeight));
  return element;
}
