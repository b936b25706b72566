/*
 * Shows the contacts of a reader in a list that fetches its rows from this screen, and moves
 * through them by letter buttons or typed search text. OnLoad hides the working elements and
 * starts a timer; OnTimer then loads the reader and shows the list or a notice that it is empty.
 * The list position is kept in the model, copied there on selection and unload and restored by
 * Refresh. Scrolling and letter presses share lastButton_ and letterPosition_, so a press
 * continues from the letter the list has reached.
 */
#include "destination/lists/ContactDestinationScreen.h"

#include <cstring>

#include "destination/lists/ContactListModel.h"
#include "destination/lists/ListPosition.h"
#include "destination/lists/StoreListScreen.h"
#include "destination/stores/ContactsDatabase.h"
#include "foundation/String.h"
#include "foundation/TextFunctions.h"
#include "foundation/TimerManager.h"
#include "routing/DestinationRecord.h"
#include "skin/RadioButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"
#include "skin/VirtualDataTextListBox.h"

namespace {

constexpr const char* kNextButton = "NextButton";

// The cast keeps letters above 127 from turning negative where char is signed. Names and button
// letters both pass through here, so "a" matches "A".
unsigned char Folded(char c) { return ToUpperLatin1(static_cast<unsigned char>(c)); }

}  // namespace

ContactDestinationScreen::ContactDestinationScreen(ContactListModel& model, ContactsDatabase* reader)
    : Timer(kWaitMs, false), model_(model), reader_(reader) {}

// The timer manager must not keep a pointer to a screen that is gone.
ContactDestinationScreen::~ContactDestinationScreen() { StopWaiting(); }

void ContactDestinationScreen::StopWaiting() {
  // Only a registered timer is taken back: asking for the manager would make one.
  if (!waiting_) return;
  waiting_ = false;
  if (TimerManager* timers = TimerManager::Instance()) timers->Remove(this);
}

SkinElement* ContactDestinationScreen::FindId(int id) {
  auto* root = dynamic_cast<SkinContainer*>(GetRootContainer());
  return root != nullptr ? root->FindChildById(id) : nullptr;
}

SkinElement* ContactDestinationScreen::FindNamed(const char* name) {
  auto* root = dynamic_cast<SkinContainer*>(GetRootContainer());
  return root != nullptr ? root->FindChildByName(name) : nullptr;
}

