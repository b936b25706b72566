// One property database of the volume "VM.cdb" (or of the device's object store): opened by name
// with its one sort order, created on the volume when missing, closed after each use.
#pragma once

#include "platform/Database.h"

class CeDatabase {
 public:
  // onVolume: the database lives on the volume and is created there when missing; otherwise it is
  // only opened, in the object store.
  CeDatabase(const char16_t* name, ce::CEPROPID sortProperty, bool descending, bool onVolume);
  virtual ~CeDatabase();
  CeDatabase(const CeDatabase&) = delete;
  CeDatabase& operator=(const CeDatabase&) = delete;

  virtual bool Open();
  // Closes the handle and flushes the volume.
  void Close();
  bool IsOpen() const { return handle_ != ce::INVALID_HANDLE_VALUE; }
  // -1 when closed.
  int GetRecordCount();

  // Room for one property read: the property value and a text of up to 247 characters. A longer
  // text reads as absent.
  static constexpr int kReadBufferSize = 512;
  struct alignas(ce::CEPROPVAL) ReadBuffer {
    ce::BYTE bytes[kReadBufferSize];
  };
  // One property of the current record; null (false) when it is absent or the read fails.
  const char16_t* ReadString(ReadBuffer& buffer, ce::CEPROPID id);
  bool ReadDouble(double* value, ce::CEPROPID id);
  // Writes the properties into the record with that id, or a new one for 0, in one call: all of
  // them or none. Answers the record's id, 0 on failure.
  ce::CEOID WriteProperties(ce::CEOID record, const ce::CEPROPVAL* values, int count);
  // Moves the current record (ce::CeSeekDatabase); the record's id or 0.
  ce::CEOID Seek(ce::DWORD seekType, std::uintptr_t value);
  bool DeleteRecord(ce::CEOID record);

 protected:
  // The value of one property of the current record in the buffer; null when absent or unread.
  const ce::CEPROPVAL* ReadProperty(ReadBuffer& buffer, ce::CEPROPID id);

  ce::HANDLE handle_ = ce::INVALID_HANDLE_VALUE;
  const char16_t* name_;
  ce::CEPROPID sortProperty_;
  ce::CEOIDINFO info_{};
  ce::CEOID lastRecord_ = 0;  // the record the last successful read, seek or write touched
  bool descending_;
  ce::CEOID databaseId_ = 0;
  bool onVolume_;
  ce::CEGUID volumeId_{};
};
