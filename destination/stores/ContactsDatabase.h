// The destination controller's reader of the device's contacts, listed by the contacts screen and
// asked for city and street completions. Each postal address of a contact is one list position;
// a contact without an address has none. A load reads every contact's addresses into the
// completion index and leaves the source open for the list's reads until Close.
#pragma once

#include <cstdint>

#include "destination/stores/ContactsIndex.h"
#include "destination/stores/ContactsSource.h"

class ContactsChangeListener;
class CountryAliasTable;
class DestinationRecord;
class String;

class ContactsDatabase : public ContactsSource {
 public:
  // countries (not owned) turns a contact's country text into a country number.
  explicit ContactsDatabase(const CountryAliasTable* countries);
  ~ContactsDatabase() override;

  // Reads the contacts afresh: false, with no contacts, when the source does not open. Tells the
  // listener when the number of contacts or addresses differs from the last load's.
  virtual bool Load();
  int GetContactCount() const { return contactCount_; }

  // Finds the contact and its address at a list position (each contact counts once per address);
  // false, with nothing selected, when there is no such position.
  bool SelectEntry(int position);
  // The selected address as a destination without coordinates (name, street and house number,
  // postcode, city, region, country); with nothing selected the record is cleared and the answer
  // is false. A closed source is opened for the read and closed again.
  bool ReadSelected(DestinationRecord& record);
  // The list position of the first contact whose name sorts at or after the name; 0 when the
  // source finds none.
  int PositionOfName(const String& name);
  ContactsIndex& GetIndex() { return index_; }

  // One listener at most; null removes it.
  void SetChangeListener(ContactsChangeListener* listener) { listener_ = listener; }
  ContactsChangeListener* GetChangeListener() const { return listener_; }

 private:
  static constexpr std::uint8_t kAddressCountMask = 0x07;

  // The slots (0 home, 1 work, 2 other) of the current record that hold an address.
  int AddressSlots(int slots[]);

  int contactCount_ = 0;
  std::uint8_t* entries_ = nullptr;  // per contact: its number of addresses in the low three bits
  int entryCount_ = 0;
  int selectedContact_ = -1;
  int selectedAddress_ = 0;
  ContactsIndex index_;
  const CountryAliasTable* countries_;
  ContactsChangeListener* listener_ = nullptr;
};
