/*
 * Serves the engine's storage calls from two places: whole files in one bound folder, and texts
 * and numbers in a section of the settings store. File calls go through PathOf, which refuses them
 * until SetFolder has succeeded and otherwise puts the folder before the widened name. Settings
 * calls depend on settings_ instead, and the reading ones fall back to the caller's default. Names
 * and texts are 8-bit on the engine's side and UTF-16 on the platform's side.
 */
#include "app/FileSystemAdapter.h"

#include <cstring>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "foundation/CalendarTime.h"
#include "foundation/FileReplacement.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Sync.h"

// Succeeds once: a second call, an empty path or a path that is not an existing directory changes
// nothing and answers false.
bool FileSystemAdapter::SetFolder(const std::u16string& path) {
  if (bound_ || path.empty()) return false;
  std::u16string folder = path;
  if (folder.back() != u'\\') folder += u'\\';
  std::u16string probe = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
  const ce::DWORD attributes = ce::GetFileAttributes(probe.c_str());
  if (attributes == ce::INVALID_FILE_ATTRIBUTES || (attributes & ce::FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  folder_ = folder;
  bound_ = true;
  return true;
}

bool FileSystemAdapter::PathOf(const char* name, std::u16string& path) const {
  if (!bound_ || name == nullptr || name[0] == '\0') return false;
  path = folder_ + WidenAnsi(name);
  return true;
}

bool FileSystemAdapter::ReadFile(const char* name, void* buffer, std::uint32_t size, std::uint32_t& bytesRead) {
  bytesRead = 0;
  std::u16string path;
  if (!PathOf(name, path)) return false;
  // Share mode 0 keeps others from opening the file during the read.
  ce::HANDLE file = ce::CreateFile(path.c_str(), ce::GENERIC_READ, 0, nullptr, ce::OPEN_EXISTING,
                                   ce::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == ce::INVALID_HANDLE_VALUE) return false;
  ce::DWORD read = 0;
  // A file shorter than size still counts as success; bytesRead tells how much arrived.
  const bool ok = ce::ReadFile(file, buffer, size, &read, nullptr) != ce::FALSE;
  ce::CloseHandle(file);
  bytesRead = ok ? read : 0;
  return ok;
}

// Takes the size from the directory entry, without opening the file. A missing file, a directory
// and an empty file all answer 0.
std::uint32_t FileSystemAdapter::GetFileSize(const char* name) {
  std::u16string path;
  if (!PathOf(name, path)) return 0;
  ce::WIN32_FIND_DATA data{};
  ce::HANDLE find = ce::FindFirstFile(path.c_str(), &data);
  if (find == ce::INVALID_HANDLE_VALUE) return 0;
  ce::FindClose(find);
  if (data.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) return 0;
  // Files the engine keeps are far below 4 GiB; a larger one reports the largest size.
  return data.nFileSizeHigh != 0 ? 0xFFFFFFFFu : data.nFileSizeLow;
}

bool FileSystemAdapter::WriteFile(const char* name, const void* data, std::uint32_t size, std::uint32_t /*flag*/,
                                  bool append) {
  std::u16string path;
  if (!PathOf(name, path)) return false;
  // A whole file is replaced in one step: a failed write or a power cut leaves the old one.
  if (!append) return FileReplacement::Replace(String(path.c_str()), data, size);
  // OPEN_ALWAYS creates a missing file, so a first append needs no separate step, and even an
  // append of 0 bytes leaves a file behind.
  ce::HANDLE file =
      ce::CreateFile(path.c_str(), ce::GENERIC_WRITE, 0, nullptr, ce::OPEN_ALWAYS, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == ce::INVALID_HANDLE_VALUE) return false;
  ce::LONG high = 0;
  // 0xFFFFFFFF is both the error value and a possible low half of a position; the last error,
  // cleared beforehand, tells them apart.
  ce::SetLastError(0);
  if (ce::SetFilePointer(file, 0, &high, ce::FILE_END) == ce::INVALID_SET_FILE_POINTER && ce::GetLastError() != 0) {
    ce::CloseHandle(file);
    return false;
  }
  ce::DWORD written = 0;
  const bool ok = size == 0 || (ce::WriteFile(file, data, size, &written, nullptr) != ce::FALSE && written == size);
  ce::CloseHandle(file);
  return ok;
}

bool FileSystemAdapter::MoveFile(const char* from, const char* to) {
  std::u16string source;
  std::u16string target;
  if (!PathOf(from, source) || !PathOf(to, target)) return false;
  // The platform's MoveFile does not overwrite, so an existing target goes first. The result is
  // ignored because the target may well be missing.
  ce::DeleteFile(target.c_str());
  return ce::MoveFile(source.c_str(), target.c_str()) != ce::FALSE;
}

bool FileSystemAdapter::CopyFile(const char* from, const char* to) {
  std::u16string source;
  std::u16string target;
  if (!PathOf(from, source) || !PathOf(to, target)) return false;
  // FALSE as the last argument lets the copy replace an existing target.
  return ce::CopyFile(source.c_str(), target.c_str(), ce::FALSE) != ce::FALSE;
}

// Appends bare file names, without the folder, to whatever names already holds. Kind 2 and other
// kinds without a case add nothing.
void FileSystemAdapter::ListFiles(std::vector<std::string>& names, int kind) {
  const char* pattern = nullptr;
  switch (kind) {
    case 0: pattern = "*"; break;
    case 1: pattern = "*.zam"; break;
    case 3: pattern = "*.dmp"; break;
    default: return;
  }
  std::u16string path;
  if (!PathOf(pattern, path)) return;
  ce::WIN32_FIND_DATA data{};
  ce::HANDLE find = ce::FindFirstFile(path.c_str(), &data);
  if (find == ce::INVALID_HANDLE_VALUE) return;
  do {
    if ((data.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(NarrowAnsi(data.cFileName));
  } while (ce::FindNextFile(find, &data) != ce::FALSE);
  ce::FindClose(find);
}

bool FileSystemAdapter::DeleteFile(const char* name) {
  std::u16string path;
  if (!PathOf(name, path)) return false;
  return ce::DeleteFile(path.c_str()) != ce::FALSE;
}

bool FileSystemAdapter::WriteText(const char* name, const char* text) {
  if (settings_ == nullptr || name == nullptr) return false;
  return settings_->WriteString(section_, WidenAnsi(name), WidenAnsi(text != nullptr ? text : ""));
}

bool FileSystemAdapter::ReadText(const char* name, char* buffer, std::uint32_t capacity, const char* defaultText) {
  std::u16string text = WidenAnsi(defaultText != nullptr ? defaultText : "");
  bool found = false;
  // text goes in as the default and comes out as the result; without a store it simply keeps the
  // default.
  if (settings_ != nullptr && name != nullptr) found = settings_->ReadString(section_, WidenAnsi(name), text, text);
  if (buffer != nullptr && capacity > 0) {
    // Callers pass small fixed fields (a house number holds 8 bytes) while the store holds texts of
    // up to 1023 characters: the text is cut to the caller's capacity.
    const std::string narrow = NarrowAnsi(text);
    // capacity is above 0 here, so capacity - 1 cannot wrap. With a capacity of 8, a text of 10
    // characters is cut to 7 and the zero lands in buffer[7].
    const std::size_t n = narrow.size() < capacity - 1 ? narrow.size() : capacity - 1;
    std::memcpy(buffer, narrow.data(), n);
    buffer[n] = '\0';
  }
  return found;
}

bool FileSystemAdapter::WriteValue(const char* name, std::uint32_t value) {
  if (settings_ == nullptr || name == nullptr) return false;
  return settings_->WriteDword(section_, WidenAnsi(name), value);
}

bool FileSystemAdapter::ReadValue(const char* name, std::uint32_t& value, std::uint32_t defaultValue) {
  if (settings_ == nullptr || name == nullptr) {
    value = defaultValue;
    return false;
  }
  // A store that refuses (no section) leaves its output alone; the engine relies on the default.
  if (settings_->ReadDword(section_, WidenAnsi(name), value, defaultValue)) return true;
  value = defaultValue;
  return false;
}

void FileSystemAdapter::FormatTimestamp(char* buffer) { FormatLocalTimestamp(buffer, 16); }

// Counts from local wall-clock time rather than UTC, so the value shifts with the time zone.
std::uint32_t FileSystemAdapter::GetTime() {
  CalendarTime now;
  now.SetToLocalNow();
  return now.ToSecondsSince1970();
}
