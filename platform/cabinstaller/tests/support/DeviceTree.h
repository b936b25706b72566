// Every entry below a host folder with what it is (file content, link target or folder), so that
// a test can show that a refused install changed nothing.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace cabtest {

inline std::map<std::string, std::string> DeviceTree(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  std::error_code failed;
  for (auto it = fs::recursive_directory_iterator(folder, failed); !failed && it != fs::recursive_directory_iterator();
       it.increment(failed)) {
    const fs::path& path = it->path();
    const std::string name = path.lexically_relative(folder).string();
    if (it->is_symlink()) {
      tree[name] = "link " + fs::read_symlink(path).string();
    } else if (it->is_directory()) {
      tree[name] = "folder";
    } else {
      std::ifstream in(path, std::ios::binary);
      tree[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return tree;
}

}  // namespace cabtest
