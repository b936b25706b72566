/*
 * Points the device root at a fresh temporary folder for the object's lifetime, then restores the
 * previous root and deletes the folder.
 */
#include "platform/TestDeviceRoot.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Paths.h"

namespace ce {

TestDeviceRoot::TestDeviceRoot() : previous_(GetDeviceRoot()) {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "velomar-device-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) != nullptr) {
    folder_ = pattern;
  }
  SetDeviceRoot(folder_);
}

TestDeviceRoot::~TestDeviceRoot() {
  SetDeviceRoot(previous_);
  if (!folder_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
}

}  // namespace ce
