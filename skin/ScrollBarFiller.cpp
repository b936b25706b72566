/*
 * Ties a filler to its list: the name read from the element's properties must be there before
 * binding, which looks in the parent container for a list of that name.
 */
#include "skin/ScrollBarFiller.h"

#include "foundation/TextFunctions.h"
#include "skin/ScrollingTextList.h"
#include "skin/SkinContainer.h"

void ScrollBarFiller::ReadFillerProperties(SkinElement* element) {
  const char* owner = element->GetProperty("scrollbarowner");
  if (!owner) owner = element->GetProperty("listbox");
  if (owner) ownerName_ = owner;
  const char* placement = element->GetProperty("coordinatecalculation");
  automatic_ = placement && CompareTextsNoCase(placement, "automatic") == 0;
}

void ScrollBarFiller::BindToOwner(SkinElement* element) {
  ShowDisabled(false);
  SkinElement* parent = element->GetParent();
  if (owner_ || ownerName_.empty() || !parent || !parent->IsContainer()) return;
  owner_ = dynamic_cast<ScrollingTextList*>(static_cast<SkinContainer*>(parent)->FindChildByName(ownerName_.c_str()));
  if (owner_) owner_->SetFiller(this);
}

// The list's shown flag must already equal the wanted state, so the list sets it before showing or
// hiding its parts.
bool ScrollBarFiller::OwnerAllows(bool show) const { return !owner_ || owner_->AreBarsShown() == show; }
