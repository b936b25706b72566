/*
 * Answers Windows-style file, search and folder calls with POSIX calls on a host folder that
 * stands for the device. Resolve usually checks and maps the path, and Fail stores the last error
 * while returning the call's failure value. Open files and searches are kernel objects behind
 * handles; gOpenFiles lists the open files so that CreateFile can enforce share modes. Writes
 * through WriteFile and CopyFile, SetEndOfFile, flushes and moves pass a fault seam that counts
 * them and can fail a chosen call or kill the process there. Storage cards are root folders named
 * in a list file.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/Kernel.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "platform/Windows.h"

namespace ce {

namespace {

// Joined to the device root. The leading dot also hides the list from searches of the root, which
// skip such names.
constexpr const char* kStorageCardList = "/.storagecards";
// Ticks of 100 nanoseconds from the start of 1601, where FILETIME begins, to the Unix epoch.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;

// Bytes that may still be written before the disk counts as full; kNoWriteFault means no limit.
// WriteFile and CopyFile draw on the same budget.
std::atomic<std::uint64_t> gWriteBudget{kNoWriteFault};
// Counted calls since a fault or kill was last set; the first one is number 1.
std::atomic<std::uint64_t> gFileCalls{0};
std::atomic<std::uint64_t> gFaultCall{kNoWriteFault};
std::atomic<DWORD> gFaultError{ERROR_SUCCESS};
std::atomic<bool> gFaultOnce{false};
std::atomic<std::uint64_t> gKillCall{kNoWriteFault};
std::atomic<bool> gKillMidway{false};

// What the counted calls did, by call number, for the first kNamedFileCalls calls.
constexpr std::uint64_t kNamedFileCalls = 256;
// Holds bare pointers, so the names must be string literals or live as long as the process.
std::atomic<const char*> gFileCallNames[kNamedFileCalls];

// Ends the process as a kill from outside would: no handler runs and nothing more reaches the disk.
[[noreturn]] void KillProcessNow() {
  // kill may return before the signal takes effect; the loop keeps the caller from going on
  // meanwhile.
  for (;;) ::kill(getpid(), SIGKILL);
}

// Counts one call of the fault seam, named `name`: the error it is to fail with, or ERROR_SUCCESS.
// Kills the process when the seam asks for it at this call; a write asked to die midway is told
// so through `killMidway` and ends the process itself after half its bytes.
DWORD CountFileCall(const char* name, bool* killMidway = nullptr) {
  const std::uint64_t call = ++gFileCalls;
  if (call <= kNamedFileCalls) gFileCallNames[call - 1].store(name);
  if (call == gKillCall.load()) {
    // Without a killMidway pointer the call cannot be cut in half, so the process dies before the
    // operation starts.
    if (!killMidway || !gKillMidway.load()) KillProcessNow();
    *killMidway = true;
    return ERROR_SUCCESS;
  }
  const std::uint64_t at = gFaultCall.load();
  // From the chosen call on, later calls fail as well unless gFaultOnce is set: armed at 3, calls
  // 3, 4 and 5 fail, but with once only 3 does.
  if (at == kNoWriteFault || call < at || (call > at && gFaultOnce.load())) return ERROR_SUCCESS;
  return gFaultError.load();
}

using FileId = std::pair<dev_t, ino_t>;

// An open file. Sharing is checked against the other open handles of the same host file.
class FileObject : public kernel::KernelObject {
 public:
  FileObject(int fd, DWORD access, DWORD share, FileId id);
  ~FileObject() override;

  int fd;
  DWORD access;
  DWORD share;
  // Device and inode numbers, so two paths that lead to one host file get the same key.
  FileId id;
};

std::mutex gShareMutex;
// Raw pointers, valid because the constructor adds each object and the destructor removes it. Hold
// gShareMutex for every access.
std::multimap<FileId, FileObject*> gOpenFiles;

FileObject::FileObject(int f, DWORD a, DWORD s, FileId i) : fd(f), access(a), share(s), id(i) {
  std::lock_guard<std::mutex> lock(gShareMutex);
  gOpenFiles.emplace(id, this);
}

// Several objects can carry the same id, so the entry is found by address. The object leaves the
// list before its memory goes, and the descriptor is closed last, outside the lock.
FileObject::~FileObject() {
  {
    std::lock_guard<std::mutex> lock(gShareMutex);
    auto range = gOpenFiles.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == this) {
        gOpenFiles.erase(it);
        break;
      }
    }
  }
  if (fd >= 0) close(fd);
}

// Checks both directions: what the new open wants against what each earlier handle shares, and
// what those handles already do against what the new one shares. With a reader open that shares
// reading only, a new writer is refused, and so is a new reader that shares nothing.
bool SharingAllows(const FileId& id, DWORD access, DWORD share) {
  std::lock_guard<std::mutex> lock(gShareMutex);
  auto range = gOpenFiles.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) {
    const FileObject& other = *it->second;
    if (((access & GENERIC_READ) && !(other.share & FILE_SHARE_READ)) ||
        ((access & GENERIC_WRITE) && !(other.share & FILE_SHARE_WRITE)) ||
        ((other.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) ||
        ((other.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE))) {
      return false;
    }
  }
  return true;
}

// A snapshot taken by FindFirstFile, so files created or deleted afterwards do not change what the
// search returns. next is the entry FindNextFile hands out; it starts at 1 because the first entry
// has already been returned.
class FindObject : public kernel::KernelObject {
 public:
  std::vector<WIN32_FIND_DATA> entries;
  std::size_t next = 0;
};

// ENOENT becomes a missing file even when a folder is missing; callers that must tell the two
// apart use MissingError. EINVAL counts as refused access: rename gives it for a folder moved into
// itself. Errors without a case, such as EXDEV, end up there too.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY:
    case EINVAL: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case EMFILE:
    case ENFILE:
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
  }
}

// Lets a check store its error and leave in one statement, whatever the return type: BOOL, HANDLE,
// DWORD or bool.
template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

bool HasWildcard(std::u16string_view s) { return s.find_first_of(u"*?") != std::u16string_view::npos; }

// A device path checked and mapped onto the host. False (with the last error set) for a null,
// too long or star path. A "?" is an ordinary character of a name here (recordings carry it in
// their names); only the search for files reads it as a pattern.
bool Resolve(const WCHAR* path, std::string& host, std::u16string* normalized = nullptr) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER, false);
  std::u16string_view view(path);
  if (view.empty() || view.size() >= MAX_PATH) return Fail(view.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME, false);
  if (view.find(u'*') != std::u16string_view::npos) return Fail(ERROR_INVALID_NAME, false);
  host = MapDevicePath(view);
  if (normalized) *normalized = NormalizeDevicePath(view);
  return true;
}

std::string ParentOf(const std::string& host) {
  std::size_t slash = host.rfind('/');
  return slash == std::string::npos ? std::string(".") : host.substr(0, slash);
}

bool IsDir(const std::string& host) {
  struct stat st{};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error for a path that does not exist: the file, or a folder on its way, is missing.
DWORD MissingError(const std::string& host) { return IsDir(ParentOf(host)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND; }

bool IsReadOnlyFile(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

std::vector<std::u16string> StorageCards() {
  std::vector<std::u16string> cards;
  std::ifstream in(GetDeviceRoot() + kStorageCardList);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) cards.push_back(FromUtf8(line));
  }
  return cards;
}

// Writes a new file and renames it over the old one, so a reader does not meet a half-written
// list. The inner block closes the stream first, so that the rename comes after its buffer has
// been flushed.
bool WriteStorageCards(const std::vector<std::u16string>& cards) {
  std::string path = GetDeviceRoot() + kStorageCardList;
  std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const auto& c : cards) out << ToUtf8(c) << "\n";
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

bool IsStorageCard(const std::u16string& rootFolder) {
  for (const auto& card : StorageCards()) {
    if (NamesEqualNoCase(card, rootFolder)) return true;
  }
  return false;
}

FILETIME ToFileTime(const struct timespec& ts) {
  // One second is 10,000,000 ticks and 100 nanoseconds are one: 1 s and 500 ns after the epoch add
  // 10,000,005.
  return CountToFileTime(static_cast<std::uint64_t>(kUnixEpochTicks + static_cast<std::int64_t>(ts.tv_sec) * 10000000 +
                                                    ts.tv_nsec / 100));
}

// A root folder on the card list is marked temporary, the way Windows CE marks storage cards.
// FILE_ATTRIBUTE_NORMAL is used only when no other attribute applies.
DWORD AttributesOf(const struct stat& st, bool rootLevel, const std::u16string& name) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (rootLevel && IsStorageCard(name)) attributes |= FILE_ATTRIBUTE_TEMPORARY;
  } else if (IsReadOnlyFile(st)) {
    attributes |= FILE_ATTRIBUTE_READONLY;
  }
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// star remembers the last star and mark the name position up to which it has swallowed characters.
// On a mismatch the star takes one more and matching resumes behind it: for "a*b" on "acab" the
// star takes "c", then "a", and the final "b" matches.
bool MatchPattern(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*.*" || pattern == u"*") return true;
  // Iterative wildcard match with backtracking to the last star.
  std::size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || FoldNameChar(pattern[p]) == FoldNameChar(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// write may take less than asked, so it repeats until all bytes are out. An interrupted call is
// retried; on another error written still tells how many bytes got through.
bool WriteAll(int fd, const BYTE* data, DWORD size, DWORD& written) {
  written = 0;
  while (written < size) {
    ssize_t n = write(fd, data + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    written += static_cast<DWORD>(n);
  }
  return true;
}

// Takes up to `wanted` bytes from the write budget of the fault seam.
DWORD TakeWriteBudget(DWORD wanted) {
  // Threads may draw on the budget at once: a failed exchange reloads budget and the share is
  // worked out again. With 100 left, two requests for 60 get 60 and 40.
  std::uint64_t budget = gWriteBudget.load();
  for (;;) {
    if (budget == kNoWriteFault) return wanted;
    DWORD granted = static_cast<DWORD>(std::min<std::uint64_t>(budget, wanted));
    if (gWriteBudget.compare_exchange_weak(budget, budget - granted)) return granted;
  }
}

// Syncs a file or folder of the host; false with the last error set when that fails.
bool SyncHostPath(const std::string& host, int flags, const char* name) {
  if (const DWORD injected = CountFileCall(name); injected != ERROR_SUCCESS) return Fail(injected, false);
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return Fail(ErrorFromErrno(errno), false);
  const bool ok = fsync(fd) == 0;
  // Saved before close, which may overwrite errno.
  const DWORD error = ok ? ERROR_SUCCESS : ErrorFromErrno(errno);
  close(fd);
  return ok || Fail(error, false);
}

// A new name is an entry of its folder, so it lasts through a power cut only once the folder
// itself is synced.
bool SyncFolder(const std::string& host) { return SyncHostPath(host, O_DIRECTORY, "sync folder"); }

bool SyncFile(const std::string& host) { return SyncHostPath(host, 0, "sync file"); }

bool IsRoot(const std::u16string& normalized) { return normalized == u"\\"; }

// Device paths of exactly one component lie in the root.
bool IsRootLevel(const std::u16string& normalized) {
  // The search starts behind the leading backslash: "\Card" qualifies, "\Card\a.txt" and "\" do
  // not.
  return normalized.size() > 1 && normalized.find(u'\\', 1) == std::u16string::npos;
}

}  // namespace

HANDLE CreateFile(const WCHAR* fileName, DWORD access, DWORD shareMode, void*, DWORD disposition,
                  DWORD flagsAndAttributes, HANDLE) {
  std::string host;
  std::u16string normalized;
  if (!Resolve(fileName, host, &normalized)) return INVALID_HANDLE_VALUE;
  if (IsRoot(normalized)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  struct stat st{};
  const bool exists = stat(host.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);

  int flags = O_CLOEXEC;
  if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) {
    flags |= O_RDWR;
  } else if (access & GENERIC_WRITE) {
    flags |= O_WRONLY;
  } else {
    // Access 0 also opens for reading on the host, but ReadFile checks the recorded access and
    // refuses.
    flags |= O_RDONLY;
  }
  bool truncate = false;
  switch (disposition) {
    case CREATE_NEW:
      if (exists) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT;
      truncate = true;
      break;
    case OPEN_EXISTING:
      if (!exists) return Fail(MissingError(host), INVALID_HANDLE_VALUE);
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      if (!exists) return Fail(MissingError(host), INVALID_HANDLE_VALUE);
      if (!(access & GENERIC_WRITE)) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
      truncate = true;
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  if (exists) {
    // Tested here because the host would let a privileged user write despite the mode bits.
    if (IsReadOnlyFile(st) && ((access & GENERIC_WRITE) || truncate)) {
      return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    }
    // Checked before the file is touched, so a refused open never truncates it.
    if (!SharingAllows({st.st_dev, st.st_ino}, access, shareMode)) {
      return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    }
  } else if (!IsDir(ParentOf(host))) {
    return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  }
  // A truncating open of a file for reading only still needs write access on the host.
  if (truncate && !(access & GENERIC_WRITE)) flags = (flags & ~O_RDONLY) | O_RDWR;
  int fd = open(host.c_str(), flags, 0644);
  if (fd < 0) return Fail(ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
  if (truncate && ftruncate(fd, 0) != 0) {
    DWORD error = ErrorFromErrno(errno);
    close(fd);
    return Fail(error, INVALID_HANDLE_VALUE);
  }
  struct stat opened{};
  // The id is taken from the descriptor, as a file just created had no stat result before.
  fstat(fd, &opened);
  // Only a file created here takes the attribute. The mode changes after the open, so this handle
  // can still write to the read-only file.
  if (!exists && (flagsAndAttributes & FILE_ATTRIBUTE_READONLY)) fchmod(fd, 0444);
  auto object = std::make_shared<FileObject>(fd, access, shareMode, FileId{opened.st_dev, opened.st_ino});
  HANDLE handle = kernel::InsertHandle(object);
  // Both outcomes are successes: ERROR_ALREADY_EXISTS with a valid handle tells the caller that
  // the file was there before.
  SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
  return handle;
}

// Keeps reading until the request is filled or the file ends. Reaching the end is no error: TRUE
// with a count below toRead, or 0, marks it.
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void*) {
  if (read) *read = 0;
  auto object = kernel::Lookup<FileObject>(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!(object->access & GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (!buffer && toRead) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  DWORD total = 0;
  auto* bytes = static_cast<BYTE*>(buffer);
  while (total < toRead) {
    ssize_t n = ::read(object->fd, bytes + total, toRead - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (read) *read = total;
      return Fail(ErrorFromErrno(errno), FALSE);
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (read) *read = total;
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void*) {
  if (written) *written = 0;
  auto object = kernel::Lookup<FileObject>(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!(object->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (!buffer && toWrite) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  bool killMidway = false;
  const DWORD injected = CountFileCall("write", &killMidway);
  DWORD allowed = TakeWriteBudget(toWrite);
  // An injected full disk lets up to half the bytes through: of 10 bytes 5 are written before the
  // call fails. Other injected errors write nothing.
  if (injected != ERROR_SUCCESS) allowed = injected == ERROR_DISK_FULL ? std::min(allowed, toWrite / 2) : 0;
  DWORD done = 0;
  if (killMidway) {
    WriteAll(object->fd, static_cast<const BYTE*>(buffer), std::min(allowed, toWrite / 2), done);
    KillProcessNow();
  }
  bool ok = WriteAll(object->fd, static_cast<const BYTE*>(buffer), allowed, done);
  if (written) *written = done;
  if (!ok) return FALSE;
  if (injected != ERROR_SUCCESS) return Fail(injected, FALSE);
  if (allowed < toWrite) return Fail(ERROR_DISK_FULL, FALSE);
  return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  auto object = kernel::Lookup<FileObject>(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
  struct stat st{};
  if (fstat(object->fd, &st) != 0) return Fail(ErrorFromErrno(errno), INVALID_FILE_SIZE);
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  // A low half of 0xFFFFFFFF equals INVALID_FILE_SIZE, so the cleared last error is what marks it
  // as a valid size. A file of 5 GiB gives high 1 and low 0x40000000.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  auto object = kernel::Lookup<FileObject>(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, INVALID_SET_FILE_POINTER);
  // With distanceHigh the two halves form one signed 64-bit offset whose low half is unsigned:
  // high -1 and low -1 mean -1, high 0 and low -1 mean 4294967295. Without it, distance is signed
  // by itself.
  std::int64_t offset = distanceHigh ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                                 static_cast<DWORD>(distance))
                                     : static_cast<std::int64_t>(distance);
  int whence = method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : method == FILE_BEGIN ? SEEK_SET : -1;
  if (whence < 0) return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
  off_t now = lseek(object->fd, 0, SEEK_CUR);
  off_t base = whence == SEEK_SET ? 0 : now;
  if (whence == SEEK_END) {
    struct stat st{};
    fstat(object->fd, &st);
    base = st.st_size;
  }
  // Tested beforehand to report the right error; lseek would fail with EINVAL, which maps to
  // refused access. On a 10-byte file FILE_END and -12 give -2.
  if (base + offset < 0) return Fail(ERROR_NEGATIVE_SEEK, INVALID_SET_FILE_POINTER);
  off_t result = lseek(object->fd, offset, whence);
  if (result < 0) return Fail(ErrorFromErrno(errno), INVALID_SET_FILE_POINTER);
  auto position = static_cast<std::uint64_t>(result);
  if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE file) {
  auto object = kernel::Lookup<FileObject>(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!(object->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (const DWORD injected = CountFileCall("set end"); injected != ERROR_SUCCESS) return Fail(injected, FALSE);
  // The current position becomes the size: the file is cut there, or grows to it with zero bytes.
  off_t position = lseek(object->fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(object->fd, position) != 0) return Fail(ErrorFromErrno(errno), FALSE);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto object = kernel::Lookup<FileObject>(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  // Counted after the handle check, so calls with bad handles do not shift the call numbers.
  if (const DWORD injected = CountFileCall("flush"); injected != ERROR_SUCCESS) return Fail(injected, FALSE);
  if (fsync(object->fd) != 0) return Fail(ErrorFromErrno(errno), FALSE);
  return TRUE;
}

HANDLE FindFirstFile(const WCHAR* pattern, WIN32_FIND_DATA* data) {
  if (!pattern || !data) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  std::u16string_view view(pattern);
  if (view.size() >= MAX_PATH) return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
  // Only the last component is a pattern: "\Card\*.wav" searches "\Card" for "*.wav".
  std::size_t split = view.find_last_of(u"\\/");
  std::u16string_view folder = split == std::u16string_view::npos ? std::u16string_view() : view.substr(0, split);
  std::u16string_view name = split == std::u16string_view::npos ? view : view.substr(split + 1);
  if (name.empty() || HasWildcard(folder)) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  const std::u16string folderPath = NormalizeDevicePath(folder);
  const std::string hostFolder = MapDevicePath(folderPath);
  const bool rootLevel = IsRoot(folderPath);
  DIR* dir = opendir(hostFolder.c_str());
  if (!dir) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  auto find = std::make_shared<FindObject>();
  while (dirent* entry = readdir(dir)) {
    std::string hostName = entry->d_name;
    if (hostName == "." || hostName == "..") continue;
    if (rootLevel && hostName[0] == '.') continue;  // the simulator's own files
    std::u16string entryName = FromUtf8(hostName);
    if (entryName.size() >= MAX_PATH || !MatchPattern(name, entryName)) continue;
    struct stat st{};
    // An entry that vanished since readdir, or a link to nothing, is left out.
    if (stat((hostFolder + "/" + hostName).c_str(), &st) != 0) continue;
    WIN32_FIND_DATA found{};
    found.dwFileAttributes = AttributesOf(st, rootLevel, entryName);
    found.ftCreationTime = ToFileTime(st.st_ctim);
    found.ftLastAccessTime = ToFileTime(st.st_atim);
    found.ftLastWriteTime = ToFileTime(st.st_mtim);
    auto size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    found.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    found.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::copy(entryName.begin(), entryName.end(), found.cFileName);
    found.cFileName[entryName.size()] = 0;
    find->entries.push_back(found);
  }
  closedir(dir);
  if (find->entries.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  // A stable order independent of the host: by name, regardless of case.
  std::sort(find->entries.begin(), find->entries.end(), [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
    std::u16string_view x(a.cFileName), y(b.cFileName);
    std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
      char16_t p = FoldNameChar(x[i]), q = FoldNameChar(y[i]);
      if (p != q) return p < q;
    }
    // Names equal but for case, which a host can hold side by side, would tie; comparing raw units
    // puts "A" before "a".
    return x.size() < y.size() || (x.size() == y.size() && x < y);
  });
  *data = find->entries[0];
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  return kernel::InsertHandle(find);
}

BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATA* data) {
  auto find = kernel::Lookup<FindObject>(handle);
  if (!find) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!data) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES, FALSE);
  *data = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  // The typed lookup comes first, so a handle that is not a search is refused before RemoveHandle
  // can drop it.
  if (!kernel::Lookup<FindObject>(handle) || !kernel::RemoveHandle(handle)) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return TRUE;
}

BOOL DeleteFile(const WCHAR* fileName) {
  std::string host;
  if (!Resolve(fileName, host)) return FALSE;
  struct stat st{};
  if (lstat(host.c_str(), &st) != 0) return Fail(MissingError(host), FALSE);
  if (S_ISDIR(st.st_mode) || IsReadOnlyFile(st)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (unlink(host.c_str()) != 0) return Fail(ErrorFromErrno(errno), FALSE);
  return TRUE;
}

BOOL MoveFile(const WCHAR* existing, const WCHAR* target) { return MoveFileEx(existing, target, 0); }

BOOL MoveFileEx(const WCHAR* existing, const WCHAR* target, DWORD flags) {
  std::string from, to;
  std::u16string fromPath, toPath;
  if (!Resolve(existing, from, &fromPath) || !Resolve(target, to, &toPath)) return FALSE;
  if (IsRoot(fromPath) || IsRoot(toPath)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  struct stat source{}, dest{};
  if (stat(from.c_str(), &source) != 0) return Fail(MissingError(from), FALSE);
  const bool targetExists = stat(to.c_str(), &dest) == 0;
  const bool sameFile = targetExists && source.st_dev == dest.st_dev && source.st_ino == dest.st_ino;
  if (targetExists && !sameFile) {
    // Even with the flag a folder replaces nothing that exists, and the next check keeps a file
    // from replacing a folder.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(source.st_mode)) return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (S_ISDIR(dest.st_mode) || IsReadOnlyFile(dest)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  }
  if (!IsDir(ParentOf(to))) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
  // Written through, the file's bytes are on the disk before its new name is: otherwise a power
  // cut could leave the new name on a file that is still empty. A sync that fails is reported:
  // the caller must not believe the move lasting.
  const bool through = (flags & MOVEFILE_WRITE_THROUGH) != 0;
  // For a write-through move of a file within one folder the seam counts three calls: sync file,
  // rename, sync folder. A move between folders counts a fourth, for the source folder.
  if (through && !S_ISDIR(source.st_mode) && !SyncFile(from)) return FALSE;
  if (const DWORD injected = CountFileCall("rename"); injected != ERROR_SUCCESS) return Fail(injected, FALSE);
  if (std::rename(from.c_str(), to.c_str()) != 0) return Fail(ErrorFromErrno(errno), FALSE);
  // Both folders have changed when the file crosses from one to the other. A failure here returns
  // FALSE although the rename has been done, so the file is already at its new name.
  if (through && (!SyncFolder(ParentOf(to)) || (ParentOf(from) != ParentOf(to) && !SyncFolder(ParentOf(from))))) {
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFile(const WCHAR* existing, const WCHAR* target, BOOL failIfExists) {
  std::string from, to;
  if (!Resolve(existing, from) || !Resolve(target, to)) return FALSE;
  struct stat source{}, dest{};
  if (stat(from.c_str(), &source) != 0) return Fail(MissingError(from), FALSE);
  if (S_ISDIR(source.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (stat(to.c_str(), &dest) == 0) {
    if (failIfExists) return Fail(ERROR_FILE_EXISTS, FALSE);
    if (S_ISDIR(dest.st_mode) || IsReadOnlyFile(dest)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    // Opening the target with O_TRUNC would empty the source before its first byte was read.
    if (source.st_dev == dest.st_dev && source.st_ino == dest.st_ino) return Fail(ERROR_SHARING_VIOLATION, FALSE);
  } else if (!IsDir(ParentOf(to))) {
    return Fail(ERROR_PATH_NOT_FOUND, FALSE);
  }
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(ErrorFromErrno(errno), FALSE);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    DWORD error = ErrorFromErrno(errno);
    close(in);
    return Fail(error, FALSE);
  }
  bool ok = true;
  BYTE buffer[65536];
  // Each chunk read counts as one write of the seam: 100,000 bytes normally make two, of 65,536
  // and 34,464, and an empty file makes none. A failed copy leaves what was written so far in the
  // target.
  for (;;) {
    ssize_t n = read(in, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = Fail(ErrorFromErrno(errno), false);
      break;
    }
    if (n == 0) break;
    bool killMidway = false;
    const DWORD injected = CountFileCall("write (copy)", &killMidway);
    DWORD allowed = TakeWriteBudget(static_cast<DWORD>(n)), done = 0;
    if (killMidway) {
      WriteAll(out, buffer, std::min(allowed, static_cast<DWORD>(n) / 2), done);
      KillProcessNow();
    }
    if (injected != ERROR_SUCCESS) {
      if (injected == ERROR_DISK_FULL) WriteAll(out, buffer, std::min(allowed, static_cast<DWORD>(n) / 2), done);
      ok = Fail(injected, false);
      break;
    }
    if (!WriteAll(out, buffer, allowed, done)) {
      ok = false;
      break;
    }
    if (allowed < static_cast<DWORD>(n)) {
      ok = Fail(ERROR_DISK_FULL, false);
      break;
    }
  }
  close(in);
  close(out);
  return ok ? TRUE : FALSE;
}

BOOL CreateDirectory(const WCHAR* path, void*) {
  std::string host;
  std::u16string normalized;
  if (!Resolve(path, host, &normalized)) return FALSE;
  if (IsRoot(normalized)) return Fail(ERROR_ALREADY_EXISTS, FALSE);
  struct stat st{};
  if (stat(host.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS, FALSE);
  // Only the last component is created; the folders above it must exist.
  if (!IsDir(ParentOf(host))) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
  if (mkdir(host.c_str(), 0755) != 0) return Fail(ErrorFromErrno(errno), FALSE);
  return TRUE;
}

BOOL RemoveDirectory(const WCHAR* path) {
  std::string host;
  std::u16string normalized;
  if (!Resolve(path, host, &normalized)) return FALSE;
  if (IsRoot(normalized)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  struct stat st{};
  if (stat(host.c_str(), &st) != 0) return Fail(MissingError(host), FALSE);
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
  if (rmdir(host.c_str()) != 0) return Fail(ErrorFromErrno(errno), FALSE);
  return TRUE;
}

DWORD GetFileAttributes(const WCHAR* path) {
  std::string host;
  std::u16string normalized;
  if (!Resolve(path, host, &normalized)) return INVALID_FILE_ATTRIBUTES;
  if (IsRoot(normalized)) return FILE_ATTRIBUTE_DIRECTORY;
  struct stat st{};
  if (stat(host.c_str(), &st) != 0) return Fail(MissingError(host), INVALID_FILE_ATTRIBUTES);
  // Without its backslash the path of a root-level folder is the card name; for deeper paths the
  // name is not looked at.
  return AttributesOf(st, IsRootLevel(normalized), normalized.substr(1));
}

// Read-only is the one attribute that is applied; the others are ignored, and for a folder nothing
// changes.
BOOL SetFileAttributes(const WCHAR* path, DWORD attributes) {
  std::string host;
  if (!Resolve(path, host)) return FALSE;
  struct stat st{};
  if (stat(host.c_str(), &st) != 0) return Fail(MissingError(host), FALSE);
  if (S_ISDIR(st.st_mode)) return TRUE;
  mode_t mode = st.st_mode & 07777;
  // Setting takes write permission from everyone, clearing gives it back to the owner only: 0664
  // becomes 0444, then 0644.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
  if (chmod(host.c_str(), mode) != 0) return Fail(ErrorFromErrno(errno), FALSE);
  return TRUE;
}

// The name must be a single component. A missing folder is created, an existing one is adopted,
// and a file of that name is refused. A card already listed is not added twice.
bool AddStorageCard(const std::u16string& rootFolderName) {
  if (rootFolderName.empty() || rootFolderName.find_first_of(u"\\/") != std::u16string::npos) return false;
  std::u16string path = u"\\" + rootFolderName;
  DWORD attributes = GetFileAttributes(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && !CreateDirectory(path.c_str(), nullptr)) return false;
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  std::vector<std::u16string> cards = StorageCards();
  if (!IsStorageCard(rootFolderName)) cards.push_back(rootFolderName);
  return WriteStorageCards(cards);
}

// Takes the card off the list only; the folder and its files stay on the host. The result is also
// false when the card was not listed.
bool RemoveStorageCard(const std::u16string& rootFolderName) {
  std::vector<std::u16string> cards = StorageCards();
  auto end = std::remove_if(cards.begin(), cards.end(),
                            [&](const std::u16string& c) { return NamesEqualNoCase(c, rootFolderName); });
  if (end == cards.end()) return false;
  cards.erase(end, cards.end());
  if (!WriteStorageCards(cards)) return false;
  // Every top-level window hears that the card went, named as a device path.
  DEV_BROADCAST_PORT removed{};
  removed.dbcp_size = sizeof(removed);
  removed.dbcp_devicetype = DBT_DEVTYP_PORT;
  const std::u16string name = u"\\" + rootFolderName;
  // Cut one unit short of the array, so that its zeroed last unit ends the name.
  name.copy(removed.dbcp_name, std::min<std::size_t>(name.size(), std::size(removed.dbcp_name) - 1));
  // Sent after the list is saved, so a window that asks for the folder's attributes during the
  // message no longer sees a card.
  SendMessage(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&removed));
  return true;
}

// 0 makes the next write of one or more bytes fail as a full disk, and kNoWriteFault lifts the
// limit. Setting a fault or kill by call number leaves this budget alone.
void SetWriteFaultAfter(std::uint64_t bytes) { gWriteBudget.store(bytes); }

void SetFileFaultAtCall(std::uint64_t call, DWORD error, bool once) {
  // Both triggers are disarmed first and the new one armed last, after its error is in place, so
  // that calls on other threads do not act on half-made settings. An armed kill is cancelled too.
  gFaultCall.store(kNoWriteFault);
  gKillCall.store(kNoWriteFault);
  gFileCalls.store(0);
  gFaultError.store(error);
  gFaultOnce.store(once);
  gFaultCall.store(call);
}

void SetFileKillAtCall(std::uint64_t call, bool midway) {
  gFaultCall.store(kNoWriteFault);
  gKillCall.store(kNoWriteFault);
  gFileCalls.store(0);
  gKillMidway.store(midway);
  gKillCall.store(call);
}

std::uint64_t CountedFileCalls() { return gFileCalls.load(); }

std::string CountedFileCallName(std::uint64_t call) {
  // Calls count from 1. Zero, a call not yet made, or one past the recorded names gives an empty
  // string.
  if (call == 0 || call > std::min(gFileCalls.load(), kNamedFileCalls)) return {};
  return gFileCallNames[call - 1].load();
}

}  // namespace ce
