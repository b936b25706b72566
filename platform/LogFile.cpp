#include "platform/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Paths.h"

namespace ce {

std::unique_ptr<LogFile> LogFile::OpenAlways(std::u16string_view devicePath) {
  const std::string host = MapDevicePath(devicePath);
  // Nothing is buffered in the process, so every write is visible in the file at once, which is
  // what the device's write-through gives its readers.
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::unique_ptr<LogFile>(new LogFile(fd));
}

LogFile::~LogFile() { close(fd_); }

bool LogFile::Write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes are not buffered here; what is left to flush lies in the host's page cache, which other
// programs already see, so there is nothing to do (syncing to disk would only slow the log).
bool LogFile::Flush() { return true; }

bool LogFile::Truncate(std::uint64_t size) {
  return ftruncate(fd_, static_cast<off_t>(size)) == 0 && lseek(fd_, static_cast<off_t>(size), SEEK_SET) >= 0;
}

bool LogFile::Exists(std::u16string_view devicePath) {
  struct stat info {};
  return stat(MapDevicePath(devicePath).c_str(), &info) == 0;
}

bool LogFile::Move(std::u16string_view from, std::u16string_view to) {
  const std::string target = MapDevicePath(to);
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) return false;
  return rename(MapDevicePath(from).c_str(), target.c_str()) == 0;
}

bool LogFile::Delete(std::u16string_view devicePath) { return unlink(MapDevicePath(devicePath).c_str()) == 0; }

}  // namespace ce
