/*
 * Builds the contacts screen around a reader it shares with the model, and on the way out closes
 * that reader again. The screen pointer also tells the other paths whether the reader is already
 * in use: taking the selected address and reacting to changed contacts both ask it. Bind must
 * follow the setting of the reader, since without one it registers nothing.
 */
#include "destination/lists/ContactListModel.h"

#include "app/screen/ISkinHost.h"
#include "destination/lists/ContactDestinationScreen.h"
#include "destination/stores/ContactsDatabase.h"
#include "routing/DestinationRecord.h"

ContactListModel::~ContactListModel() { Reset(); }

void ContactListModel::Bind() {
  if (reader_ != nullptr) reader_->SetChangeListener(this);
}

void ContactListModel::Reset() {
  // Another listener registered since Bind is left in place. The destructor comes through here
  // too, so the reader keeps no pointer to a deleted model.
  if (reader_ != nullptr && reader_->GetChangeListener() == this) reader_->SetChangeListener(nullptr);
}

SkinForm* ContactListModel::CreateForm(int, const AreaRect& rect) {
  auto* screen = new ContactDestinationScreen(*this, reader_);
  if (host_ == nullptr || !host_->OpenForm(kAreaName, screen, &rect, screen, nullptr, nullptr, 1)) {
    delete screen;
    return nullptr;
  }
  screen_ = screen;
  return screen;
}

void ContactListModel::DestroyForm(int, SkinForm* form) {
  if (form == nullptr) return;
  if (host_ != nullptr) host_->CloseForm(kAreaName, 0);
  // Forgotten before the deletion, so a contacts change reported from here on does not refresh a
  // deleted screen.
  if (form == screen_) screen_ = nullptr;
  delete form;
  if (reader_ != nullptr) reader_->Close();
  OnEntriesShown(true);
}

void ContactListModel::OnEntriesShown(bool any) {
  if (entriesShown_ == any) return;
  entriesShown_ = any;
  if (entriesListener_) entriesListener_(any);
}

bool ContactListModel::FillRecord(DestinationRecord& record) {
  if (selected < 0 || reader_ == nullptr) return false;
  // The reader stays open while a screen that opened it is shown; otherwise it is opened for
  // this one read.
  const bool openHere = screen_ == nullptr || !screen_->OpenedReader();
  if (openHere && !reader_->Load()) return false;
  const bool read = reader_->SelectEntry(selected) && reader_->ReadSelected(record);
  if (openHere) reader_->Close();
  return read;
}

void ContactListModel::OnContactsChanged() {
  if (reader_ == nullptr) return;
  if (!reader_->IsOpen()) reader_->Load();
  const int count = reader_->GetContactCount();
  // With 5 contacts left the last index is 4: a first visible entry of 7 becomes 4, while a
  // selection of 7 goes back to 0. With none left both end at 0.
  const int last = count > 0 ? count - 1 : 0;
  if (firstVisible > last) firstVisible = last;
  if (selected > last) selected = 0;
  if (screen_ != nullptr && screen_->OpenedReader()) screen_->Refresh();
}
