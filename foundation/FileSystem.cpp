/*
 * Resolves paths against a current folder, lists, moves, copies, deletes and creates what they
 * name, and finds the root, card and flash folders of the device. A FileSystem object keeps two
 * things between calls: the current folder and the handle of one open listing, which FindFirst
 * opens, FindNext advances and CloseFind or the destructor closes. Relative paths are joined to
 * the current folder by plain concatenation, so the code that changes it keeps a backslash at its
 * end. The free functions use none of this state.
 */
#include "foundation/FileSystem.h"

#include <cstring>
#include <string>

#include "foundation/File.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/Text.h"

const char16_t* const kInternalFlashNames[6] = {u"My Flash Disk", u"MyFlashDisk", u"ResidentFlash",
                                                u"Storage",       u"Pendo File Store", u"Flashdisk"};

namespace {

constexpr char16_t kSeparator = u'\\';

String MakeString(const std::u16string& text) { return String(text.c_str(), static_cast<int>(text.size())); }

bool EndsWithSeparator(const std::u16string& s) { return !s.empty() && s.back() == kSeparator; }

std::u16string WithoutTrailingSeparator(std::u16string s) {
  if (EndsWithSeparator(s)) s.pop_back();
  return s;
}

// Fills data with the first match of the pattern and closes the search at once, so the caller has
// no handle to release.
bool FindAny(const std::u16string& pattern, ce::WIN32_FIND_DATA& data) {
  ce::HANDLE h = ce::FindFirstFile(pattern.c_str(), &data);
  if (h == ce::INVALID_HANDLE_VALUE) return false;
  ce::FindClose(h);
  return true;
}

// Calls visit once for each entry found in the root. A root that cannot be listed gives no calls,
// so the lists built with it stay empty.
template <typename Visit>
void ForEachRootEntry(Visit visit) {
  ce::WIN32_FIND_DATA data{};
  ce::HANDLE h = ce::FindFirstFile(u"\\*", &data);
  if (h == ce::INVALID_HANDLE_VALUE) return;
  do {
    visit(data);
  } while (ce::FindNextFile(h, &data));
  ce::FindClose(h);
}

}  // namespace

FileSystem::FileSystem() : find_(ce::INVALID_HANDLE_VALUE) {}

FileSystem::~FileSystem() { CloseFind(); }

String FileSystem::MakeAbsolute(const String& path) const {
  if (IsAbsolutePath(path)) return path;
  return String::Concat(current_, path);
}

bool FileSystem::ChangeFolder(const String& path) {
  std::u16string p = WideText(MakeAbsolute(path));
  // MakeAbsolute relies on this backslash: with "\A\" as the current folder, "b" becomes "\A\b",
  // where "\A" would give "\Ab".
  if (!EndsWithSeparator(p)) p.push_back(kSeparator);
  // The check comes before the assignment, so a failed change keeps the old folder.
  if (!PathExists(MakeString(p))) return false;
  current_ = MakeString(p);
  return true;
}

bool FileSystem::ChangeToParent() {
  std::u16string c = WideText(current_);
  if (c.size() <= 1 || !EndsWithSeparator(c)) return false;
  // The search starts before the trailing backslash and runs back to the previous one: "\A\B\"
  // starts at index 3, stops at 2 and gives "\A\"; "\A\" stops at 0 and gives the root.
  std::size_t i = c.size() - 2;
  while (i > 0 && c[i] != kSeparator) --i;
  if (i == 0 && c[0] != kSeparator) return false;
  current_ = MakeString(c.substr(0, i + 1));
  return true;
}

bool FileSystem::PathExistsNarrow(const char* path) const {
  return PathExists(String::Concat(current_, String(path ? path : "")));
}

FileEntry* FileSystem::EntryOf(const void* findData) {
  const auto& data = *static_cast<const ce::WIN32_FIND_DATA*>(findData);
  String name(data.cFileName);
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 0 give 4294967296 bytes.
  std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  if (data.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) return new FileEntry(name, true, size);
  File* file = new File(name);
  file->isDirectory = 0;
  file->size = size;
  // The pointer is converted to the FileEntry part of the object; that base has a virtual
  // destructor, so deleting the entry destroys the whole File.
  return file;
}

