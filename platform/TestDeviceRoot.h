// Test seam: a private, empty device root for the lifetime of one test.
#pragma once

#include <string>

namespace ce {

class TestDeviceRoot {
 public:
  // Makes a fresh folder under the host's temporary folder and makes it the device root.
  TestDeviceRoot();
  // Removes the folder with everything in it and restores the previous device root.
  ~TestDeviceRoot();
  TestDeviceRoot(const TestDeviceRoot&) = delete;
  TestDeviceRoot& operator=(const TestDeviceRoot&) = delete;

  const std::string& HostFolder() const { return folder_; }

 private:
  std::string folder_;
  std::string previous_;
};

}  // namespace ce
