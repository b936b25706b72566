/*
 * Runs an on-screen keyboard that edits one line of text with key blocks, hardware keys and an
 * optional list of matches. Taps and typed characters end in AppendChar or DeleteText, which build
 * the new text from the cursor element and hand it to SetText. SetText updates the display, the OK
 * key, the match list, the sub-controller and the hint. The keyboard is also the list's data
 * provider, so a reload calls back into GetEntries, and the filling_ flag keeps that from being
 * taken for a user's choice. Open must connect the list before it sets the first text.
 */
#include "destination/keyboard/StandardKeyboard.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "destination/keyboard/StandardKeybdDisplay.h"
#include "foundation/SkinManager.h"
#include "foundation/String.h"
#include "foundation/TextFunctions.h"
#include "skin/DropDown.h"
#include "skin/KeyNames.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"
#include "skin/VirtualDataTextListBox.h"

namespace {

// The doubled backslashes are C++ escapes: the string itself reads A\B\C, with one backslash
// between letters.
constexpr char kDefaultHardKeys[] =
    "A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K\\L\\M\\N\\O\\P\\Q\\R\\S\\T\\U\\V\\W\\X\\Y\\Z\\0\\1\\2\\3\\4\\5\\6\\7\\8\\9";
// Shown while nothing is typed; the first typed character replaces it.
constexpr int kPlaceholderText = 10085;
constexpr int kOneResultText = 10083;
constexpr int kResultsText = 10084;
// This text is read as a number, the highest match count shown exactly.
constexpr int kResultLimitText = 8080;
constexpr int kDefaultResultLimit = 100;

// Returns null without a skin manager, so callers check the result before using it.
const char* SkinText(int number) {
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->GetText(number) : nullptr;
}

}  // namespace

// ---- Controller of the key blocks.

bool StandardKeyboardController::SetKeyboard(KeyboardBase* keyboard) {
  // Null is accepted and detaches the keyboard. A keyboard of another type is refused and the
  // present one stays, which keeps the cast below valid.
  if (keyboard && keyboard->GetKeyboardType() != StandardKeyboard::kType) return false;
  keyboard_ = static_cast<StandardKeyboard*>(keyboard);
  idProvider_ = nullptr;
  return true;
}

KeyboardBase* StandardKeyboardController::GetKeyboard() { return keyboard_; }

// ReadKeyBlock sees every message first, even when no keyboard is attached; its result is returned
// for whatever is not handled here.
bool StandardKeyboardController::HandleMessage(SkinElement* element, SkinMessage* message) {
  const bool read = ReadKeyBlock(element, message);
  IKeyboardInput* ids = IdProvider();
  if (!keyboard_ || !element || !message || !ids) return read;
  const int id = element->GetId();
  if (message->type == SkinMessage::kCharacter) {
    // A key of the block that kept the focus after a tap passes the device's keys on to the text.
    if (const auto* typed = dynamic_cast<CharMessage*>(message)) keyboard_->TypeCharacter(static_cast<unsigned char>(typed->character));
    return true;
  }
  // Holding the backspace key clears the whole text, whatever "deletemode" the key has.
  if (message->type == SkinMessage::kPointerHeld && id == ids->GetBackspaceKeyId()) {
    keyboard_->DeleteText("all");
    return true;
  }
  if (message->type != SkinMessage::kTapAction) return read;
  if (id == ids->GetBackspaceKeyId()) {
    keyboard_->DeleteText(element->GetProperty("deletemode"));
    keyboard_->FocusText();
    return true;
  }
  const int blockKeys[] = {ids->GetBlockKey1Id(), ids->GetBlockKey2Id(), ids->GetBlockKey3Id(), ids->GetBlockKey4Id()};
  for (int slot = 0; slot < 4; ++slot) {
    if (id == blockKeys[slot]) {
      // Each of the four slots keeps its own block name in blocks_, obtained through
      // CachedBlockName from the tapped element.
      keyboard_->SwitchBlock(CachedBlockName(blocks_[slot], element));
      keyboard_->FocusText();
      return true;
    }
  }
  const char* letters = keyboard_->GetKeyLetters(element->GetName());
  if (letters && *letters) {
    // Only the first letter of the key is typed. "Switchback" then names the block to return to,
    // for example after a single capital.
    keyboard_->AppendChar(letters[0]);
    const char* back = element->GetProperty("Switchback");
    if (back && *back) keyboard_->SwitchBlock(back);
    keyboard_->FocusText();
    return true;
  }
  return read;
}

