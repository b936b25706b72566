// Where tests keep files: maps compiled once for later runs, pictures and lists left for people to
// look at. They go beside the test program, in the build folder, never into the working folder:
// a program started by hand from the checkout would otherwise leave them in the source tree.
// Test processes run side by side (one per test case), so a kept file is written whole into a
// file of the writing process's own and then moved into place: a reader finds the old file or the
// new one, never a half-written one.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// The folder of the running test program (the temporary folder if it cannot be found).
inline std::filesystem::path TestProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return program.empty() ? std::filesystem::temp_directory_path() : program.parent_path();
}

// `name` (a file or folder, may hold folders) beside the test program.
inline std::filesystem::path BesideTestProgram(const std::string& name) { return TestProgramFolder() / name; }

// A name of this process's own for writing `path` before it is moved into place.
inline std::filesystem::path ProcessOwnPath(const std::filesystem::path& path) {
  return path.string() + "." + std::to_string(::getpid());
}

// Writes `size` bytes to `path` as described above; false (and no file of this process left)
// when the file cannot be written.
inline bool WriteFileWhole(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  const std::filesystem::path own = ProcessOwnPath(path);
  bool written = false;
  {
    std::ofstream out(own, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    written = static_cast<bool>(out.flush());
  }
  if (written) {
    std::filesystem::rename(own, path, error);
    written = !error;
  }
  std::filesystem::remove(own, error);
  return written;
}
