#include "support/GdiPng.h"

#include <cstdlib>
#include <filesystem>

namespace ce::testing {

std::string PicturePath(const std::string& name) {
  const char* env = std::getenv("VELOMAR_PICTURES");
  const std::filesystem::path folder = env && *env ? env : "gdi-pictures";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return (folder / (name + ".png")).string();
}

}  // namespace ce::testing