// ---- Keyboard.

StandardKeyboard::StandardKeyboard() { keyboardType_ = kType; }

StandardKeyboard::~StandardKeyboard() = default;

const char* StandardKeyboard::GetDefaultHardKeyLetters() { return kDefaultHardKeys; }

// Null text only refreshes the label's wording and leaves its visibility alone; empty text shows
// the label and any other text hides it.
void StandardKeyboard::ShowHint(const char* text) {
  if (!idProvider_ || !hasHint_ || !root_) return;
  SkinElement* label = FindInRoot(idProvider_->GetHintLabelId());
  if (!label) return;
  label->SetText(hintText_.c_str(), false);
  if (!text) return;
  if (*text) {
    label->Hide(true);
  } else {
    label->Show(true);
  }
}

bool StandardKeyboard::Open(const char* text, const String* countryName, const int* countryNumbers,
                            CountryAliasTable* aliasTable) {
  const bool opened = KeyboardBase::Open(text, countryName, countryNumbers, aliasTable);
  if (!opened) return false;
  // Fallback for when no display has taken the cursor yet: the element is looked up by its
  // configured name.
  if (!cursorElement_ && !cursorElementName_.empty()) {
    if (SkinManager* skin = SkinManager::Instance()) SetCursorElement(skin->FindElement(cursorElementName_.c_str()));
  }
  if (usesForm_ && root_) {
    root_->LockPaint();
    // A controller set beforehand is kept; the built-in one only fills the gap.
    if (!controller_) controller_ = &ownController_;
    controller_->SetKeyboard(this);
    controller_->Init(0);
    SkinElement* list = idProvider_ ? FindInRoot(idProvider_->GetResultListId()) : nullptr;
    // The kind check is what makes the later static casts of resultList_ valid; an element of
    // another kind counts as no list.
    resultList_ = list && list->GetKind() == VirtualDataTextListBox::kKind ? list : nullptr;
    if (resultList_) static_cast<VirtualDataTextListBox*>(resultList_)->SetDataProvider(this);
    ShowHint(text ? text : "");
    backspaceKeyCode_ = KeyNameToCode(root_->GetProperty("hkbackspace"));
  }
  // Comes after the list has its data provider, so that the initial text already fills it.
  SetText(text);
  if (root_) {
    SwitchBlock(GetBlockName());
    root_->UnlockPaint();
    root_->Invalidate();
  }
  return opened;
}

bool StandardKeyboard::Refresh(const char* text) {
  SetText(text);
  SwitchBlock(GetBlockName());
  return true;
}

