// Skin files as the program loads its main frame: a main file and up to two files it may include,
// plain or compressed, written into the skin folder of a private device root, loaded by the skin
// manager into a new frame that is then opened (its forms built) and destroyed.
//
// Input: the first byte chooses the form (bit 0: the files are deflated by the harness and read
// compressed, so that the parser sees their text through the inflater; bit 1: read compressed as
// given, so that the inflater sees the raw bytes); the rest is split at zero bytes into the main
// file, "inc1.skn" and "inc2.skn".
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/ThreadBinding.h"
#include "foundation/ZlibGrowing.h"
#include "fuzz/FuzzTargets.h"
#include "platform/MessageLoop.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "skin/SkinFileLoader.h"
#include "skin/SkinToolkitImpl.h"

namespace {

// The toolkit and the skin application live for the whole run: the program makes them once.
struct SkinEnvironment {
  SkinEnvironment() {
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    SkinToolkitImpl::Install();
    app = std::make_unique<SkinApplication>();
    std::filesystem::create_directories(std::filesystem::path(root.HostFolder()) / "Skins");
  }
  ce::TestDeviceRoot root;
  std::unique_ptr<SkinApplication> app;
};

void WriteFile(const SkinEnvironment& env, const char* name, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(env.root.HostFolder()) / "Skins" / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Deflated(const std::string& text) {
  std::uint8_t* buffer = nullptr;
  std::uint32_t size = 0;
  if (zlib_growing::Compress(buffer, size, reinterpret_cast<const std::uint8_t*>(text.data()),
                             static_cast<std::uint32_t>(text.size())) != 0) {
    std::free(buffer);
    return {};
  }
  std::string packed(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return packed;
}

}  // namespace

int FuzzSkinFile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Never destroyed: at exit the device's thread objects go before a static would, and the skin
  // application's teardown asks for the current thread.
  static SkinEnvironment& env = *new SkinEnvironment;
  SkinManager* manager = GetSkinManager();
  if (manager == nullptr) return 0;
  const bool deflate = (data[0] & 1) != 0;
  const bool compressed = deflate || (data[0] & 2) != 0;
  std::vector<std::string> files(3);
  std::size_t file = 0;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0 && file + 1 < files.size()) {
      ++file;
    } else {
      files[file].push_back(static_cast<char>(data[i]));
    }
  }
  const char* names[] = {"main.skn", "inc1.skn", "inc2.skn"};
  for (std::size_t i = 0; i < files.size(); ++i) WriteFile(env, names[i], deflate ? Deflated(files[i]) : files[i]);
  manager->LoadMainFrame("\\Skins\\main.skn", compressed ? SkinFileLoader::kCompressed : SkinFileLoader::kPlain);
  ce::RunUntilIdle();
  manager->DestroyMainFrame();
  ce::RunUntilIdle();
  return 0;
}
