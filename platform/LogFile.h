// The files of the log: a file opened or created for writing, with read and write sharing and
// write-through (every write reaches the system at once), plus the existence, move and delete
// operations of its rotation. Paths are device paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace ce {

class LogFile {
 public:
  // Opens the file, creating it when missing; writing starts at its beginning. Null on failure.
  static std::unique_ptr<LogFile> OpenAlways(std::u16string_view devicePath);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool Write(const void* data, std::size_t size);
  bool Flush();
  // Cuts the file to `size` bytes; writing goes on at the new end.
  bool Truncate(std::uint64_t size);

  static bool Exists(std::u16string_view devicePath);
  // Fails when `to` exists.
  static bool Move(std::u16string_view from, std::u16string_view to);
  static bool Delete(std::u16string_view devicePath);

 private:
  explicit LogFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace ce
