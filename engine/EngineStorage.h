// One storage of the host: a folder for whole files and a settings section for values. Names are
// 8-bit texts; file names are relative to the storage's folder. A storage without a folder
// refuses file reads, writes and listings; its settings still work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class EngineStorage {
 public:
  virtual ~EngineStorage() = default;

  // Reads up to size bytes of the file; bytesRead receives the count. False (bytesRead 0) when
  // the storage has no folder or the file cannot be opened or read.
  virtual bool ReadFile(const char* name, void* buffer, std::uint32_t size, std::uint32_t& bytesRead) = 0;
  // Size of the file in bytes; 0 when there is none.
  virtual std::uint32_t GetFileSize(const char* name) = 0;
  // Creates or replaces the file in one step: a failed write or a power cut leaves the old file
  // whole (append: opens or creates it and writes at its end). The flag is not used. False when
  // the storage has no folder or the write fails.
  virtual bool WriteFile(const char* name, const void* data, std::uint32_t size, std::uint32_t flag = 0,
                         bool append = false) = 0;
  // Moves a file within the folder, replacing an existing target.
  virtual bool MoveFile(const char* from, const char* to) = 0;
  // Copies a file within the folder, replacing an existing target.
  virtual bool CopyFile(const char* from, const char* to) = 0;
  // Appends the names of the files (not folders) of the folder: kind 0 every file, 1 "*.zam",
  // 3 "*.dmp"; any other kind lists nothing.
  virtual void ListFiles(std::vector<std::string>& names, int kind) = 0;
  virtual bool DeleteFile(const char* name) = 0;

  // Writes a text value into the settings section.
  virtual bool WriteText(const char* name, const char* text) = 0;
  // Copies the text value, or the default when there is none, into buffer with its terminating
  // zero, cut to capacity - 1 characters. True when the value exists as text.
  virtual bool ReadText(const char* name, char* buffer, std::uint32_t capacity, const char* defaultText) = 0;
  // Writes a 32-bit value into the settings section.
  virtual bool WriteValue(const char* name, std::uint32_t value) = 0;
  // True when the section holds a 32-bit value of that name (stored into value); otherwise false
  // and value receives the default.
  virtual bool ReadValue(const char* name, std::uint32_t& value, std::uint32_t defaultValue) = 0;

  // The current local date and time as "YYYYMMDD_hhmmss" into a buffer of at least 16 characters.
  virtual void FormatTimestamp(char* buffer) = 0;
  // The current local time in seconds since 1 January 1970.
  virtual std::uint32_t GetTime() = 0;
};
