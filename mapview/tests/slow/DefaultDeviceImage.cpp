/*
 * Make builds the folder tree in order, map first and skin last, and root_, set only once the
 * extract has compiled, tells the destructor what to delete.
 */
#include "slow/DefaultDeviceImage.h"

#include <unistd.h>

#include <fstream>

#include "tools/skingen/SkinGenerator.h"

namespace fs = std::filesystem;

DefaultDeviceImage::~DefaultDeviceImage() {
  // The error code overload reports failure without throwing, since an exception leaving a
  // destructor would end the test program.
  std::error_code ignored;
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

bool DefaultDeviceImage::Make(const std::string& extract, const std::string& name, std::string* why) {
  extract_ = CompileExtract(extract);
  if (extract_.path.empty()) {
    *why = extract_.error;
    return false;
  }
  // The process id keeps test programs running at once apart; two images of one name in one
  // process would share the folder.
  root_ = fs::temp_directory_path() / ("velomar-" + name + "-" + std::to_string(getpid()));
  const fs::path program = root_ / "Storage" / "Velomar";
  fs::create_directories(program / "MapRegions");
  fs::create_directories(root_ / "SD");
  std::ofstream(root_ / ".storagecards") << "SD\n";
  fs::copy_file(extract_.path, program / "MapRegions" / (name + ".psf"), fs::copy_options::overwrite_existing);
  return GenerateDefaultSkin(std::string(VELOMAR_SOURCE_DIR) + "/data/skin", program.string(), why);
}
