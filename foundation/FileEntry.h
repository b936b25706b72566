// One entry of a folder listing, and the list of entries held by value.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "foundation/String.h"

class FileEntry {
 public:
  FileEntry() = default;
  FileEntry(const String& name, bool isDirectory, std::uint64_t size);
  virtual ~FileEntry() = default;
  FileEntry(const FileEntry&) = default;
  FileEntry& operator=(const FileEntry&) = default;

  String name;                   // for a file stream: its path
  std::int32_t isDirectory = 0;  // 1 folder, 0 file
  std::uint64_t size = 0;        // bytes
  // Two further texts that listings leave empty.
  String extraText1;
  String extraText2;
};

std::ostream& operator<<(std::ostream& out, const FileEntry& entry);

// Entries held by value: clearing sets the size to 0, adding stores a copy at the next index.
class FileEntryArray {
 public:
  int GetSize() const { return static_cast<int>(entries_.size()); }
  void SetSize(int size) { entries_.resize(size < 0 ? 0 : static_cast<std::size_t>(size)); }
  void SetAtGrow(int index, const FileEntry& entry);
  void Add(const FileEntry& entry) { entries_.push_back(entry); }
  const FileEntry& operator[](int index) const { return entries_[static_cast<std::size_t>(index)]; }
  FileEntry& operator[](int index) { return entries_[static_cast<std::size_t>(index)]; }

 private:
  std::vector<FileEntry> entries_;
};