FileEntry* FileSystem::FindFirst(const String* pattern) {
  // A listing still open would otherwise leak its handle.
  CloseFind();
  std::u16string full = WideText(current_) + (pattern ? WideText(*pattern) : std::u16string(u"*"));
  ce::WIN32_FIND_DATA data{};
  ce::HANDLE h = ce::FindFirstFile(full.c_str(), &data);
  // find_ is still invalid here after CloseFind, so a FindNext after a failed start returns null.
  if (h == ce::INVALID_HANDLE_VALUE) return nullptr;
  find_ = h;
  return EntryOf(&data);
}

FileEntry* FileSystem::FindNext() {
  if (find_ == ce::INVALID_HANDLE_VALUE) return nullptr;
  ce::WIN32_FIND_DATA data{};
  // Reaching the end leaves the handle open until CloseFind, the next FindFirst or the destructor.
  if (!ce::FindNextFile(find_, &data)) return nullptr;
  return EntryOf(&data);
}

void FileSystem::CloseFind() {
  if (find_ != ce::INVALID_HANDLE_VALUE) ce::FindClose(find_);
  find_ = ce::INVALID_HANDLE_VALUE;
}

bool FileSystem::DeleteFile(const String& path) {
  std::u16string p = WideText(MakeAbsolute(path));
  return ce::DeleteFile(p.c_str()) != 0;
}

bool FileSystem::DeleteRecursive(const String& path) {
  const std::u16string p = WithoutTrailingSeparator(WideText(MakeAbsolute(path)));
  ce::WIN32_FIND_DATA data{};
  if (!FindAny(p, data)) return false;
  ce::DWORD attributes = ce::GetFileAttributes(p.c_str());
  if (attributes == ce::INVALID_FILE_ATTRIBUTES) return false;
  // The read-only attribute has to go first, because the system refuses to delete an entry that
  // carries it.
  ce::SetFileAttributes(p.c_str(), attributes & ~ce::FILE_ATTRIBUTE_READONLY);
  if (attributes & ce::FILE_ATTRIBUTE_DIRECTORY) {
    const std::u16string pattern = p + u"\\*";
    ce::HANDLE h = ce::FindFirstFile(pattern.c_str(), &data);
    if (h != ce::INVALID_HANDLE_VALUE) {
      do {
        // The result for a single child is not needed: a child that stays behind keeps the folder
        // from being empty, and RemoveDirectory below then fails.
        DeleteRecursive(MakeString(p + u"\\" + data.cFileName));
      } while (ce::FindNextFile(h, &data));
      ce::FindClose(h);
    }
    return ce::RemoveDirectory(p.c_str()) != 0;
  }
  return ce::DeleteFile(p.c_str()) != 0;
}

bool FileSystem::MoveFile(const String& source, const String& target, bool deleteTarget) {
  std::u16string from = WideText(MakeAbsolute(source));
  std::u16string to = WideText(MakeAbsolute(target));
  // The result is ignored because a target that does not exist is no error here; the move decides
  // the outcome.
  if (deleteTarget) ce::DeleteFile(to.c_str());
  return ce::MoveFile(from.c_str(), to.c_str()) != 0;
}

bool FileSystem::CopyFile(const String& source, const String& target) {
  std::u16string from = WideText(MakeAbsolute(source));
  std::u16string to = WideText(MakeAbsolute(target));
  return ce::CopyFile(from.c_str(), to.c_str(), ce::FALSE) != 0;
}

