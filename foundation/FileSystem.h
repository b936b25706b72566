// File-system helper: paths against a current folder, listings, recursive delete, path creation,
// and the storage folders of the device (root folders, storage cards, internal flash folders).
// Paths are device paths with backslashes; a path is absolute when it begins with a backslash.
#pragma once

#include <cstddef>

#include "foundation/FileEntry.h"
#include "foundation/String.h"
#include "platform/Types.h"

class FileSystem {
 public:
  FileSystem();
  virtual ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // The path unchanged when absolute, else current folder + path.
  String MakeAbsolute(const String& path) const;
  String GetCurrentFolder() const { return current_; }
  // Changes to the folder (relative to the current one) when it exists; keeps a trailing backslash.
  bool ChangeFolder(const String& path);
  bool ChangeToParent();
  bool PathExistsNarrow(const char* path) const;

  // Listing of current folder + pattern (null: "*"). A folder is a new FileEntry, a file a new
  // File (its entry part); the caller deletes what it gets. Null at the end. A new listing closes
  // the one still open.
  FileEntry* FindFirst(const String* pattern = nullptr);
  FileEntry* FindNext();
  void CloseFind();

  bool DeleteFile(const String& path);
  // A file, or a folder with everything in it (read-only files included).
  bool DeleteRecursive(const String& path);
  // With deleteTarget set an existing target is deleted first.
  bool MoveFile(const String& source, const String& target, bool deleteTarget);
  // Overwrites an existing target.
  bool CopyFile(const String& source, const String& target);
  // Creates every folder of the path; the result is that of the last folder's creation, so it is
  // false when that folder existed already.
  bool CreatePath(const String& path);

 private:
  FileEntry* EntryOf(const void* findData);

  String current_;
  ce::HANDLE find_;
};

bool PathExists(const String& path);
bool PathExistsText(const char* text);
bool IsAbsolutePath(const String& path);

// The folders of the root.
void ListRootFolders(FileEntryArray& list);
// Root folders with the directory and temporary attributes, each name followed by a backslash.
void ListStorageCardFolders(FileEntryArray& list);
// Root folders named like internal flash storage, in the order of kInternalFlashNames.
void ListInternalFlashFolders(FileEntryArray& list);

// The internal flash folder names, in order of preference.
extern const char16_t* const kInternalFlashNames[6];

// The program folder (with its trailing backslash) as narrow text, cut to size - 1 characters;
// "\" when the module path has no backslash. Does nothing when size < 2. Returns the buffer.
char* GetAppFolderNarrow(char* buffer, std::size_t size);
