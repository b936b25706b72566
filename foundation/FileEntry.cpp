/*
 * Builds and prints listing entries and stores them by index in a list held by value.
 */
#include "foundation/FileEntry.h"

#include <ostream>

FileEntry::FileEntry(const String& n, bool directory, std::uint64_t s) : name(n), isDirectory(directory ? 1 : 0), size(s) {}

std::ostream& operator<<(std::ostream& out, const FileEntry& entry) {
  return out << (entry.isDirectory ? "folder " : "file ") << entry.name << " (" << entry.size << " bytes)";
}

void FileEntryArray::SetAtGrow(int index, const FileEntry& entry) {
  if (index < 0) return;
  // Storing at index 5 in a list of 2 gives 6 entries; 2 to 4 are default ones.
  if (static_cast<std::size_t>(index) >= entries_.size()) entries_.resize(static_cast<std::size_t>(index) + 1);
  entries_[static_cast<std::size_t>(index)] = entry;
}
