/*
 * Lets letters be typed by pressing a key repeatedly, as on a phone. Presses come from the block
 * buttons through the controller, or as characters of hardware keys, and meet in PressKey, which
 * holds one pending letter and starts a timer. When the timer runs out or OK is tapped,
 * CommitPending appends that letter and may change between capital and small blocks. UpdateDisplay
 * then passes the text to the display, the OK key, the hint, the result list and the
 * sub-controller. The pending key, letter, mode and timer flag belong together and have to be
 * reset together.
 */
#include "destination/keyboard/PhoneKeyboard.h"

#include <cstdlib>
#include <cstring>

#include "destination/keyboard/PhoneKeybdDisplay.h"
#include "foundation/SkinManager.h"
#include "foundation/String.h"
#include "foundation/TextFunctions.h"
#include "foundation/TimerManager.h"
#include "skin/DropDown.h"
#include "skin/NStateButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"
#include "skin/VirtualDataTextListBox.h"

namespace {

constexpr char kDefaultHardKeys[] = "ABC\\DEF\\GHI\\JKL\\MNO\\PQRS\\TUV\\WXYZ\\0\\1\\2\\3\\4\\5\\6\\7\\8\\9";
constexpr char kBigBlock[] = "KeyboardBlockAlphaBig";
constexpr char kSmallBlock[] = "KeyboardBlockAlphaSmall";
constexpr char kAlphaBlock[] = "PhoneKeyboardBlockAlpha";
constexpr char kLettersLabel[] = "LettersLabel";

// The kind is compared before the cast, so another element or null gives null and callers can take
// that as "not a multi-letter key".
NStateButton* AsNState(SkinElement* element) {
  return element && element->GetKind() == NStateButton::kKind ? static_cast<NStateButton*>(element) : nullptr;
}

bool IsBlock(const char* current, const char* name) { return current && CompareTexts(current, name) == 0; }

}  // namespace

// Fills in %s, %c and %s in this order without printf, since the format is a skin text: anything
// else, such as "%d", is copied as it stands and reads no argument. "%s[%c]%s" with "A", 'B' and
// "C" gives "A[B]C", and "%%" gives one percent sign.
void FormatPhoneLetters(char* out, int outSize, const char* format, const char* before, char letter,
                        const char* after) {
  if (!out || outSize <= 0) return;
  std::string text;
  const char expected[] = {'s', 'c', 's'};
  int next = 0;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (*p == '%' && p[1] == '%') {
      text.push_back('%');
      ++p;
      continue;
    }
    if (*p == '%' && next < 3 && p[1] == expected[next]) {
      if (next == 0) text += before ? before : "";
      if (next == 1) text.push_back(letter);
      if (next == 2) text += after ? after : "";
      ++next;
      ++p;
      continue;
    }
    text.push_back(*p);
  }
  // One place is kept for the end mark: with outSize 4, "A[B]C" becomes "A[B".
  const std::size_t room = static_cast<std::size_t>(outSize - 1);
  if (text.size() > room) text.resize(room);
  std::memcpy(out, text.c_str(), text.size() + 1);
}

// ---- Key selector.

int PhoneKeySelector::Select(int index) {
  // A button reports its former state; a hardware key just moves its index, ignores one out of
  // range and reports 0.
  if (NStateButton* button = AsNState(element)) {
    const int previous = button->GetState();
    button->SetState(index, true);
    return previous;
  }
  if (hardKey && index >= 0 && index < hardKey->letterCount) hardKey->index = index;
  return 0;
}

// The number of letters the key cycles through, 0 for an empty selector; PressKey enters a key
// with at most one letter at once.
int PhoneKeySelector::GetCount() const {
  if (NStateButton* button = AsNState(element)) return button->GetStateCount();
  return hardKey ? hardKey->letterCount : 0;
}

// ---- Controller of the key blocks.

bool PhoneKeyboardController::SetKeyboard(KeyboardBase* keyboard) {
  // The type check makes the cast below valid. Null passes it and detaches the controller.
  if (keyboard && keyboard->GetKeyboardType() != PhoneKeyboard::kType) return false;
  keyboard_ = static_cast<PhoneKeyboard*>(keyboard);
  idProvider_ = nullptr;
  return true;
}

KeyboardBase* PhoneKeyboardController::GetKeyboard() { return keyboard_; }

