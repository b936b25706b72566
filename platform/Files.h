// Files and folders of the device, on the host folder of the device root (Paths.h maps the
// device's backslash paths and finds names regardless of case).
//
// Attributes: folders carry FILE_ATTRIBUTE_DIRECTORY; a file whose host permissions forbid
// writing is FILE_ATTRIBUTE_READONLY; folders of the root that are marked as storage cards carry
// FILE_ATTRIBUTE_TEMPORARY as well, as the device reports its cards. Names in the root that begin
// with a dot belong to the simulator (registry database, card list) and are never listed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/CreationDisposition.h"
#include "platform/SystemTime.h"
#include "platform/Types.h"

namespace ce {

constexpr DWORD MAX_PATH = 260;

// Access.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
// Sharing.
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
// Attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
// Seek origins.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
// MoveFileEx flags.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;
  WCHAR cFileName[MAX_PATH];
};

// Opens or creates a file. Sharing is enforced between the handles of this process: a second
// open whose access the first one's sharing does not allow (or whose sharing does not allow the
// first one's access) fails with ERROR_SHARING_VIOLATION. Folders cannot be opened.
HANDLE CreateFile(const WCHAR* fileName, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                  DWORD flagsAndAttributes, HANDLE templateFile);
// TRUE with 0 bytes at the end of the file.
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
// Files are closed with CloseHandle (Sync.h).

HANDLE FindFirstFile(const WCHAR* pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);

// Fails on read-only files (ERROR_ACCESS_DENIED), as the device does.
BOOL DeleteFile(const WCHAR* fileName);
// Fails when the target exists (ERROR_ALREADY_EXISTS).
BOOL MoveFile(const WCHAR* existing, const WCHAR* target);
// With MOVEFILE_REPLACE_EXISTING an existing target file is replaced in one step: a reader sees
// either the old or the new file, never none, whatever happens in between. MOVEFILE_WRITE_THROUGH
// also makes the move durable before returning.
BOOL MoveFileEx(const WCHAR* existing, const WCHAR* target, DWORD flags);
BOOL CopyFile(const WCHAR* existing, const WCHAR* target, BOOL failIfExists);
BOOL CreateDirectory(const WCHAR* path, void* security);
BOOL RemoveDirectory(const WCHAR* path);
DWORD GetFileAttributes(const WCHAR* path);
// Only FILE_ATTRIBUTE_READONLY of files is kept; other bits are accepted and ignored.
BOOL SetFileAttributes(const WCHAR* path, DWORD attributes);

// Device set-up (per device root, seen by every program of the device): marks a folder of the
// root as a storage card, creating the folder when missing, or removes the mark. Removing sends
// WM_DEVICECHANGE (DBT_DEVICEREMOVECOMPLETE, a DEV_BROADCAST_PORT named "\\<folder>") to every
// top-level window.
bool AddStorageCard(const std::u16string& rootFolderName);
bool RemoveStorageCard(const std::u16string& rootFolderName);

// Test seam: after this many further bytes every file write of the process fails with
// ERROR_DISK_FULL (the write that crosses the limit writes only what fits). kNoWriteFault ends it.
constexpr std::uint64_t kNoWriteFault = ~std::uint64_t{0};
void SetWriteFaultAfter(std::uint64_t bytes);

// Test seam: the calls that put a file's bytes or names on the disk are counted (WriteFile,
// SetEndOfFile, FlushFileBuffers, each block CopyFile writes, and MoveFileEx's rename and, with
// MOVEFILE_WRITE_THROUGH, its syncs of the file and the folder). From the call numbered `call` on
// (1: the next one) each fails with `error`; with `once` only that one fails and the later ones
// succeed again. A failing write with ERROR_DISK_FULL writes half its bytes, with any other error
// none. kNoWriteFault ends the faults; the count starts again at every call of this function.
void SetFileFaultAtCall(std::uint64_t call, DWORD error, bool once = false);
// Test seam for kill tests: the process is killed (SIGKILL, as from outside) at the counted call
// numbered `call` (1: the next one), before the call does anything; with `midway` a write (of
// WriteFile or CopyFile) first puts half its bytes on the disk. kNoWriteFault ends it; this ends the
// faults of SetFileFaultAtCall and starts the count again, and SetFileFaultAtCall ends the kill.
void SetFileKillAtCall(std::uint64_t call, bool midway = false);
// The calls counted since the last SetFileFaultAtCall or SetFileKillAtCall.
std::uint64_t CountedFileCalls();
// What counted call `call` (1: the first) did: "write", "write (copy)", "set end", "flush",
// "sync file", "rename" or "sync folder"; empty when it was not counted or came after the 256th.
std::string CountedFileCallName(std::uint64_t call);

}  // namespace ce
