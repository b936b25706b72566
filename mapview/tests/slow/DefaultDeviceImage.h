// A device image as run.sh lays it out, in a temporary folder: the map compiled from a bundled
// OpenStreetMap extract in the program folder's MapRegions, a storage card, and the default skin
// generated from data/skin into the program folder. Removed again by the destructor.
#pragma once

#include <filesystem>
#include <string>

#include "tools/tests/support/CompiledExtract.h"

class DefaultDeviceImage {
 public:
  DefaultDeviceImage() = default;
  ~DefaultDeviceImage();
  DefaultDeviceImage(const DefaultDeviceImage&) = delete;
  DefaultDeviceImage& operator=(const DefaultDeviceImage&) = delete;

  // False with a reason when the extract is missing (the test skips) or a step failed.
  bool Make(const std::string& extract, const std::string& name, std::string* why);
  const CompiledExtract& Extract() const { return extract_; }
  std::string Root() const { return root_.string(); }

 private:
  CompiledExtract extract_;
  std::filesystem::path root_;
};
