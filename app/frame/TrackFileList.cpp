/*
 * Collects matching files into two parallel lists, where one index gives both a name and its path.
 * Filling appends, so Clear must come first for a fresh list.
 */
#include "app/frame/TrackFileList.h"

#include <memory>

#include "foundation/FileEntry.h"
#include "foundation/FileSystem.h"
#include "foundation/String.h"

void TrackFileList::FillFromFolder(const std::string& folder, const std::string& pattern) {
  // Checked at each level, so a subfolder nested too deep is left out while its siblings are still
  // listed.
  if (folder.size() > kMaxFolderChars) return;
  FileSystem files;
  if (!files.ChangeFolder(String(folder.c_str()))) return;
  const String search(pattern.c_str());
  // One listing per level: a subfolder is listed to its end before the next entry is read.
  std::vector<std::unique_ptr<FileEntry>> entries;
  for (FileEntry* entry = files.FindFirst(&search); entry != nullptr; entry = files.FindNext()) {
    // The list takes ownership of each entry, which frees them on return.
    entries.emplace_back(entry);
  }
  files.CloseFind();
  for (const auto& entry : entries) {
    const String narrow(kEncodingNarrow, entry->name);
    const std::string name = narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "";
    if (name.empty()) continue;
    if (entry->isDirectory != 0) {
      FillFromFolder(folder + "\\" + name, pattern);
    } else {
      names_.push_back(name);
      paths_.push_back(folder + "\\" + name);
    }
  }
}

void TrackFileList::Clear() {
  names_.clear();
  paths_.clear();
}

std::string TrackFileList::GetPath(int index) const {
  // With three files, indexes 0 to 2 are valid and 3 gives an empty text.
  return index >= 0 && index < GetCount() ? paths_[static_cast<std::size_t>(index)] : std::string();
}
