// A byte stream over a file of the device, and the small file helpers of the application.
#pragma once

#include <cstdint>

#include "foundation/DeviceStreamBase.h"
#include "foundation/FileEntry.h"
#include "foundation/String.h"
#include "platform/Types.h"

// The file is also a listing entry whose name is its path: a listing hands out files this way,
// and deleting the entry deletes the file object.
class File : public DeviceStreamBase, public FileEntry {
 public:
  // The device's values: read and write, no sharing, create always, normal attributes.
  static constexpr std::uint32_t kDefaultAccess = 0xC0000000u;
  static constexpr std::uint32_t kDefaultShare = 0;
  static constexpr std::uint32_t kDefaultDisposition = 2;
  static constexpr std::uint32_t kDefaultAttributes = 128;

  File();
  explicit File(const String& path, std::uint32_t access = kDefaultAccess, std::uint32_t share = kDefaultShare,
                std::uint32_t disposition = kDefaultDisposition, std::uint32_t attributes = kDefaultAttributes);
  ~File() override;

  // 5 already open, 4 without a path, 1 when the system refuses, else 0.
  int Open() override;
  // The system's close result (1 closed), or -1 when the file was not open.
  int Close() override;
  bool IsOpen() override;
  void GetName(String& name) override;
  void SetPath(const String& path);

  // 4 on failure (also when not open), 7 at the end of the file, else 0.
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override;
  // 0 when every byte was written, else 4; count is what was written.
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override;
  // Makes the written bytes durable: 0, or 4 when the system fails.
  int Flush() override;

  // 0 with the 64-bit size, or 4.
  int GetSize(std::uint32_t& low, std::uint32_t& high);
  // Origin 0 begin, 1 current, 2 end (any other value: begin). 0, or 4.
  int Seek(std::uint32_t low, std::uint32_t high, int origin);

 private:
  ce::HANDLE handle_;
  std::uint32_t access_;
  std::uint32_t share_;
  std::uint32_t disposition_;
  std::uint32_t attributes_;
};

// A file whose reader and writer parts carry the owners the channel reports to.
class OwnedFile : public File {
 public:
  OwnedFile(const String& path, std::uint32_t access, StreamUserValue readerValue, StreamUserValue writerValue,
            std::uint32_t share = kDefaultShare, std::uint32_t disposition = kDefaultDisposition,
            std::uint32_t attributes = kDefaultAttributes);
};

// The application services' file helper; it has no state.
class FileService {
 public:
  virtual ~FileService() = default;
};

// True when the file (narrow path in the ANSI code page) can be opened for reading.
bool FileExists(const char* path);

// The UTF-16 text of a string of either encoding (empty for none).
std::u16string WideText(const String& text);
