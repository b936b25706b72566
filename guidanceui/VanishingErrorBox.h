// A text box ("VanishingErrorBox") that shows the most urgent status of the program's status table
// as skin text 4000 + value and hides itself while there is none. Value 1 is the plain "all is
// well" of the table's slots and is never shown.
//
// The table tells the box on whatever thread changed a slot, under its lock; the box then only
// posts a user event and reads the table again on the user-interface thread.
#pragma once

#include "skin/PriorityStateTable.h"
#include "skin/SkinText.h"

class VanishingErrorBox : public PriorityStateObserver, public SkinText {
 public:
  static constexpr const char* kClassName = "VanishingErrorBox";
  static constexpr int kFirstText = 4000;

  explicit VanishingErrorBox(SkinNode* node) : SkinText(node) {}
  ~VanishingErrorBox() override;

  // The table to follow; the program-wide one when none is given.
  void SetTable(PriorityStateTable* table) { table_ = table; }

  int Create() override;
  void Destroy() override;
  void OnUserEvent(SEV_USER* event) override;
  void OnTopChanged() override;
  // Shows the text of the top value, or hides.
  void Refresh();

 private:
  void Leave();

  PriorityStateTable* table_ = nullptr;
  PriorityStateTable* registered_ = nullptr;
};