bool PhoneKeyboardController::HandleMessage(SkinElement* element, SkinMessage* message) {
  // The base reads the message first; its answer is the result wherever nothing below takes the
  // message.
  const bool read = ReadKeyBlock(element, message);
  IKeyboardInput* ids = IdProvider();
  if (!keyboard_ || !element || !message || !ids) return read;
  const int id = element->GetId();
  if (id == ids->GetBackspaceKeyId()) {
    if (message->type == SkinMessage::kPointerHeld) {
      // Holding the key clears the whole text; a tap takes one step back, or clears all when the
      // key has the property "deletemode".
      keyboard_->Backspace(SkinMessage::kLongPressAction);
      return true;
    }
    if (message->type == SkinMessage::kTapAction) {
      keyboard_->Backspace(SkinMessage::kTapAction, element->HasProperty("deletemode"));
      return true;
    }
  }
  if (message->type == SkinMessage::kTapAction) {
    // Stops the timer without committing, because what the tapped key is decides how the pending
    // letter has to be committed.
    const bool pending = keyboard_->StopMultiTap(false);
    const int blockKeys[] = {ids->GetBlockKey1Id(), ids->GetBlockKey2Id(), ids->GetBlockKey3Id()};
    for (int slot = 0; slot < 3; ++slot) {
      if (id == blockKeys[slot]) {
        // Committed without the automatic change of block, as the user is choosing a block just
        // now.
        if (pending) keyboard_->CommitPending(false);
        keyboard_->SwitchBlock(CachedBlockName(blocks_[slot], element));
        return true;
      }
    }
    // The pending letter goes in before the new one, which keeps the order typed. The tapped key
    // then adds the first of its letters, if it has any.
    if (pending) keyboard_->CommitPending(true);
    const char* letters = keyboard_->GetKeyLetters(element->GetName());
    if (letters && *letters) keyboard_->AppendChar(letters[0]);
    return read;
  }
  if (message->type >= SkinMessage::kFirstStateAction) {
    SkinElement* root = keyboard_->GetRoot();
    SkinElement* key = root && root->IsContainer() ? static_cast<SkinContainer*>(root)->FindChildById(id) : nullptr;
    NStateButton* button = AsNState(key);
    if (!button) return read;
    const char* letters = keyboard_->GetKeyLetters(button->GetName());
    // The state before this press is the index of the letter: with "ABC" and previous state 1 the
    // letter is 'B'. A position outside the letters gives '-'.
    const int position = button->GetPreviousState();
    char letter = '-';
    if (letters && position >= 0 && static_cast<std::size_t>(position) < std::strlen(letters)) {
      letter = letters[position];
    }
    keyboard_->PressKey(button, nullptr, letter);
    return true;
  }
  return read;
}

// ---- Keyboard.

PhoneKeyboard::PhoneKeyboard() : Timer(kDefaultTimerMs, false) { keyboardType_ = kType; }

PhoneKeyboard::~PhoneKeyboard() {
  // A keyboard that goes while a letter is being chosen must not leave its timer registered.
  StopTimer();
}

const char* PhoneKeyboard::GetDefaultHardKeyLetters() { return kDefaultHardKeys; }

void PhoneKeyboard::StartTimer() {
  TimerManager* timers = TimerManager::Instance();
  if (!timers) return;
  // A timer still registered is restarted, which gives the user the full interval again after each
  // press; otherwise it is added. Without a timer manager multiTapActive_ keeps its value.
  if (!timers->Restart(this)) timers->Add(this);
  multiTapActive_ = true;
}

void PhoneKeyboard::StopTimer() {
  // Only a running choice has a timer to remove, so the call does no harm at any other time.
  if (multiTapActive_) {
    if (TimerManager* timers = TimerManager::Instance()) timers->Remove(this);
  }
  multiTapActive_ = false;
}

SkinElement* PhoneKeyboard::LettersLabel() {
  // Looked up on every use, so no pointer is kept to a label that may go with its form.
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->FindElement(kLettersLabel) : nullptr;
}

void PhoneKeyboard::HideLettersLabel() {
  if (SkinElement* label = LettersLabel()) {
    label->Hide(true);
    label->SetText("", false);
  }
}

void PhoneKeyboard::ClearPending() {
  // Mode 0 means no letter, 1 an allowed and 2 a refused one. pendingKey_ is not touched; callers
  // that end a choice clear it themselves.
  pendingChar_[0] = '\0';
  pendingMode_ = 0;
}

