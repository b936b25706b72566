// The list model of the device's contacts (area 12 of the destination controller): builds the
// contacts screen when the area is entered, keeps the list's first visible and selected entry
// between two visits, reads the selected address from the contacts reader when the workflow takes
// it, and keeps its position inside the list when a load of the reader finds fewer contacts.
// Lives as long as the controller. User-interface thread.
#pragma once

#include <functional>
#include <utility>

#include "app/screen/AreaDelegate.h"
#include "destination/controller/ChosenListSource.h"
#include "destination/stores/ContactsChangeListener.h"

class ContactDestinationScreen;
class ContactsDatabase;
class ISkinHost;

class ContactListModel : public AreaDelegate, public ChosenListSource, public ContactsChangeListener {
 public:
  static constexpr const char* kAreaName = "ContactDestinationArea";

  ContactListModel() = default;
  ~ContactListModel() override;
  ContactListModel(const ContactListModel&) = delete;
  ContactListModel& operator=(const ContactListModel&) = delete;

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  // The reader (not owned); set before Bind.
  void SetContactsReader(ContactsDatabase* reader) { reader_ = reader; }
  ContactsDatabase* GetContactsReader() const { return reader_; }

  // AreaDelegate: Bind registers the model as the reader's change listener, Reset removes it.
  void Bind() override;
  void Reset() override;
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  // Closes and deletes the screen, then closes the reader.
  void DestroyForm(int type, SkinForm* form) override;

  // The selected address; false without a reader, without a selection or when it cannot be read.
  bool FillRecord(DestinationRecord& record) override;
  bool GetSelectedDestination(DestinationRecord& record) { return FillRecord(record); }

  // The reader's contacts changed: the position stays inside the list and an open screen shows
  // the new list.
  void OnContactsChanged() override;

  // The screen shows whether it has an entry to take; the listener (the controller, for its Next)
  // hears it, and hears true again when the screen goes.
  void SetEntriesListener(std::function<void(bool)> listener) { entriesListener_ = std::move(listener); }
  void OnEntriesShown(bool any);
  bool HasEntriesShown() const { return entriesShown_; }

  ContactDestinationScreen* GetScreen() const { return screen_; }
  // The list starts again at its first entry, selected, on its next visit.
  void ResetPosition() { firstVisible = selected = 0; }

  int firstVisible = 0;
  int selected = 0;

 private:
  ContactDestinationScreen* screen_ = nullptr;
  ISkinHost* host_ = nullptr;
  ContactsDatabase* reader_ = nullptr;
  std::function<void(bool)> entriesListener_;
  bool entriesShown_ = true;
};
