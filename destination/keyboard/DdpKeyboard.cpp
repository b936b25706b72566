/*
 * Lets the user enter text by stepping a multi-state button, the picker, through a row of
 * characters. The controller turns key messages on the picker into state changes, repeats them by
 * timer while a key is held, and appends the character of a state once the button reports its
 * action. The keyboard keeps the text in its display: each edit reads it, changes a copy and sets
 * it again, until the OK key hands it to the owner. Opening connects the controller before the
 * picker is looked up, in the form itself or else in a key block opened into it.
 */
#include "destination/keyboard/DdpKeyboard.h"

#include <cstdlib>
#include <cstring>

#include "destination/keyboard/DdpKeybdDisplay.h"
#include "foundation/TextFunctions.h"
#include "foundation/TimerManager.h"
#include "skin/NStateButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"

namespace {

// The kind is compared before the cast, so an element of another kind gives null, as a null
// element does.
NStateButton* AsNState(SkinElement* element) {
  return element && element->GetKind() == NStateButton::kKind ? static_cast<NStateButton*>(element) : nullptr;
}

}  // namespace

// ---- Controller: the picker's keys and the repeat timer.

DdpKeyboardController::DdpKeyboardController() : Timer(kDefaultTimerMs, true) {}

// While repeating, the timer manager holds a pointer to this object, which must be withdrawn
// before the object goes.
DdpKeyboardController::~DdpKeyboardController() { StopRepeat(); }

// The cast relies on the type test, so a keyboard of another type is refused and the current one
// stays. Null is accepted and detaches the controller.
bool DdpKeyboardController::SetKeyboard(KeyboardBase* keyboard) {
  if (keyboard && keyboard->GetKeyboardType() != DdpKeyboard::kType) return false;
  keyboard_ = static_cast<DdpKeyboard*>(keyboard);
  idProvider_ = nullptr;
  return true;
}

KeyboardBase* DdpKeyboardController::GetKeyboard() { return keyboard_; }

// Takes the jump width and repeat interval from the form's root. A missing or zero "jumpsteps"
// gives 1, while a negative one is kept and swaps the two directions. An interval of zero or less
// gives the default.
int DdpKeyboardController::Init(int argument) {
  SkinElement* root = keyboard_ ? keyboard_->GetRoot() : nullptr;
  jumpSteps_ = 1;
  int interval = kDefaultTimerMs;
  if (root) {
    const int steps = root->GetIntProperty("jumpsteps", 0);
    if (steps != 0) jumpSteps_ = steps;
    interval = root->GetIntProperty("timer", 0);
    if (interval <= 0) interval = kDefaultTimerMs;
  }
  SetInterval(interval);
  SetPeriodic(true);
  return argument;
}

void DdpKeyboardController::StartRepeat(int direction) {
  direction_ = direction;
  TimerManager* timers = TimerManager::Instance();
  if (!timers) return;
  // Adds the timer only if it could not be restarted, so a second press during a repeat does not
  // register it twice.
  if (!timers->Restart(this)) timers->Add(this);
  running_ = true;
}

void DdpKeyboardController::StopRepeat() {
  if (running_) {
    if (TimerManager* timers = TimerManager::Instance()) timers->Remove(this);
  }
  running_ = false;
}

// Moves the picker by one jump. Once the picker is gone the repeat ends itself here, so a timer
// still running does no harm after the form has closed.
void DdpKeyboardController::Step() {
  NStateButton* picker = AsNState(keyboard_ ? keyboard_->GetPicker() : nullptr);
  if (!picker) {
    StopRepeat();
    return;
  }
  const int count = picker->GetStateCount();
  if (count <= 0) return;
  const int step = direction_ == kBackwards ? -jumpSteps_ : jumpSteps_;
  // The remainder of a negative number is negative in C++, hence the second round. With 26 states,
  // going from state 1 by -3 gives -2, then 24; from 25 by 3 gives 28, then 2.
  const int state = ((picker->GetState() + step) % count + count) % count;
  picker->SetState(state, true);
}

