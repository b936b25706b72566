/*
 * Turns a picture's bare name into a .png path, reading the environment on each call.
 */
#include "support/GdiPng.h"
#include "tools/tests/support/BesideTestProgram.h"

#include <cstdlib>
#include <filesystem>

namespace ce::testsupport {

std::string PicturePath(const std::string& name) {
  const char* env = std::getenv("VELOMAR_PICTURES");
  const std::filesystem::path folder = env && *env ? std::filesystem::path(env) : BesideTestProgram("gdi-pictures");
  // A folder that cannot be created goes unreported; the path is returned regardless.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return (folder / (name + ".png")).string();
}

}  // namespace ce::testsupport
