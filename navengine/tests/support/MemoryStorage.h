// An engine storage held in memory: whole files by name, and nothing else. Tests read and change
// the stored bytes directly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/EngineStorage.h"

// Has no lock of its own, so a test must not touch the files or counters while another thread uses
// the storage.
class MemoryStorage : public EngineStorage {
 public:
  bool ReadFile(const char* name, void* buffer, std::uint32_t size, std::uint32_t& bytesRead) override {
    bytesRead = 0;
    auto it = files.find(name);
    if (it == files.end()) return false;
    // Copies at most the buffer's size: a 10-byte file read with size 4 gives 4 bytes and still
    // succeeds.
    bytesRead = static_cast<std::uint32_t>(std::min<std::size_t>(size, it->second.size()));
    std::memcpy(buffer, it->second.data(), bytesRead);
    return true;
  }
  std::uint32_t GetFileSize(const char* name) override {
    auto it = files.find(name);
    // A missing file and an empty one both give 0; ReadFile tells them apart.
    return it == files.end() ? 0 : static_cast<std::uint32_t>(it->second.size());
  }
  bool WriteFile(const char* name, const void* data, std::uint32_t size, std::uint32_t, bool append) override {
    // Counts attempts, so a write refused by failWrites is included.
    ++writes;
    if (failWrites) return false;
    // Creates a missing file, so appending to one that does not exist starts it.
    auto& file = files[name];
    if (!append) file.clear();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    file.insert(file.end(), bytes, bytes + size);
    return true;
  }
  bool MoveFile(const char*, const char*) override { return false; }
  bool CopyFile(const char*, const char*) override { return false; }
  void ListFiles(std::vector<std::string>&, int) override {}
  bool DeleteFile(const char* name) override { return files.erase(name) > 0; }
  bool WriteText(const char*, const char*) override { return false; }
  bool ReadText(const char*, char* buffer, std::uint32_t capacity, const char* defaultText) override {
    // With capacity 0 the subtraction below would wrap round to a huge length. Otherwise a long
    // default is cut: capacity 4 turns "abcdef" into "abc" and the terminator.
    if (capacity > 0) {
      std::strncpy(buffer, defaultText != nullptr ? defaultText : "", capacity - 1);
      buffer[capacity - 1] = 0;
    }
    return false;
  }
  bool WriteValue(const char*, std::uint32_t) override { return false; }
  bool ReadValue(const char*, std::uint32_t& value, std::uint32_t defaultValue) override {
    value = defaultValue;
    return false;
  }
  // The text is fixed, so results repeat from run to run; the buffer needs 16 bytes with the
  // terminator.
  void FormatTimestamp(char* buffer) override { std::strcpy(buffer, "20261212_090000"); }
  std::uint32_t GetTime() override { return 0; }

  std::map<std::string, std::vector<std::uint8_t>> files;
  bool failWrites = false;
  int writes = 0;
};
