/*
 * Turns configured sources into a list of files and serves them by index. Sources are stored
 * first, OpenSources turns them into entries of files_, and an entry must then be opened before
 * Read or GetSize succeeds on it. Each entry has its own lock around its handle, so different
 * files can be used at the same time. The list itself has no lock, so collecting must be finished
 * before other threads use indexes.
 */
#include "app/HostMapFileList.h"

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"

HostMapFileList::HostMapFileList() = default;

HostMapFileList::~HostMapFileList() {
  for (auto& file : files_) {
    if (file->handle != nullptr) ce::CloseHandle(file->handle);
    ce::DeleteCriticalSection(&file->lock);
  }
}

void HostMapFileList::AddFolderSource(const std::u16string& folder, const std::u16string& pattern) {
  sources_.push_back(Source{0, folder, pattern});
}

void HostMapFileList::AddFileSource(const std::u16string& path) { sources_.push_back(Source{1, path, {}}); }

void HostMapFileList::OpenSources() {
  for (const Source& source : sources_) {
    if (source.kind == 0) {
      ScanFolder(source);
    } else {
      // Only a file that can be opened for reading joins the list.
      ce::HANDLE probe = ce::CreateFile(source.path.c_str(), ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr,
                                        ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
      if (probe != ce::INVALID_HANDLE_VALUE) {
        ce::CloseHandle(probe);
        AddFile(source.path);
      }
    }
  }
  // A later call then handles newly added sources alone; files already listed keep their indexes.
  sources_.clear();
}

void HostMapFileList::ScanFolder(const Source& source) {
  std::u16string folder = source.path;
  if (folder.empty()) return;
  if (folder.back() != u'\\') folder += u'\\';
  const ce::DWORD attributes = ce::GetFileAttributes(folder.substr(0, folder.size() - 1).c_str());
  if (attributes == ce::INVALID_FILE_ATTRIBUTES || (attributes & ce::FILE_ATTRIBUTE_DIRECTORY) == 0) return;
  ce::WIN32_FIND_DATA data{};
  ce::HANDLE find = ce::FindFirstFile((folder + source.pattern).c_str(), &data);
  if (find == ce::INVALID_HANDLE_VALUE) return;
  do {
    // The current region file named apart (as the start-screen shell writes it, "SD\/MapRegions/x.psf")
    // may lie in a scanned folder too: it joins the list once.
    const std::u16string path = folder + data.cFileName;
    if ((data.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) == 0 && !IsListed(path)) AddFile(path);
  } while (ce::FindNextFile(find, &data) != ce::FALSE);
  ce::FindClose(find);
}

// Both sides are normalized before comparing, so two spellings of one path count as the same file.
// Only folder scans ask this; a single file joins without the check, so it has to come before a
// folder that may contain it.
bool HostMapFileList::IsListed(const std::u16string& path) const {
  const std::u16string normal = ce::NormalizeDevicePath(path);
  for (const auto& file : files_) {
    if (ce::NamesEqualNoCase(ce::NormalizeDevicePath(file->path), normal)) return true;
  }
  return false;
}

void HostMapFileList::AddFile(const std::u16string& path) {
  // Held by pointer so that the entry, and with it the initialized critical section, keeps its
  // address when files_ grows.
  auto file = std::make_unique<MapFile>();
  file->path = path;
  file->handle = nullptr;
  ce::InitializeCriticalSection(&file->lock);
  files_.push_back(std::move(file));
}

std::uint32_t HostMapFileList::GetCount() { return static_cast<std::uint32_t>(files_.size()); }

int HostMapFileList::Open(std::uint32_t index) {
  if (index >= files_.size()) return kBadIndex;
  MapFile& file = *files_[index];
  ce::EnterCriticalSection(&file.lock);
  int result = kFailed;
  // Null marks a closed file. Opening an index that is already open answers kFailed and leaves the
  // handle in use untouched.
  if (file.handle == nullptr) {
    ce::HANDLE handle = ce::CreateFile(file.path.c_str(), ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr,
                                       ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != ce::INVALID_HANDLE_VALUE) {
      // Stored only after the check above, because the other methods test the handle against null
      // and would take INVALID_HANDLE_VALUE for an open file.
      file.handle = handle;
      result = kDone;
    }
  }
  ce::LeaveCriticalSection(&file.lock);
  return result;
}

int HostMapFileList::Close(std::uint32_t index) {
  if (index >= files_.size()) return kBadIndex;
  MapFile& file = *files_[index];
  ce::EnterCriticalSection(&file.lock);
  // Closing a file that is not open changes nothing and also answers kDone.
  if (file.handle != nullptr) ce::CloseHandle(file.handle);
  file.handle = nullptr;
  ce::LeaveCriticalSection(&file.lock);
  return kDone;
}

int HostMapFileList::Read(std::uint32_t index, void* destination, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                          std::uint32_t size, std::uint32_t* bytesRead, std::uint32_t /*flag*/) {
  // Cleared first, so that every failing path below reports 0 bytes.
  if (bytesRead != nullptr) *bytesRead = 0;
  if (index >= files_.size()) return kBadIndex;
  MapFile& file = *files_[index];
  ce::EnterCriticalSection(&file.lock);
  int result = kFailed;
  if (file.handle != nullptr) {
    // The 64-bit offset travels in two halves: 4294967296 arrives as offsetLow 0 and offsetHigh 1.
    ce::LONG high = static_cast<ce::LONG>(offsetHigh);
    ce::SetLastError(0);
    const ce::DWORD low = ce::SetFilePointer(file.handle, static_cast<ce::LONG>(offsetLow), &high, ce::FILE_BEGIN);
    // An offset whose low half is 0xFFFFFFFF returns the error value on success too, so the seek
    // has failed only if the last error is set as well.
    if (!(low == ce::INVALID_SET_FILE_POINTER && ce::GetLastError() != 0)) {
      ce::DWORD read = 0;
      // Zero bytes, as at the end of the file, count as a failure unless none were asked for. A
      // short read is done, and bytesRead carries its length.
      if (ce::ReadFile(file.handle, destination, size, &read, nullptr) != ce::FALSE && (read > 0 || size == 0)) {
        if (bytesRead != nullptr) *bytesRead = read;
        result = kDone;
      }
    }
  }
  ce::LeaveCriticalSection(&file.lock);
  return result;
}

int HostMapFileList::Write(std::uint32_t index, const void* source, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                           std::uint32_t size, std::uint32_t* bytesWritten, std::uint32_t /*flag*/) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  if (index >= files_.size()) return kBadIndex;
  MapFile& file = *files_[index];
  ce::EnterCriticalSection(&file.lock);
  int result = kFailed;
  if (file.handle != nullptr) {
    ce::LONG high = static_cast<ce::LONG>(offsetHigh);
    ce::SetLastError(0);
    const ce::DWORD low = ce::SetFilePointer(file.handle, static_cast<ce::LONG>(offsetLow), &high, ce::FILE_BEGIN);
    if (!(low == ce::INVALID_SET_FILE_POINTER && ce::GetLastError() != 0)) {
      ce::DWORD written = 0;
      if (ce::WriteFile(file.handle, source, size, &written, nullptr) != ce::FALSE) {
        if (bytesWritten != nullptr) *bytesWritten = written;
        result = kDone;
      }
    }
  }
  ce::LeaveCriticalSection(&file.lock);
  return result;
}

int HostMapFileList::GetSize(std::uint32_t index, std::uint64_t& size) {
  size = 0;
  if (index >= files_.size()) return kBadIndex;
  MapFile& file = *files_[index];
  ce::EnterCriticalSection(&file.lock);
  int result = kFailed;
  if (file.handle != nullptr) {
    ce::DWORD high = 0;
    ce::SetLastError(0);
    const ce::DWORD low = ce::GetFileSize(file.handle, &high);
    if (!(low == ce::INVALID_FILE_SIZE && ce::GetLastError() != 0)) {
      // A high half of 1 and a low half of 0 give 4294967296. The cast comes first because
      // shifting a 32-bit value by 32 is undefined.
      size = (static_cast<std::uint64_t>(high) << 32) | low;
      result = kDone;
    }
  }
  ce::LeaveCriticalSection(&file.lock);
  return result;
}

// Reads finish within Read: none is ever in progress, and no report follows.
int HostMapFileList::CancelRead(std::uint32_t /*index*/) { return kDone; }

void HostMapFileList::Sleep(std::uint32_t milliseconds) { ce::Sleep(milliseconds); }
