/*
 * Lets the element factory build a StandardKeybdDisplay for the skin name of that kind, giving
 * null if memory runs out.
 */
#include "destination/keyboard/KeyboardElementMakers.h"

#include <new>

#include "app/screen/AppElementFactory.h"
#include "destination/keyboard/StandardKeybdDisplay.h"

void AddKeyboardElementMakers(AppElementFactory& factory) {
  factory.AddElementMaker("StandardKeybdDisplay", [](SkinNode* node, AppElementFactory&) -> SkinElement* {
    return new (std::nothrow) StandardKeybdDisplay(node);
  });
}