bool PhoneKeyboard::Open(const char* text, const String* countryName, const int* countryNumbers,
                         CountryAliasTable* aliasTable) {
  const bool opened = KeyboardBase::Open(text, countryName, countryNumbers, aliasTable);
  if (!opened) return false;
  if (SkinElement* label = LettersLabel()) {
    label->Hide(true);
    // The label's own text is the format for FormatPhoneLetters. It is saved before the label is
    // emptied, and PressKey fills and shows the label later.
    const char* format = label->GetText();
    std::strncpy(lettersFormat_, format ? format : "", kLettersFormatSize - 1);
    lettersFormat_[kLettersFormatSize - 1] = '\0';
    label->SetText("", false);
  }
  ClearPending();
  int interval = kDefaultTimerMs;
  if (usesForm_ && root_) {
    // Painting stays locked until text and key block are in place, so that the form is drawn once
    // and complete.
    root_->LockPaint();
    if (!controller_) controller_ = &ownController_;
    controller_->SetKeyboard(this);
    controller_->Init(0);
    interval = root_->GetIntProperty("timer", 0);
    // A missing, zero or negative "timer" property gives the default interval.
    if (interval <= 0) interval = kDefaultTimerMs;
    const int size = root_->GetIntProperty("displaytextsize", 0);
    // The display holds kMaxChars characters; a larger size would lose what it cannot show.
    maxLength_ = size <= 0 || size > kDefaultMaxLength ? kDefaultMaxLength : size;
    SkinElement* list = idProvider_ ? FindInRoot(idProvider_->GetResultListId()) : nullptr;
    // The kind is checked here because the list is later cast without another check; an element of
    // another kind counts as no list.
    resultList_ = list && list->GetKind() == VirtualDataTextListBox::kKind ? list : nullptr;
    if (resultList_) static_cast<VirtualDataTextListBox*>(resultList_)->SetDataProvider(this);
    if (hasHint_ && idProvider_) {
      if (SkinElement* hint = FindInRoot(idProvider_->GetHintLabelId())) hint->SetText(hintText_.c_str(), false);
    }
  }
  SetInterval(interval);
  // The timer fires once for each start; PressKey starts it again with each press of a
  // multi-letter key.
  SetPeriodic(false);
  SetText(text);
  if (root_) {
    SwitchBlock(GetBlockName());
    root_->UnlockPaint();
    root_->Invalidate();
  }
  return opened;
}

void PhoneKeyboard::Close() {
  // Stopped first, so the timer cannot commit a letter into a keyboard that is already closed.
  StopTimer();
  KeyboardBase::Close();
  pendingKey_.Clear();
  ClearPending();
  resultText_.clear();
  // List and display belong to the form, which the owner deletes after this call. From here on
  // GetText gives null, so the text has to be fetched earlier.
  resultList_ = nullptr;
  display_ = nullptr;
}

void PhoneKeyboard::OnTimer() {
  // The choice ends here: the letter is committed if it was allowed and dropped if not.
  multiTapActive_ = false;
  CommitPending(true);
}

SkinElement* PhoneKeyboard::CreateElement(SkinNode* node) {
  // The base class is asked first; only what it does not make is tried as the phone display.
  if (SkinElement* element = KeyboardBase::CreateElement(node)) return element;
  const char* className = node ? node->GetProperty("class") : nullptr;
  if (!className || CompareTextsNoCase(className, PhoneKeybdDisplay::kClassName) != 0) return nullptr;
  auto* display = new PhoneKeybdDisplay(node);
  // Remembered for GetText and UpdateDisplay without owning it; Close and the display's kDestroyed
  // message clear the pointer.
  display_ = display;
  return display;
}

// The letter still being chosen is not part of this text until CommitPending appends it.
const char* PhoneKeyboard::GetText() { return display_ ? display_->GetText() : nullptr; }

void PhoneKeyboard::SetText(const char* text) {
  ClearPending();
  UpdateDisplay(text);
}