bool DdpKeyboardController::HandleMessage(SkinElement* element, SkinMessage* message) {
  // The key block reader sees each message first, and its answer stands for whatever the picker
  // does not handle.
  const bool read = ReadKeyBlock(element, message);
  IKeyboardInput* ids = IdProvider();
  if (!keyboard_ || !element || !message || !ids || element->GetId() != ids->GetPickerId()) return read;
  // The release of a held key may go to another element once the focus has left, so the repeat has
  // to end here.
  if (message->type == SkinMessage::kFocusLost) {
    StopRepeat();
    return false;
  }
  if (message->type >= SkinMessage::kFirstStateAction) {
    NStateButton* picker = AsNState(element);
    const char* characters = element->GetProperty("characters");
    // The state is an index into the "characters" property: with "ABC", state 1 appends B. A state
    // past the end, such as 3, appends nothing.
    if (picker && characters && picker->GetState() >= 0 &&
        static_cast<std::size_t>(picker->GetState()) < std::strlen(characters)) {
      keyboard_->AppendChar(characters[picker->GetState()]);
    }
    return false;
  }
  if (message->type != SkinMessage::kKey) return read;
  const auto* key = dynamic_cast<KeyMessage*>(message);
  if (!key) return read;
  NStateButton* picker = AsNState(element);
  // Values 2 and 4 move one state per press, 3 and 5 jump and repeat until released, and 1 leaves
  // the picker for the OK key. Releases are consumed as well.
  switch (key->value) {
    case 1:
      if (key->down) {
        element->Hide(true);
        SkinElement* root = keyboard_->GetRoot();
        SkinElement* ok = root && root->IsContainer()
                              ? static_cast<SkinContainer*>(root)->FindChildById(ids->GetOkKeyId())
                              : nullptr;
        if (ok) ok->SetFocus();
      }
      return true;
    case 2:
      if (key->down && picker) picker->SetState(picker->GetPreviousState(), true);
      return true;
    case 4:
      if (key->down && picker) picker->SetState(picker->GetNextState(), true);
      return true;
    case 3:
    case 5:
      if (key->down) {
        // Starting comes first because it sets the direction that Step reads. The direct Step
        // makes the first jump at once instead of after one interval.
        StartRepeat(key->value == 3 ? kBackwards : kForwards);
        Step();
      } else {
        StopRepeat();
      }
      return true;
    default:
      return read;
  }
}

// ---- Keyboard.

DdpKeyboard::DdpKeyboard() { keyboardType_ = kType; }

DdpKeyboard::~DdpKeyboard() = default;

bool DdpKeyboard::Open(const char* text, const String* countryName, const int* countryNumbers,
                       CountryAliasTable* aliasTable) {
  const bool opened = KeyboardBase::Open(text, countryName, countryNumbers, aliasTable);
  if (!opened) return false;
  // Attached here as the other keyboards do; without it the picker and block keys would be dead.
  if (usesForm_ && root_) {
    // A controller set from outside is preferred to the built-in one. Init has to follow
    // SetKeyboard, since it reads the properties of that keyboard's root.
    if (!controller_) controller_ = &ownController_;
    controller_->SetKeyboard(this);
    controller_->Init(0);
  }
  SetText(text);
  // A keyboard form that holds the picker itself needs no key block: a block would only cover it.
  picker_ = idProvider_ ? FindInRoot(idProvider_->GetPickerId()) : nullptr;
  // Opening still succeeds when the block cannot be opened or holds no picker.
  if (picker_) {
    picker_->SetFocus();
  } else if (root_ && GetBlockName()) {
    SwitchBlock(GetBlockName());
  }
  return opened;
}

// The repeat is stopped before the form closes, because a step would reach for its picker.
void DdpKeyboard::Close() {
  ownController_.StopRepeat();
  KeyboardBase::Close();
  display_ = nullptr;
  picker_ = nullptr;
}

// The base class gets the first try; only the display is added here. The pointer kept is dropped
// again when the element reports its destruction.
SkinElement* DdpKeyboard::CreateElement(SkinNode* node) {
  if (SkinElement* element = KeyboardBase::CreateElement(node)) return element;
  const char* className = node ? node->GetProperty("class") : nullptr;
  if (!className || CompareTextsNoCase(className, DdpKeybdDisplay::kClassName) != 0) return nullptr;
  display_ = new DdpKeybdDisplay(node);
  return display_;
}

