// The destination controller's reader of the device's contacts, listed by the contacts screen and
// asked for city and street completions. Its source finds no device contacts, so it holds none:
// every list position fails to select and every query answers nothing.
#pragma once

#include <cstdint>

#include "destination/stores/ContactsIndex.h"
#include "destination/stores/ContactsSource.h"

class CountryAliasTable;
class DestinationRecord;
class String;

class ContactsDatabase : public ContactsSource {
 public:
  // countries (not owned) turns a contact's country text into a country number.
  explicit ContactsDatabase(const CountryAliasTable* countries);
  ~ContactsDatabase() override;

  // Reads the contacts afresh: false, with no contacts, when the source does not open.
  virtual bool Load();
  int GetContactCount() const { return contactCount_; }

  // Finds the contact and its address at a list position (each contact counts once per address);
  // false, with nothing selected, when there is no such position.
  bool SelectEntry(int position);
  // The selected address as a destination; with nothing selected the record is cleared and the
  // answer is false.
  bool ReadSelected(DestinationRecord& record);
  // The list position of the first contact whose name sorts at or after the name; 0 when the
  // source finds none.
  int PositionOfName(const String& name);
  ContactsIndex& GetIndex() { return index_; }

 private:
  static constexpr std::uint8_t kAddressCountMask = 0x07;

  int contactCount_ = 0;
  std::uint8_t* entries_ = nullptr;  // per contact: its number of addresses in the low three bits
  int entryCount_ = 0;
  int selectedContact_ = -1;
  int selectedAddress_ = 0;
  ContactsIndex index_;
  const CountryAliasTable* countries_;
};
