// The device skins as the skin generator writes them with `skingen --out FOLDER` (the default skin,
// and the getting-started viewer's and the start-screen shell's beside it), for tests that need the
// skin on a device rather than its making. The build makes them once (the default_skin_fixture
// target of tools/skingen, whose folder the test program gets as VELOMAR_DEFAULT_SKIN); a test
// copies them into its program folder, where the copy is its own to change. The generator is
// deterministic, so the copy holds the same bytes a run of the generator would write there.
#pragma once

#include <filesystem>
#include <system_error>

// Copies the made skins into `folder`, which is created if missing; files already there with the
// same names are replaced, others stay. False when the skins were not made or the copy failed.
inline bool CopyDefaultSkin(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path made(VELOMAR_DEFAULT_SKIN);
  std::error_code error;
  if (!fs::is_regular_file(made / "VMForms.skn", error)) return false;
  fs::create_directories(folder, error);
  if (error) return false;
  fs::copy(made, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  return !error;
}
