/*
 * Copies source files and writes drawn surfaces as PNGs, where each step returns false with a
 * message through Fail, so calls chain with ||.
 */
#include "tools/skingen/SkinFiles.h"

#include <system_error>

#include "graphics/surface/Surface.h"
#include "platform/Png.h"

namespace fs = std::filesystem;

namespace {

// A null error is allowed and drops the message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool CopySkinFile(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code failed;
  fs::create_directories(to.parent_path(), failed);
  // copy_file resets failed, so a folder that could not be made shows up here as a failed copy.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, failed);
  return !failed || Fail(error, "cannot copy " + from.string() + " to " + to.string());
}

bool WriteSkinImage(Surface* surface, const fs::path& path, std::string* error) {
  if (surface == nullptr) return Fail(error, "cannot draw " + path.filename().string());
  return ce::WriteBitmapPng(surface->GetBitmapHandle(), path.string()) || Fail(error, "cannot write " + path.string());
}

bool CopyLanguageTexts(const fs::path& source, const fs::path& output, const char* file, bool allLanguages,
                       std::string* error) {
  std::error_code failed;
  // When res cannot be opened, the loop body never runs and the last line reports it.
  for (const fs::directory_entry& language : fs::directory_iterator(source / "res", failed)) {
    const fs::path code = language.path().filename();
    // The output folder decides which languages ship, so it must be filled before this call.
    if (!allLanguages && !fs::is_directory(output / "res" / code)) continue;
    if (!CopySkinFile(language.path() / file, output / "res" / code / file, error)) return false;
  }
  return !failed || Fail(error, "cannot read " + (source / "res").string());
}
