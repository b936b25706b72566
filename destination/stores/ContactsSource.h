// The access layer of the device's contacts, bound to the database "Contacts Database" of the
// device's contacts volume (platform/contacts/DeviceContacts.h): opened while the contacts are
// read, one record per person in name order. Without a contacts volume on the device it does not
// open and holds no records. The operations are virtual so that tests can stand in a source.
#pragma once

#include <cstdint>

#include "foundation/String.h"
#include "platform/Database.h"
#include "platform/contacts/DeviceContacts.h"

class ContactsSource {
 public:
  static constexpr const char16_t* kDatabaseName = ce::contacts::kDatabaseName;

  ContactsSource() = default;
  virtual ~ContactsSource();
  ContactsSource(const ContactsSource&) = delete;
  ContactsSource& operator=(const ContactsSource&) = delete;

  // Opens the database (closing it first when open) and takes its record count; false when the
  // device has no contacts store.
  virtual bool Open();
  bool IsOpen() const { return handle_ != ce::INVALID_HANDLE_VALUE; }
  // One text property of the record at the current position; false when absent or unreadable.
  virtual bool ReadProperty(ce::CEPROPID id, String& text);
  virtual int GetRecordCount();
  // Seeks by kind and value (ce::CeSeekDatabase); the record's position goes to *position only on
  // success.
  virtual bool Seek(ce::DWORD kind, std::uintptr_t value, int* position);
  virtual void Close();

 protected:
  const char16_t* databaseName_ = kDatabaseName;
  int recordPosition_ = 0;
  int recordCount_ = 0;

 private:
  ce::CEGUID volume_{};
  bool mounted_ = false;
  ce::HANDLE handle_ = ce::INVALID_HANDLE_VALUE;
};
