// A settings storage for tests without files, text or values: every operation fails or answers
// empty. Tests that keep values or texts derive from it and override those operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/EngineStorage.h"

class NoFileStorage : public EngineStorage {
 public:
  bool ReadFile(const char*, void*, std::uint32_t, std::uint32_t& bytesRead) override {
    bytesRead = 0;
    return false;
  }
  std::uint32_t GetFileSize(const char*) override { return 0; }
  bool WriteFile(const char*, const void*, std::uint32_t, std::uint32_t, bool) override { return false; }
  bool MoveFile(const char*, const char*) override { return false; }
  bool CopyFile(const char*, const char*) override { return false; }
  void ListFiles(std::vector<std::string>&, int) override {}
  bool DeleteFile(const char*) override { return false; }
  bool WriteText(const char*, const char*) override { return false; }
  bool ReadText(const char*, char* buffer, std::uint32_t capacity, const char*) override {
    if (capacity > 0) buffer[0] = 0;
    return false;
  }
  bool WriteValue(const char*, std::uint32_t) override { return false; }
  bool ReadValue(const char*, std::uint32_t& value, std::uint32_t defaultValue) override {
    value = defaultValue;
    return false;
  }
  void FormatTimestamp(char* buffer) override { buffer[0] = 0; }
  std::uint32_t GetTime() override { return 0; }
};
