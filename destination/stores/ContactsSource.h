// The access layer of the device's contacts, bound to the database "Contacts Database". The
// navigation program reads no device contacts: this source never opens, counts no records and
// reads nothing. Its operations are virtual so that tests can stand in a source with contacts.
#pragma once

#include <cstdint>

#include "platform/Database.h"

class ContactsSource {
 public:
  static constexpr const char16_t* kDatabaseName = u"Contacts Database";

  ContactsSource() = default;
  virtual ~ContactsSource() = default;
  ContactsSource(const ContactsSource&) = delete;
  ContactsSource& operator=(const ContactsSource&) = delete;

  virtual bool Open();
  // One property of the record at the current position into the buffer.
  virtual bool ReadProperty(ce::CEPROPID id, ce::CEPROPVAL* buffer);
  virtual int GetRecordCount();
  // Seeks by kind and value; the record's position goes to *position only on success.
  virtual bool Seek(ce::DWORD kind, std::uintptr_t value, int* position);
  virtual void Close();

 protected:
  const char16_t* databaseName_ = kDatabaseName;
  int recordPosition_ = 0;
  int recordCount_ = 0;
};