// Null is treated as empty for the display and the search, but reaches the sub-controller and
// ShowHint unchanged.
void StandardKeyboard::SetText(const char* text) {
  if (cursorElement_) cursorElement_->SetText(text ? text : "", true);
  if (root_ && idProvider_) {
    // With neither acceptEmpty_ nor the root property "EmptyStringNotAllowed", the OK key's
    // visibility is not touched.
    if (acceptEmpty_) {
      ShowElement(idProvider_->GetOkKeyId(), true);
    } else if (root_->HasProperty("EmptyStringNotAllowed")) {
      ShowElement(idProvider_->GetOkKeyId(), text && *text);
    }
  }
  if (resultSource_) {
    resultText_ = text ? text : "";
    if (resultList_) {
      auto* list = static_cast<VirtualDataTextListBox*>(resultList_);
      // Reloading may select row 0 from GetEntries. While this flag is set the kSelection case
      // ignores selections; otherwise the match would replace the typed text and start SetText
      // again.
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
  if (subController_) subController_->OnKeyboardText(text);
  ShowHint(text);
}

const char* StandardKeyboard::GetText() { return cursorElement_ ? cursorElement_->GetText() : nullptr; }

void StandardKeyboard::Close() {
  KeyboardBase::Close();
  resultText_.clear();
  resultList_ = nullptr;
  cursorElement_ = nullptr;
  // Lets the next SwitchBlock open its block even if the name is the same as before.
  blockOpen_ = false;
}

// Moves the cursor and this keyboard's handler together, so only the current element delivers
// typed characters. Null just releases the old one.
void StandardKeyboard::SetCursorElement(SkinElement* element) {
  if (cursorElement_ == element) return;
  if (cursorElement_) {
    cursorElement_->RemoveHandler(this);
    cursorElement_->SetPropertyValue("ShowCursor", "no");
    cursorElement_->Invalidate();
  }
  cursorElement_ = element;
  if (element) {
    // The display hides its cursor only for "no"; any other value shows it.
    element->SetPropertyValue("ShowCursor", "yo");
    element->AddHandler(this);
  }
}

bool StandardKeyboard::SwitchBlock(const char* name) {
  if (!formOpener_ || !name || !controller_) return false;
  if (blockOpen_ && currentBlock_ == name) return true;
  // Without a root there is nothing to open the block in, so only its name is remembered.
  if (!root_) {
    currentBlock_ = name;
    return true;
  }
  if (!currentBlock_.empty()) formOpener_->CloseForm(currentBlock_.c_str(), false);
  const std::string block = name;  // name may be the current block's own text
  const bool opened = formOpener_->OpenForm(block.c_str(), nullptr, controller_, this, root_, true);
  blockOpen_ = true;
  currentBlock_ = block;
  return opened;
}

void StandardKeyboard::AppendChar(char c) {
  std::string text = GetText() ? GetText() : "";
  const char* placeholder = SkinText(kPlaceholderText);
  if (placeholder && text == placeholder) text.clear();
  // With a maximum of 5, typing X after "PARIS" cuts the text to "PARI" and gives "PARIX".
  const auto max = static_cast<std::size_t>(GetMaxLength());
  if (text.size() >= max) {
    // A full text keeps its length: the new character takes the last place.
    text.resize(max - 1);
  }
  text.push_back(c);
  SetText(text.c_str());
  if (!text.empty() && idProvider_) {
    if (SkinElement* label = FindInRoot(idProvider_->GetHintLabelId())) label->Hide(true);
  }
}

// The character only picks the key; the letter appended is the key's own at its current index, in
// the case of the typed character.
void StandardKeyboard::TypeCharacter(unsigned char c) {
  // A disabled key types nothing, unless its state belongs to an earlier text: the allowed letters
  // follow the text a search later, and letters typed faster than that are not lost (one that leads
  // nowhere finds no match).
  HardKey* key = FindHardKey(c);
  if (!key || key->index < 0 || key->index >= HardKey::kMaxLetters || !key->letters[key->index]) return;
  if (!key->enabled && !(subController_ && subController_->SearchesNextLetters())) return;
  const auto letter = static_cast<unsigned char>(key->letters[key->index]);
  // A character without case, such as a digit, has equal upper and lower forms and counts as
  // lower: if its key holds K, it types k.
  const bool lower = ToUpperLatin1(c) == ToLowerLatin1(c) || c == ToLowerLatin1(c);
  AppendChar(static_cast<char>(lower ? ToLowerLatin1(letter) : ToUpperLatin1(letter)));
}

void StandardKeyboard::FocusText() {
  if (cursorElement_) cursorElement_->SetFocus();
}

// Any mode but "all", null included, removes the last character. Case does not matter in the mode,
// and an empty text causes no update.
void StandardKeyboard::DeleteText(const char* mode) {
  if (mode && CompareTextsNoCase(mode, "all") == 0) {
    SetText("");
    return;
  }
  std::string text = GetText() ? GetText() : "";
  if (text.empty()) return;
  text.pop_back();
  SetText(text.c_str());
}

int StandardKeyboard::GetEntryCount() { return resultSource_ ? resultSource_->CountMatches(resultText_.c_str()) : 0; }

int StandardKeyboard::GetEntries(int first, int count, std::vector<std::string>& texts) {
  if (!resultSource_) return 0;
  // New rows are appended, so this index finds the first one even if the vector was not empty.
  const std::size_t before = texts.size();
  const int got = resultSource_->GetMatches(resultText_.c_str(), first, count, texts);
  // During a refill, a first match equal to the typed text apart from case is selected: "paris"
  // selects "PARIS" but not "PARIS NORD".
  if (filling_ && resultList_ && first == 0 && texts.size() > before &&
      CompareTextsNoCase(texts[before].c_str(), resultText_.c_str()) == 0) {
    auto* list = static_cast<VirtualDataTextListBox*>(resultList_);
    if (list->GetSelected() != 0) list->Select(0, false);
  }
  return got;
}

void StandardKeyboard::SetAllowedLetters(const char* letters, int count, int matches, int further, int mode,
                                         bool verbatim) {
  KeyboardBase::SetAllowedLetters(letters, count, matches, further, mode, verbatim);
  SkinManager* skin = SkinManager::Instance();
  SkinElement* label = skin ? skin->FindElement("NumberOfResults") : nullptr;
  if (!label) return;
  // A set without a count (every character allowed) has no number to show.
  if (matches < 0) {
    label->SetText("", true);
    return;
  }
  const char* word = SkinText(matches == 1 ? kOneResultText : kResultsText);
  const char* limitText = SkinText(kResultLimitText);
  const int limit = limitText ? std::atoi(limitText) : kDefaultResultLimit;
  char buffer[320];
  // With a limit of 100, 100 matches show as "100" and 250 as ">100", each followed by the word.
  if (matches > limit) {
    std::snprintf(buffer, sizeof buffer, ">%d %s", limit, word ? word : "");
  } else {
    std::snprintf(buffer, sizeof buffer, "%d %s", matches, word ? word : "");
  }
  label->SetText(buffer, true);
}

// The base class gets the first chance. The first display created takes the cursor, while
// lastDisplay_ follows the newest as a replacement should the cursor's display be destroyed.
SkinElement* StandardKeyboard::CreateElement(SkinNode* node) {
  if (SkinElement* element = KeyboardBase::CreateElement(node)) return element;
  const char* className = node ? node->GetProperty("class") : nullptr;
  if (!className || CompareTextsNoCase(className, StandardKeybdDisplay::kClassName) != 0) return nullptr;
  auto* display = new StandardKeybdDisplay(node);
  if (!cursorElement_) SetCursorElement(display);
  lastDisplay_ = display;
  return display;
}

bool StandardKeyboard::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!element || !message || !idProvider_) return false;
  if (HandleCountryMessage(element, message)) return true;
  switch (message->type) {
    case SkinMessage::kLoaded:
      if (element == root_ && !blockOpen_) SwitchBlock(GetCurrentBlock());
      return false;
    case SkinMessage::kDestroyed:
      // Cleared before the cursor is moved, so that the element being destroyed cannot be chosen
      // again.
      if (element == lastDisplay_) lastDisplay_ = nullptr;
      if (element == cursorElement_) {
        // Set to null first, so that SetCursorElement does not call into the dying element.
        cursorElement_ = nullptr;
        SetCursorElement(lastDisplay_);
      }
      if (element == root_) {
        root_ = nullptr;
        blockOpen_ = false;
      }
      return false;
    case SkinMessage::kHotKey: {
      const auto* hotKey = dynamic_cast<HotKeyMessage*>(message);
      if (element != root_ || !hotKey || hotKey->key != backspaceKeyCode_) return false;
      DeleteText(root_->GetProperty("deletemode"));
      return true;
    }
    case SkinMessage::kCharacter: {
      const auto* typed = dynamic_cast<CharMessage*>(message);
      if (element != cursorElement_ || !typed) return false;
      TypeCharacter(static_cast<unsigned char>(typed->character));
      return true;
    }
    case SkinMessage::kSelection:
      if (!resultList_) return false;
      if (!filling_) {
        // The copy stays valid while SetText reloads the list it came from.
        const std::string chosen = static_cast<VirtualDataTextListBox*>(resultList_)->GetSelectedText();
        SetText(chosen.c_str());
      }
      return true;
    case SkinMessage::kTapAction: {
      const int id = element->GetId();
      if (id == idProvider_->GetOkKeyId() || id == idProvider_->GetOkKey2Id()) {
        // The text is copied and given to the owner before Finish ends the input.
        const std::string text = GetText() ? GetText() : "";
        if (owner_) owner_->AcceptText(text.c_str());
        Finish();
        return true;
      }
      if (id == idProvider_->GetCancelKeyId()) {
        Cancel();
        return true;
      }
      // Taps other than OK and cancel go to the controller, which knows the block, backspace and
      // letter keys.
      return controller_ ? controller_->HandleMessage(element, message) : false;
    }
    default:
      return false;
  }
}