// The text's way out to display, keys, list and sub-controller. Null and an empty text differ:
// null leaves the hint's visibility alone and is handed to the sub-controller as null.
void PhoneKeyboard::UpdateDisplay(const char* text) {
  const std::string value = text ? text : "";  // text may be the display's own
  if (display_) {
    display_->SetText(value.c_str(), false);
    display_->SetPending(pendingChar_, pendingMode_ == 1, true);
  }
  // With this property the OK key is hidden while the typed text is empty; a letter only pending
  // does not bring it back.
  if (root_ && idProvider_ && root_->HasProperty("EmptyStringNotAllowed")) {
    ShowElement(idProvider_->GetOkKeyId(), !value.empty());
  }
  if (hasHint_ && root_ && idProvider_) {
    if (SkinElement* hint = FindInRoot(idProvider_->GetHintLabelId())) {
      hint->SetText(hintText_.c_str(), false);
      if (text) {
        if (value.empty()) {
          hint->Show(true);
        } else {
          hint->Hide(true);
        }
      }
    }
  }
  if (resultSource_) {
    // The list already searches with the pending letter: "Ber" with 'l' pending looks for "Berl",
    // while the sub-controller below still gets "Ber".
    resultText_ = value + pendingChar_;
    if (resultList_) {
      auto* list = static_cast<VirtualDataTextListBox*>(resultList_);
      // Reloading can make GetEntries select an entry. While the flag is set HandleMessage ignores
      // selections, which would otherwise replace the typed text by the entry.
      filling_ = true;
      list->Reload(false);
      filling_ = false;
      if (GetEntryCount() > 0) {
        list->Show(true);
      } else {
        list->Hide(true);
      }
    }
  }
  if (subController_) subController_->OnKeyboardText(text ? value.c_str() : nullptr);
}

void PhoneKeyboard::AppendChar(char c) {
  std::string text = GetText() ? GetText() : "";
  const auto max = static_cast<std::size_t>(GetMaxLength());
  // A full text keeps its length: the new character takes the last place.
  if (max > 0 && text.size() >= max) text.resize(max - 1);
  text.push_back(c);
  // Cleared before the display is updated, or the letter would be drawn twice, as typed and as
  // pending.
  ClearPending();
  UpdateDisplay(text.c_str());
}

void PhoneKeyboard::SetPendingChar(char c, bool allowed) {
  const char* text = GetText();
  // A full text takes no pending letter. If the mode was cleared before, it stays 0 and
  // CommitPending drops the key without adding anything.
  if ((text ? std::strlen(text) : 0) >= static_cast<std::size_t>(GetMaxLength())) return;
  pendingChar_[0] = c;
  pendingChar_[1] = '\0';
  pendingMode_ = allowed ? 1 : 2;
}

bool PhoneKeyboard::CommitPending(bool switchBlocks, bool* switchedToCapitals) {
  if (switchedToCapitals) *switchedToCapitals = false;
  if (pendingKey_.Empty()) return false;
  // Only an allowed letter is entered; a refused one, or a key without a letter, is dropped and
  // the text stays the same.
  if (pendingMode_ != 1) {
    HideLettersLabel();
    DiscardPending();
    return false;
  }
  // Copied first, because AppendChar clears pendingChar_ and the letter is needed again for the
  // choice of block.
  const char letter = pendingChar_[0];
  AppendChar(letter);
  // Puts the key back to its first letter, so that its next use starts from the beginning.
  pendingKey_.Select(0);
  pendingKey_.Clear();
  // Capitals start a word: in "New York" the 'N' changes from the big to the small block, and the
  // space changes back for the 'Y'. A hyphen acts like the space. Other blocks stay open.
  if (switchBlocks) {
    if (IsBlock(GetCurrentBlock(), kBigBlock)) {
      SwitchBlock(kSmallBlock);
    } else if (IsBlock(GetCurrentBlock(), kSmallBlock) && (letter == ' ' || letter == '-')) {
      SwitchBlock(kBigBlock);
      if (switchedToCapitals) *switchedToCapitals = true;
    }
  }
  HideLettersLabel();
  return true;
}

void PhoneKeyboard::DiscardPending() {
  if (pendingKey_.Empty()) return;
  // Cleared before the display is updated, so the letter vanishes from it and from the list's
  // search text while the typed text stays.
  ClearPending();
  const std::string text = GetText() ? GetText() : "";
  UpdateDisplay(text.c_str());
  pendingKey_.Select(0);
  pendingKey_.Clear();
}

bool PhoneKeyboard::StopMultiTap(bool commit) {
  // The result tells whether a choice was running. With commit false the pending letter is left
  // for the caller to commit or discard.
  if (!multiTapActive_) return false;
  StopTimer();
  if (commit) CommitPending(true);
  return true;
}

bool PhoneKeyboard::SwitchBlock(const char* name) {
  if (!formOpener_ || !name || !controller_) return false;
  // The block is already open; closing and opening it again would be needless.
  if (currentBlock_ == name) return true;
  const std::string block = name;  // name may be the current block's own text
  // Without a form only the name is remembered, and nothing is opened.
  if (!root_) {
    currentBlock_ = block;
    return true;
  }
  // The old block is closed before the new one opens in the same root. The new form gets the
  // controller as handler and this keyboard as element factory.
  if (!currentBlock_.empty()) formOpener_->CloseForm(currentBlock_.c_str(), false);
  currentBlock_ = block;
  return formOpener_->OpenForm(block.c_str(), nullptr, controller_, this, root_, true);
}