void ContactDestinationScreen::ShowElement(SkinElement* element, bool show) {
  if (element == nullptr) return;
  if (show) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

void ContactDestinationScreen::OnLoad() {
  ScreenForm::OnLoad();
  list_ = dynamic_cast<VirtualDataTextListBox*>(FindId(kListId));
  // The waiting notice alone until the reader is loaded.
  for (int id : {kListId, kNoContactsId, kCountId}) ShowElement(FindId(id), false);
  ShowElement(FindNamed(kNextButton), false);
  for (int id = kFirstLetterId; id <= kLastShownLetterId; ++id) ShowElement(FindId(id), false);
  // Stays false when the timer could not be registered, so StopWaiting has nothing to take back.
  if (TimerManager* timers = TimerManager::Instance()) waiting_ = timers->Add(this);
}

// The timer is stopped first, so it cannot load the reader for an unloaded screen. The position is
// copied while list_ is still set.
void ContactDestinationScreen::OnUnload() {
  StopWaiting();
  CopyPositionToModel();
  list_ = nullptr;
  ScreenForm::OnUnload();
}

void ContactDestinationScreen::OnTimer() {
  waiting_ = false;  // a one-shot timer is no longer registered once it fired
  // Loading comes before Refresh, which needs the contacts to restore the position and to decide
  // on the next button.
  openedReader_ = reader_ != nullptr && reader_->Load();
  Refresh();
  if (list_ != nullptr) {
    ShowElement(list_, true);
    list_->UpdateEntryCount();
  }
  for (int id = kFirstLetterId; id <= kLastShownLetterId; ++id) ShowElement(FindId(id), true);
  ShowElement(FindId(kCountId), true);
  // Refresh has already made this decision, but the list was shown again since then, so an empty
  // one must be hidden once more.
  ShowWhetherEmpty();
  if (SkinElement* root = GetRootContainer()) root->Invalidate();
}

void ContactDestinationScreen::Refresh() {
  if (list_ != nullptr) RestoreListPosition(*list_, this, model_.firstVisible, model_.selected);
  // No button counts as pressed last, so the next press starts with the first letter of its
  // button.
  lastButton_ = -1;
  letterPosition_ = 0;
  if (SkinElement* search = FindId(kSearchId)) search->SetFocus();
  ShowElement(FindNamed(kNextButton), GetEntryCount() > 0);
  // While the timer runs the contacts are not loaded yet, and an empty count would turn the
  // waiting notice into the one for no contacts.
  if (!waiting_) ShowWhetherEmpty();
}

// The element that showed the waiting notice is used again for the empty list. Notice and list
// exclude each other, and the model is told which of the two is shown.
void ContactDestinationScreen::ShowWhetherEmpty() {
  const bool empty = GetEntryCount() == 0;
  // An empty list says why it is empty, where the list would be: a blank box reads as a fault.
  SkinElement* notice = FindId(kWaitingId);
  if (notice != nullptr && empty) {
    SkinElement* root = GetRootContainer();
    const char* text = root != nullptr ? root->GetTextById(kNoContactsTextId) : nullptr;
    if (text != nullptr) notice->SetText(text, false);
  }
  ShowElement(notice, empty);
  ShowElement(list_, !empty);
  model_.OnEntriesShown(!empty);
}

// Without a list or entries the position remembered in the model is left alone, so a showing with
// no contacts does not wipe it out.
void ContactDestinationScreen::CopyPositionToModel() {
  if (list_ == nullptr || GetEntryCount() == 0) return;
  model_.selected = list_->GetSelectedIndex();
  model_.firstVisible = list_->GetFirstVisible();
}

// Reading moves the reader's selected entry, so SelectEntry has to succeed right before
// ReadSelected. Without a reader the read fails.
bool ContactDestinationScreen::ReadEntry(int index, DestinationRecord& record) {
  return reader_ != nullptr && reader_->SelectEntry(index) && reader_->ReadSelected(record);
}

int ContactDestinationScreen::GetEntries(int first, int count, std::vector<std::string>& texts) {
  SkinElement* root = GetRootContainer();
  int read = 0;
  DestinationRecord record;
  // Stops at the first entry that cannot be read: if 10 rows are asked for from 95 and entry 98
  // fails, the result is 3.
  while (read < count && ReadEntry(first + read, record)) {
    // The first row of the request decides which letter button is checked.
    if (read == 0) CheckButtonOf(record.GetName());
    ++read;
    std::string text = StoreListItemText(root, record, StoreListKind::kContacts);
    if (!text.empty()) texts.push_back(std::move(text));
  }
  return read;
}

int ContactDestinationScreen::GetEntryCount() { return reader_ != nullptr ? reader_->GetContactCount() : 0; }

bool ContactDestinationScreen::GetEntryText(int index, std::string& text) {
  DestinationRecord record;
  if (!ReadEntry(index, record)) return false;
  text = StoreListItemText(GetRootContainer(), record, StoreListKind::kContacts);
  return !text.empty();
}

void ContactDestinationScreen::OnFirstVisibleChanged(int first) {
  DestinationRecord record;
  if (ReadEntry(first, record)) CheckButtonOf(record.GetName());
}

// A contact without a name belongs to the first letter button. Otherwise the buttons are searched
// in the order of their ids: on a button with "ABC", the name "bert" is found at position 1.
void ContactDestinationScreen::CheckButtonOf(const char* name) {
  int found = -1;
  int position = 0;
  if (name == nullptr || *name == '\0') {
    found = kFirstLetterId;
  } else {
    const unsigned char initial = Folded(*name);
    for (int id = kFirstLetterId; id <= kLastLetterId && found < 0; ++id) {
      auto* button = dynamic_cast<LetterRadioButton*>(FindId(id));
      if (button == nullptr) continue;
      const std::string& letters = button->GetLetterConfig();
      for (std::size_t i = 0; i < letters.size(); ++i) {
        if (Folded(letters[i]) == initial) {
          found = id;
          position = static_cast<int>(i);
          break;
        }
      }
    }
  }
  auto* button = dynamic_cast<LetterRadioButton*>(FindId(found));
  if (button == nullptr) return;
  button->Select(true);
  // On the same button the position stays as the last press left it. If a press asked for "B" but
  // the list came to rest on a name with "C", the next press still goes on from "B". On a new
  // button the position of the initial is taken over, so after scrolling to "Bert" a press on
  // "ABC" leads to "C".
  if (found != lastButton_) {
    lastButton_ = found;
    letterPosition_ = position;
  }
}

void ContactDestinationScreen::PressLetter(int buttonId) {
  auto* button = dynamic_cast<LetterRadioButton*>(FindId(buttonId));
  if (button == nullptr || reader_ == nullptr || list_ == nullptr) return;
  const std::string& letters = button->GetLetterConfig();
  if (letters.empty()) return;
  if (buttonId == lastButton_) {
    // Repeated presses step through the button's letters and wrap around: with "ABC", position 2
    // is followed by 0.
    letterPosition_ = (letterPosition_ + 1) % static_cast<int>(letters.size());
  } else {
    // Both values are set before ScrollTo, because a change of the first visible row leads to
    // CheckButtonOf, which compares against them.
    lastButton_ = buttonId;
    letterPosition_ = 0;
  }
  if (letterPosition_ >= static_cast<int>(letters.size())) letterPosition_ = 0;
  const char letter[2] = {letters[static_cast<std::size_t>(letterPosition_)], '\0'};
  list_->ScrollTo(reader_->PositionOfName(String(letter)));
}

// Returns false for the messages it acts on as well.
bool ContactDestinationScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr) return false;
  const int id = element->GetId();
  switch (message->type) {
    case SkinMessage::kSelection:
      if (id == kListId) CopyPositionToModel();
      break;
    case SkinMessage::kTapAction:
      if (id >= kFirstLetterId && id <= kLastLetterId) PressLetter(id);
      break;
    case SkinMessage::kTextChanged:
      // Typing scrolls to the position of the text and selects that row too, whereas a letter
      // press only scrolls. A null text is searched as an empty one.
      if (id == kSearchId && reader_ != nullptr && list_ != nullptr) {
        const char* text = element->GetText();
        const int position = reader_->PositionOfName(String(text != nullptr ? text : ""));
        list_->ScrollTo(position);
        list_->Select(position, false);
      }
      break;
    default:
      break;
  }
  return false;
}
