/*
 * Serves byte ranges of a database from memory or from a file behind one interface. Both sources
 * refuse a range that does not lie wholly inside their size.
 */
#include "devices/connection/AutoConfigDbSource.h"

#include <cstring>
#include <new>

#include "foundation/File.h"

namespace {
constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kShareRead = 1;
constexpr std::uint32_t kOpenExisting = 3;
}  // namespace

std::uint32_t MemoryDbSource::Size() const { return static_cast<std::uint32_t>(bytes_.size()); }

bool MemoryDbSource::ReadAt(std::uint32_t offset, void* buffer, std::uint32_t length) {
  // Subtracting avoids the overflow that offset + length could have: with 100 bytes, offset 90 and
  // length 20, 20 > 10 fails.
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  if (length > 0) std::memcpy(buffer, bytes_.data() + offset, length);
  return true;
}

FileDbSource::FileDbSource() = default;

FileDbSource::~FileDbSource() { delete file_; }

bool FileDbSource::Open(const String& path) {
  delete file_;
  size_ = 0;
  file_ = new (std::nothrow) File(path, kGenericRead, kShareRead, kOpenExisting, File::kDefaultAttributes);
  if (file_ == nullptr || file_->Open() != 0) {
    delete file_;
    file_ = nullptr;
    return false;
  }
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  // If the size is unknown or needs the high word, size_ stays 0: Open still succeeds, but only
  // empty reads at offset 0 do.
  if (file_->GetSize(low, high) == 0 && high == 0) size_ = low;
  return true;
}

bool FileDbSource::ReadAt(std::uint32_t offset, void* buffer, std::uint32_t length) {
  if (file_ == nullptr || offset > size_ || length > size_ - offset) return false;
  if (file_->Seek(offset, 0, 0) != 0) return false;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::uint32_t done = 0;
  while (done < length) {
    std::uint32_t count = 0;
    const int rc = file_->Read(bytes + done, length - done, count);
    // Code 7 is accepted as long as bytes arrived; a read without bytes ends the loop as a
    // failure, with buffer perhaps partly filled.
    if (count == 0 || (rc != 0 && rc != 7)) return false;
    done += count;
  }
  return true;
}