void PhoneKeyboard::Backspace(int kind, bool clearAll) {
  // A long press drops the pending letter and the whole text, whatever state the choice is in.
  if (kind == SkinMessage::kLongPressAction) {
    StopTimer();
    pendingKey_.Clear();
    SetText("");
    return;
  }
  if (kind != SkinMessage::kTapAction) return;
  HideLettersLabel();
  if (clearAll) {
    StopTimer();
    DiscardPending();
    SetText("");
  } else if (multiTapActive_) {
    StopTimer();
    DiscardPending();
  } else {
    std::string text = GetText() ? GetText() : "";
    if (!text.empty()) text.pop_back();
    UpdateDisplay(text.c_str());
  }
}

// Tells four cases apart: a key with one letter, the same key again, another key during a choice,
// and the first press. The caller has already picked the letter; hardware keys move their index
// here for the press after this one.
void PhoneKeyboard::PressKey(SkinElement* element, HardKey* hardKey, char letter) {
  if (!element && !hardKey) return;
  const bool allowed = IsLetterAllowed(static_cast<unsigned char>(letter), 0);
  const PhoneKeySelector key{element, hardKey};
  if (key.GetCount() <= 1) {
    // There is nothing to choose, so the letter pending before is committed and this one follows
    // at once.
    StopMultiTap(true);
    AppendChar(letter);
  } else if (multiTapActive_ && pendingKey_.Is(element, hardKey)) {
    // The same key replaces the pending letter and the interval starts anew.
    StartTimer();
    // The index wraps around: with three letters it goes 0, 1, 2 and back to 0. For "ABC" the
    // first press enters 'A' and moves to 1, so the next press brings 'B'.
    if (hardKey) hardKey->index = hardKey->index + 1 >= hardKey->letterCount ? 0 : hardKey->index + 1;
    SetPendingChar(letter, allowed);
    UpdateDisplay(GetText());
  } else if (multiTapActive_) {
    StopTimer();
    SkinManager* skin = SkinManager::Instance();
    if (hardKey) {
      // Commits first, because that resets the index of the key pending until now; the new key's
      // index moves afterwards.
      CommitPending(true);
      hardKey->index = hardKey->index + 1 >= hardKey->letterCount ? 0 : hardKey->index + 1;
      pendingKey_ = key;
    } else if (IsBlock(GetCurrentBlock(), kAlphaBlock)) {
      const char* smallId = element->GetProperty("SmallID");
      if (smallId) {
        if (CommitPending(true)) {
          // After a committed letter the word goes on in small letters, so the choice moves to the
          // small block's key named by "SmallID".
          letter = static_cast<char>(ToLowerLatin1(static_cast<unsigned char>(letter)));
          SkinElement* small = skin ? skin->FindElementInForm(kSmallBlock, std::atoi(smallId)) : nullptr;
          pendingKey_ = PhoneKeySelector{small, nullptr};
          // State 1 counts the press just made, so that the choice goes on with the second letter.
          if (NStateButton* button = AsNState(small)) button->SetState(1, false);
        } else {
          pendingKey_ = key;
        }
      } else if (CommitPending(true)) {
        pendingKey_ = key;
        if (NStateButton* button = AsNState(element)) button->SetState(1, false);
      }
    } else if (IsBlock(GetCurrentBlock(), kSmallBlock)) {
      bool capitals = false;
      const bool committed = CommitPending(true, &capitals);
      // The committed space or hyphen has opened the big block, so the letter becomes a capital
      // and the choice moves to the key named by "BigID". After a space a pressed 'y' is thus
      // pending as 'Y'.
      if (committed && capitals) {
        letter = static_cast<char>(ToUpperLatin1(static_cast<unsigned char>(letter)));
        const char* bigId = element->GetProperty("BigID");
        SkinElement* big = skin && bigId ? skin->FindElementInForm(kBigBlock, std::atoi(bigId)) : nullptr;
        pendingKey_ = PhoneKeySelector{big, nullptr};
        if (NStateButton* button = AsNState(big)) button->SetState(1, false);
      } else {
        pendingKey_ = key;
      }
    }
    SetPendingChar(letter, allowed);
    UpdateDisplay(GetText());
    StartTimer();
  } else {
    // First press of a choice: the letter is shown as pending and the timer decides when it is
    // entered.
    if (hardKey) hardKey->index = hardKey->index + 1 >= hardKey->letterCount ? 0 : hardKey->index + 1;
    pendingKey_ = key;
    SetPendingChar(letter, allowed);
    UpdateDisplay(GetText());
    StartTimer();
  }
  SkinElement* label = LettersLabel();
  const char* letters = element ? element->GetProperty("letters") : nullptr;
  if (label && letters) {
    // Splits the key's letters around the chosen one: for "ABC" and 'B' the label gets "A", 'B'
    // and "C". A letter not among them is shown alone.
    const char* at = std::strchr(letters, letter);
    const std::string before = at ? std::string(letters, at) : "";
    const std::string after = at ? std::string(at + 1) : "";
    char shown[kLettersFormatSize];
    FormatPhoneLetters(shown, sizeof shown, lettersFormat_, before.c_str(), letter, after.c_str());
    label->SetText(shown, true);
    label->Show(true);
  }
}