bool FileSystem::CreatePath(const String& path) {
  const std::u16string p = WideText(MakeAbsolute(path));
  // start skips the leading part that is no folder to create: two backslashes, one backslash, or a
  // drive such as "C:\".
  std::size_t start = 0;
  if (p.size() >= 2 && p[0] == kSeparator && p[1] == kSeparator) {
    start = 2;
  } else if (!p.empty() && p[0] == kSeparator) {
    start = 1;
  } else if (p.size() >= 3 && p[1] == u':' && p[2] == kSeparator) {
    start = 3;
  }
  bool result = false;
  for (std::size_t i = start; i < p.size(); ++i) {
    // A folder name ends at a backslash or at the end of the text. "\A\B" therefore creates "\A"
    // at index 2 and "\A\B" at index 3.
    if (p[i] != kSeparator && i + 1 != p.size()) continue;
    std::u16string folder = WithoutTrailingSeparator(p.substr(0, i + 1));
    if (folder.empty()) continue;
    // Creating a folder that exists already fails, yet the loop goes on so that the deeper ones
    // are still made.
    result = ce::CreateDirectory(folder.c_str(), nullptr) != 0;
  }
  return result;
}

bool PathExists(const String& path) {
  // A search for a name with a trailing backslash fails, so "\Temp\" is looked up as "\Temp".
  std::u16string p = WithoutTrailingSeparator(WideText(path));
  ce::WIN32_FIND_DATA data{};
  return !p.empty() && FindAny(p, data);
}

bool PathExistsText(const char* text) { return text && PathExists(String(text)); }

bool IsAbsolutePath(const String& path) { return path.GetLength() > 0 && path.GetAt(0) == kSeparator; }

void ListRootFolders(FileEntryArray& list) {
  list.SetSize(0);
  ForEachRootEntry([&](const ce::WIN32_FIND_DATA& data) {
    if (data.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) list.Add(FileEntry(String(data.cFileName), true, 0));
  });
}

void ListStorageCardFolders(FileEntryArray& list) {
  list.SetSize(0);
  constexpr ce::DWORD kCard = ce::FILE_ATTRIBUTE_DIRECTORY | ce::FILE_ATTRIBUTE_TEMPORARY;
  ForEachRootEntry([&](const ce::WIN32_FIND_DATA& data) {
    // Comparing with the whole mask demands both attributes; a test for any common bit would let
    // ordinary folders in as well.
    if ((data.dwFileAttributes & kCard) == kCard) {
      list.Add(FileEntry(MakeString(std::u16string(data.cFileName) + u"\\"), true, 0));
    }
  });
}

void ListInternalFlashFolders(FileEntryArray& list) {
  list.SetSize(0);
  FileEntryArray roots;
  ListRootFolders(roots);
  // The names form the outer loop so that the result follows their order and not that of the root
  // listing. The break takes at most one folder for each name.
  for (const char16_t* flashName : kInternalFlashNames) {
    for (int i = 0; i < roots.GetSize(); ++i) {
      if (ce::NamesEqualNoCase(WideText(roots[i].name), flashName)) {
        list.Add(roots[i]);
        break;
      }
    }
  }
}

char* GetAppFolderNarrow(char* buffer, std::size_t size) {
  if (!buffer || size < 2) return buffer;
  char16_t module[261] = {};
  ce::DWORD n = ce::GetModuleFileName(nullptr, module, 261);
  // The text is built from the returned length; if the call fails with 0, the path is empty and
  // the backslash alone is returned below.
  std::u16string path(module, n);
  std::size_t slash = path.rfind(kSeparator);
  if (slash == std::u16string::npos) {
    // This takes two bytes with the terminator, which is why a smaller buffer is turned away at
    // the start.
    std::strcpy(buffer, "\\");
    return buffer;
  }
  std::u16string folder = path.substr(0, slash + 1);
  // One byte stays free for the terminator: a buffer of 10 takes at most 9 characters.
  if (folder.size() > size - 1) folder.resize(size - 1);
  int written = ce::WideCharToMultiByte(ce::CP_ACP, 0, folder.c_str(), static_cast<int>(folder.size()), buffer,
                                        static_cast<int>(size - 1), nullptr, nullptr);
  // The conversion gets an explicit length and so adds no terminator itself. When it fails, also
  // because characters of several bytes do not fit, it returns 0 and the buffer becomes empty
  // text.
  buffer[written > 0 ? written : 0] = 0;
  return buffer;
}
