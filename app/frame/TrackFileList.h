// The recorded track files that the open-file screen lists: the files of a folder that match a
// pattern, and, depth first before the next entry, the files of its subfolders that match it too.
// Names and paths (folder, backslash, name) are 8-bit texts in listing order.
#pragma once

#include <string>
#include <vector>

class TrackFileList {
 public:
  // A folder path longer than this is not listed (the paths are built in a 256-byte buffer).
  static constexpr std::size_t kMaxFolderChars = 255;

  // folder: without a trailing backslash.
  void FillFromFolder(const std::string& folder, const std::string& pattern);
  void Clear();

  int GetCount() const { return static_cast<int>(names_.size()); }
  const std::vector<std::string>& GetNames() const { return names_; }
  const std::vector<std::string>& GetPaths() const { return paths_; }
  // Empty for an index out of range.
  std::string GetPath(int index) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::string> paths_;
};
