// The bytes of an auto-configuration database, read at offsets: a file of the device, or bytes in
// memory (the reader's tests and its fuzz harness).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/String.h"

class File;

class AutoConfigDbSource {
 public:
  virtual ~AutoConfigDbSource() = default;
  virtual std::uint32_t Size() const = 0;
  // True when all length bytes at offset were read.
  virtual bool ReadAt(std::uint32_t offset, void* buffer, std::uint32_t length) = 0;
};

class MemoryDbSource : public AutoConfigDbSource {
 public:
  explicit MemoryDbSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint32_t Size() const override;
  bool ReadAt(std::uint32_t offset, void* buffer, std::uint32_t length) override;

 private:
  std::vector<std::uint8_t> bytes_;
};

// An existing file of the device, opened for reading; files of 4 GiB and more are taken as empty.
class FileDbSource : public AutoConfigDbSource {
 public:
  FileDbSource();
  ~FileDbSource() override;
  FileDbSource(const FileDbSource&) = delete;
  FileDbSource& operator=(const FileDbSource&) = delete;

  bool Open(const String& path);
  std::uint32_t Size() const override { return size_; }
  bool ReadAt(std::uint32_t offset, void* buffer, std::uint32_t length) override;

 private:
  File* file_ = nullptr;
  std::uint32_t size_ = 0;
};
