// Ends the program when the element with id 121 (the skin's quit button) fires its action. A
// settings screen hands it to the forms that carry that button.
#pragma once

#include "skin/SkinMessageHandler.h"

class ExitKeyListener : public SkinMessageHandler {
 public:
  static constexpr int kExitElementId = 121;

  // Asks the skin manager to end the program with code 0 on the button action of element 121
  // (and consumes it); every other message is left to others.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
};
