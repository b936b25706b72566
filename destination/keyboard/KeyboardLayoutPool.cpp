/*
 * Creates the keyboards on demand and owns them, so callers get bare pointers that hold until the
 * pool goes.
 */
#include "destination/keyboard/KeyboardLayoutPool.h"

#include <new>

#include "destination/keyboard/DdpKeyboard.h"
#include "destination/keyboard/PhoneKeyboard.h"
#include "destination/keyboard/StandardKeyboard.h"
#include "foundation/TextFunctions.h"

KeyboardLayoutPool::~KeyboardLayoutPool() {
  delete ddp_;
  delete phone_;
  delete standard_;
}

namespace {

template <typename T>
KeyboardBase* Made(T*& keyboard, bool& found) {
  if (!keyboard) keyboard = new (std::nothrow) T();
  // Tells that the name is known, also when the keyboard existed already; OpenKeyboard carries it
  // into the request's ownArea.
  found = true;
  return keyboard;
}

}  // namespace

KeyboardBase* KeyboardLayoutPool::GetKeyboard(const char* name, bool& found) {
  if (!name || !*name) return nullptr;
  if (CompareTexts(name, "ddpkeyboard") == 0) return Made(ddp_, found);
  if (CompareTexts(name, "phonekeyboard") == 0) return Made(phone_, found);
  if (CompareTexts(name, "standardkeyboard") == 0) return Made(standard_, found);
  return nullptr;
}
