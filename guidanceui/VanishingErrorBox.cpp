/*
 * Joins a status table on creation and turns each change of its top value into an empty posted
 * event, whose handler reads the table afresh and shows or hides the text.
 */
#include "guidanceui/VanishingErrorBox.h"

#include "skin/SkinEvents.h"

VanishingErrorBox::~VanishingErrorBox() { Leave(); }

void VanishingErrorBox::Leave() {
  // Leaves the table actually joined, even if SetTable has since named another; a second call does
  // nothing.
  if (registered_ != nullptr) registered_->RemoveObserver(this);
  registered_ = nullptr;
}

int VanishingErrorBox::Create() {
  const int result = SkinText::Create();
  if (result != kCreated) return result;
  PriorityStateTable* table = table_ != nullptr ? table_ : PriorityStateTable::GetInstance();
  if (table != nullptr && registered_ == nullptr) {
    table->AddObserver(this);
    registered_ = table;
  }
  Refresh();
  return result;
}

void VanishingErrorBox::Destroy() {
  Leave();
  SkinText::Destroy();
}

void VanishingErrorBox::OnTopChanged() {
  if (IsCreated() && IsLoaded()) PostEvent(new SEV_USER);
}

void VanishingErrorBox::OnUserEvent(SEV_USER*) { Refresh(); }

void VanishingErrorBox::Refresh() {
  const int value = registered_ != nullptr ? registered_->GetTopValue(this) : 0;
  // Value 3 shows text 4003; 0, 1 or a missing or empty text hides the box.
  const char* text = value > 1 ? GetTextById(kFirstText + value) : nullptr;
  if (text == nullptr || *text == '\0') {
    Hide(true);
    return;
  }
  Show(true);
  SetText(text, true);
}
