/*
 * Implements a byte stream over one operating-system file handle. Constructing or naming a File
 * opens nothing: Open uses the stored path and modes, and reading, writing, seeking and sizing
 * report an error until it has succeeded. The object owns the handle and closes it when destroyed.
 */
#include "foundation/File.h"

#include <string>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Sync.h"
#include "platform/Text.h"

// Both branches copy by length instead of stopping at a terminator. A narrow text is first
// converted through a wide String, and a null pointer gives an empty result.
std::u16string WideText(const String& text) {
  if (text.GetEncoding() == kEncodingWide) {
    const char16_t* p = text.GetWide();
    return p ? std::u16string(p, static_cast<std::size_t>(text.GetLength())) : std::u16string();
  }
  String wide(kEncodingWide, text);
  const char16_t* p = wide.GetWide();
  return p ? std::u16string(p, static_cast<std::size_t>(wide.GetLength())) : std::u16string();
}

File::File()
    : handle_(ce::INVALID_HANDLE_VALUE),
      access_(kDefaultAccess),
      share_(kDefaultShare),
      disposition_(kDefaultDisposition),
      attributes_(kDefaultAttributes) {}

File::File(const String& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
           std::uint32_t attributes)
    : handle_(ce::INVALID_HANDLE_VALUE), access_(access), share_(share), disposition_(disposition), attributes_(attributes) {
  name = path;
}

File::~File() { Close(); }

int File::Open() {
  // Checked first so that a handle in use is not overwritten and lost.
  if (IsOpen()) return kStreamAlreadyOpen;
  if (name.IsEmpty()) return kStreamError;
  const std::u16string path = WideText(name);
  handle_ = ce::CreateFile(path.c_str(), access_, share_, nullptr, disposition_, attributes_, nullptr);
  return IsOpen() ? kStreamOk : kStreamOpenFailed;
}

// Returns the system's result, nonzero for success, or -1 when nothing was open; these are not the
// stream codes used by the other methods. The handle is forgotten even if closing fails, so it is
// not closed twice.
int File::Close() {
  if (!IsOpen()) return -1;
  int result = ce::CloseHandle(handle_);
  handle_ = ce::INVALID_HANDLE_VALUE;
  return result;
}

// CreateFile reports failure with INVALID_HANDLE_VALUE; a null handle counts as closed too.
bool File::IsOpen() { return handle_ != ce::INVALID_HANDLE_VALUE && handle_ != nullptr; }

void File::GetName(String& out) { out = name; }

// Takes effect at the next Open; a file already open stays the same.
void File::SetPath(const String& path) { name = path; }

int File::Read(void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  ce::DWORD read = 0;
  if (!IsOpen() || !ce::ReadFile(handle_, buffer, length, &read, nullptr)) return kStreamError;
  count = read;
  // A successful read of no bytes means the end of the file. A read shorter than asked is still
  // kStreamOk, so callers must go by count.
  return read == 0 ? kStreamEnd : kStreamOk;
}

int File::Write(const void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  ce::DWORD written = 0;
  bool ok = IsOpen() && ce::WriteFile(handle_, buffer, length, &written, nullptr);
  // Set on failure as well: if 60 of 100 bytes were written, the result is kStreamError with count
  // 60.
  count = written;
  return ok && written == length ? kStreamOk : kStreamError;
}

int File::Flush() { return IsOpen() && ce::FlushFileBuffers(handle_) ? kStreamOk : kStreamError; }

int File::GetSize(std::uint32_t& low, std::uint32_t& high) {
  ce::DWORD h = 0;
  // The low half of a real size can equal INVALID_FILE_SIZE, so only the last error tells the two
  // apart; it must be cleared beforehand. On an error low and high are not written.
  ce::SetLastError(0);
  ce::DWORD l = IsOpen() ? ce::GetFileSize(handle_, &h) : ce::INVALID_FILE_SIZE;
  if (!IsOpen() || (l == ce::INVALID_FILE_SIZE && ce::GetLastError() != 0)) return kStreamError;
  low = l;
  high = h;
  return kStreamOk;
}

int File::Seek(std::uint32_t low, std::uint32_t high, int origin) {
  if (!IsOpen()) return kStreamError;
  ce::DWORD method = origin == 1 ? ce::FILE_CURRENT : origin == 2 ? ce::FILE_END : ce::FILE_BEGIN;
  // The two halves form one signed 64-bit distance, so moving back 10 bytes takes low 0xFFFFFFF6
  // and high 0xFFFFFFFF. Origin 1 counts from the current position, 2 from the end, other values
  // from the start.
  ce::LONG h = static_cast<ce::LONG>(high);
  ce::SetLastError(0);
  ce::DWORD r = ce::SetFilePointer(handle_, static_cast<ce::LONG>(low), &h, method);
  // As in GetSize, the marker value can be a valid low half, so the last error decides.
  return r == ce::INVALID_SET_FILE_POINTER && ce::GetLastError() != 0 ? kStreamError : kStreamOk;
}

OwnedFile::OwnedFile(const String& path, std::uint32_t access, StreamUserValue readerValue,
                     StreamUserValue writerValue, std::uint32_t share, std::uint32_t disposition,
                     std::uint32_t attributes)
    : File(path, access, share, disposition, attributes) {
  StreamReader::userValue = readerValue;
  StreamWriter::SetUserValue(writerValue);
}

// Tests by opening the file for reading, so a file that exists but cannot be opened that way, for
// example while another program holds it open for writing, gives false.
bool FileExists(const char* path) {
  if (!path) return false;
  // The length -1 makes the count include the terminator: "abc" gives 4.
  int n = ce::MultiByteToWideChar(ce::CP_ACP, 0, path, -1, nullptr, 0);
  if (n <= 0) return false;
  std::u16string wide(static_cast<std::size_t>(n), u'\0');
  ce::MultiByteToWideChar(ce::CP_ACP, 0, path, -1, wide.data(), n);
  ce::HANDLE h = ce::CreateFile(wide.c_str(), ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr, ce::OPEN_EXISTING, 0, nullptr);
  if (h == ce::INVALID_HANDLE_VALUE) return false;
  ce::CloseHandle(h);
  return true;
}
