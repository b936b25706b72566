// The road icon file as the navigation engine's host reads it at each start: the input written as
// "roadicon\roadicons.ri" of the program folder, read over a skin with one image (whose bitmaps
// its references may name, with any part and colour), then every icon it made drawn through the
// map canvas, so that a part beyond the image is drawn too.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/ThreadBinding.h"
#include "fuzz/FuzzTargets.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/surface/DibSurface.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/RoadIconFile.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinToolkitImpl.h"

namespace {

// The toolkit, the skin application and a skin with the image "shields.png" (64 x 16) live for
// the whole run; the file goes to the program folder, where the resource search finds it.
struct RoadIconEnvironment {
  RoadIconEnvironment() {
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    SkinToolkitImpl::Install();
    // One skin application in the process: the skin file harness may have made it already.
    if (GetSkinManager() == nullptr) app = std::make_unique<SkinApplication>();
    const std::filesystem::path skins = std::filesystem::path(root.HostFolder()) / "Skins";
    std::filesystem::create_directories(skins);
    std::ofstream(skins / "main.skn") << "System { framename : Icons; }\n";
    if (Surface* image = CreateDibSurface(64, 16, PixelFormats::kRgb24)) {
      ce::WriteBitmapPng(image->GetBitmapHandle(), (skins / "shields.png").string());
      image->Release();
    }
    const std::u16string module = ce::GetModulePath();
    file = std::filesystem::path(ce::MapDevicePath(module.substr(0, module.rfind(u'\\')))) / "roadicon" / "roadicons.ri";
    std::filesystem::create_directories(file.parent_path());
    if (SkinManager* manager = GetSkinManager()) manager->LoadMainFrame("\\Skins\\main.skn", 0);
    surface = CreateDibSurface(80, 40, PixelFormats::kRgb565);
    if (surface != nullptr) canvas.SetRenderer(CreateDirectRenderer(surface));
  }
  ce::TestDeviceRoot root;
  std::unique_ptr<SkinApplication> app;
  std::filesystem::path file;
  Surface* surface = nullptr;
  MapCanvasAdapter canvas;
};

}  // namespace

int FuzzRoadIconFile(const std::uint8_t* data, std::size_t size) {
  // Never destroyed, as the skin file harness's environment.
  static RoadIconEnvironment& env = *new RoadIconEnvironment;
  SkinManager* manager = GetSkinManager();
  if (manager == nullptr || manager->GetMainFrame() == nullptr || env.surface == nullptr) return 0;
  {
    std::ofstream out(env.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ResetSkinFileSearch();
  IconRegistryImpl registry;
  RoadIconFile file(&registry, manager);
  file.Load();
  // A fresh registry gives its ids from 1 on: every icon made, also those of dropped variants.
  const auto made = static_cast<std::int32_t>(registry.GetCount());
  for (std::int32_t id = 1; id <= made; ++id) env.canvas.DrawImage(registry.FindIcon(id), 3, 3);
  return 0;
}