void DdpKeyboard::SetText(const char* text) {
  if (display_) display_->SetText(text, true);
}

// Null without a display, so callers test it before building a string from it.
const char* DdpKeyboard::GetText() { return display_ ? display_->GetEnteredText() : nullptr; }

void DdpKeyboard::AppendChar(char c) {
  std::string text = GetText() ? GetText() : "";
  // A full text keeps its length: the new character takes the last place.
  if (text.size() >= static_cast<std::size_t>(kMaxLength)) text.resize(kMaxLength - 1);
  text.push_back(c);
  SetText(text.c_str());
}

// Succeeds only if a picker is there afterwards. Painting is locked during the change, and each
// path after the lock releases it before setting the focus.
bool DdpKeyboard::SwitchBlock(const char* name) {
  if (!formOpener_ || !name || !controller_) return false;
  if (!root_) return false;
  root_->LockPaint();
  // The block is already open: its picker, perhaps hidden by key 1, is only shown again and keeps
  // its state.
  if (currentBlock_ == name && picker_) {
    picker_->Show(false);
    root_->UnlockPaint();
    picker_->SetFocus();
    return true;
  }
  // Copied first, as the name may point into text that closing the old block or assigning
  // currentBlock_ changes.
  const std::string block = name;
  if (!currentBlock_.empty()) formOpener_->CloseForm(currentBlock_.c_str(), false);
  // Set even if opening fails. The picker is then null, so a second call with this name tries
  // again instead of taking the short way above.
  currentBlock_ = block;
  const bool opened = formOpener_->OpenForm(block.c_str(), nullptr, controller_, this, root_, false);
  picker_ = opened && idProvider_ ? FindInRoot(idProvider_->GetPickerId()) : nullptr;
  root_->UnlockPaint();
  if (picker_) picker_->SetFocus();
  return opened && picker_;
}

bool DdpKeyboard::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!element || !message || !idProvider_) return false;
  const int id = element->GetId();
  // Has to come before the picker's messages are passed on, or a destroyed picker would stay in
  // picker_.
  if (message->type == SkinMessage::kDestroyed) {
    if (element == display_) display_ = nullptr;
    if (element == picker_) picker_ = nullptr;
    if (element == root_) root_ = nullptr;
    return false;
  }
  // A picker in the keyboard form itself reports to the keyboard, the form's handler; it is the
  // controller that steps it and takes its characters, as for a picker in a key block.
  if (id == idProvider_->GetPickerId()) return controller_ ? controller_->HandleMessage(element, message) : false;
  if (message->type == SkinMessage::kKey) {
    const auto* key = dynamic_cast<KeyMessage*>(message);
    if (!key || id != idProvider_->GetBackspaceKeyId() || key->value != 1) return false;
    // This key clears the whole text, while a tap on the same element below removes one character.
    if (key->down) {
      SetText("");
    } else {
      element->SetPressed(false);
      element->Invalidate();
    }
    return true;
  }
  if (message->type != SkinMessage::kTapAction) return false;
  if (id == idProvider_->GetOkKeyId()) {
    // A copy, because the display that holds the text may be gone once the owner reacts. An empty
    // text is handed over too.
    const std::string text = GetText() ? GetText() : "";
    if (owner_) owner_->AcceptText(text.c_str());
    Finish();
    return true;
  }
  if (id == idProvider_->GetBackspaceKeyId()) {
    std::string text = GetText() ? GetText() : "";
    if (!text.empty()) text.pop_back();
    SetText(text.c_str());
    return true;
  }
  if (id == idProvider_->GetBlockKey1Id()) {
    // The tap counts as handled even if the block could not be opened.
    SwitchBlock(KeyboardController::CachedBlockName(blockKey1Skin_, element));
    return true;
  }
  if (id == idProvider_->GetBlockKey3Id()) {
    SwitchBlock(KeyboardController::CachedBlockName(blockKey3Skin_, element));
    return true;
  }
  return false;
}
