// The contacts screen: the list (66) of the contacts' addresses, a name search field (67) and the
// letter buttons (70-99). The reader is loaded only after the screen has shown its waiting notice
// (10255) for a moment, since reading a large store takes a while. A letter button scrolls to the
// first contact of its next letter; scrolling checks the button of the top contact's initial.
// Without a contact that has an address, the notice's place says so and nothing can be taken.
// User-interface thread.
#pragma once

#include <string>
#include <vector>

#include "app/screen/ScreenForm.h"
#include "foundation/Timer.h"
#include "skin/ListDataProvider.h"
#include "skin/SkinMessageHandler.h"

class ContactListModel;
class ContactsDatabase;
class DestinationRecord;
class SkinElement;
class VirtualDataTextListBox;

class ContactDestinationScreen : public ScreenForm,
                                 public ListDataProvider,
                                 public SkinMessageHandler,
                                 public Timer {
 public:
  static constexpr int kListId = 66;
  static constexpr int kSearchId = 67;
  static constexpr int kFirstLetterId = 70;
  static constexpr int kLastLetterId = 99;
  // The letter buttons hidden while waiting.
  static constexpr int kLastShownLetterId = 75;
  static constexpr int kCountId = 10079;
  static constexpr int kNoContactsId = 10179;
  static constexpr int kWaitingId = 10255;
  static constexpr int kWaitMs = 400;
  // Said in the list's place when no contact has an address.
  static constexpr int kNoContactsTextId = 17226;

  ContactDestinationScreen(ContactListModel& model, ContactsDatabase* reader);
  ~ContactDestinationScreen() override;

  void OnLoad() override;
  void OnUnload() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // The waiting time is over: loads the reader and shows the list.
  void OnTimer() override;

  int GetEntries(int first, int count, std::vector<std::string>& texts) override;
  int GetEntryCount() override;
  bool GetEntryText(int index, std::string& text) override;
  // The top entry changed by scrolling: the button of its contact's initial is checked.
  void OnFirstVisibleChanged(int first) override;

  // The list again from the reader, at the model's position.
  void Refresh();
  bool OpenedReader() const { return openedReader_; }
  int GetLastLetterButton() const { return lastButton_; }
  int GetLetterPosition() const { return letterPosition_; }

 private:
  void StopWaiting();
  SkinElement* FindId(int id);
  SkinElement* FindNamed(const char* name);
  void ShowElement(SkinElement* element, bool show);
  bool ReadEntry(int index, DestinationRecord& record);
  void CopyPositionToModel();
  // With no contacts the waiting notice stays, saying so, instead of an empty list.
  void ShowWhetherEmpty();
  void PressLetter(int buttonId);
  // Checks the button whose letters hold the name's initial (button 70 for an empty name).
  void CheckButtonOf(const char* name);

  int lastButton_ = -1;
  int letterPosition_ = 0;
  bool openedReader_ = false;
  bool waiting_ = false;  // the timer is registered
  ContactListModel& model_;
  ContactsDatabase* reader_;
  VirtualDataTextListBox* list_ = nullptr;
};