int PhoneKeyboard::GetEntryCount() { return resultSource_ ? resultSource_->CountMatches(resultText_.c_str()) : 0; }

int PhoneKeyboard::GetEntries(int first, int count, std::vector<std::string>& texts) {
  if (!resultSource_) return 0;
  // Entries may already be in the vector, so the first new one is found by the size before the
  // call.
  const std::size_t before = texts.size();
  const int got = resultSource_->GetMatches(resultText_.c_str(), first, count, texts);
  // While UpdateDisplay reloads the list, a first match equal to the search text, apart from case,
  // is selected. Requests for later entries leave the selection alone.
  if (filling_ && resultList_ && first == 0 && texts.size() > before &&
      CompareTextsNoCase(texts[before].c_str(), resultText_.c_str()) == 0) {
    auto* list = static_cast<VirtualDataTextListBox*>(resultList_);
    if (list->GetSelected() != 0) list->Select(0, false);
  }
  return got;
}

bool PhoneKeyboard::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!element || !message || !idProvider_) return false;
  if (HandleCountryMessage(element, message)) return true;
  switch (message->type) {
    case SkinMessage::kDestroyed:
      // The elements go before the keyboard does, so the pointers to them are dropped; false lets
      // others see the message too.
      if (element == display_) display_ = nullptr;
      if (element == root_) root_ = nullptr;
      return false;
    case SkinMessage::kCharacter: {
      const auto* typed = dynamic_cast<CharMessage*>(message);
      if (element != display_ || !typed) return false;
      const auto c = static_cast<unsigned char>(typed->character);
      HardKey* key = FindHardKey(c);
      // The index is checked against the array and the letter against the end mark before a press
      // is passed on.
      if (key && key->enabled && key->index >= 0 && key->index < HardKey::kMaxLetters && key->letters[key->index]) {
        const auto letter = static_cast<unsigned char>(key->letters[key->index]);
        // The letter takes the case of the typed character: 'a' gives small letters and 'A'
        // capitals. A character without case, such as '2', counts as small.
        const bool lower = ToUpperLatin1(c) == ToLowerLatin1(c) || c == ToLowerLatin1(c);
        PressKey(nullptr, key, static_cast<char>(lower ? ToLowerLatin1(letter) : ToUpperLatin1(letter)));
      }
      // Taken even when no key fits, so the raw character goes no further.
      return true;
    }
    case SkinMessage::kSelection:
      // This selection comes from reloading the list and not from the user; taking it over would
      // overwrite what is being typed.
      if (filling_) return true;
      if (!resultList_) return false;
      SetText(static_cast<VirtualDataTextListBox*>(resultList_)->GetSelectedText().c_str());
      return true;
    case SkinMessage::kTapAction: {
      const int id = element->GetId();
      if (id == idProvider_->GetOkKeyId() || id == idProvider_->GetOkKey2Id()) {
        // The pending letter is committed before the text is read, since GetText leaves it out; a
        // refused one is dropped.
        StopTimer();
        CommitPending(true);
        const std::string text = GetText() ? GetText() : "";
        if (owner_) owner_->AcceptText(text.c_str());
        Finish();
        return true;
      }
      if (id == idProvider_->GetCancelKeyId()) {
        Cancel();
        return true;
      }
      // Taps on other keys go to the controller, which handles backspace, block keys and letters.
      return controller_ ? controller_->HandleMessage(element, message) : false;
    }
    default:
      return false;
  }
}
