// The getting-started viewer. Takes the device options of every program of the device and, apart
// from them, its own argument (a view id):
//   IntroViewer [--root DIR] [--screen WxH] [--scale N] [--headless] [--script FILE] [--scripts DIR] [view]
#include <cstdio>
#include <string>
#include <vector>

#include "platform/DevicePrograms.h"
#include "platform/Paths.h"
#include "platform/ProgramOptions.h"
#include "foundation/String.h"
#include "platform/display/Display.h"
#include "programs/intro/IntroViewerApp.h"
#include "programs/intro/ViewerArguments.h"
#include "skin/SkinToolkitImpl.h"

int main(int argc, char** argv) {
  std::vector<char*> device;
  std::string own;
  SplitViewerArguments(argc, argv, device, own);
  ce::ProgramOptions options;
  std::string error;
  if (!ce::ParseProgramOptions(static_cast<int>(device.size()), device.data(), options, &error)) {
    std::fprintf(stderr, "IntroViewer: %s\n", error.c_str());
    return 2;
  }
  ce::ApplyProgramOptions(options);
  // The device's reboot takes it down with the others.
  ce::SetRebootEndsProcess(true);
  if (!ce::display::Start(options)) return 2;
  SkinToolkitImpl::Install();
  ce::WCHAR module[260] = {};
  const ce::DWORD length = ce::GetModuleFileName(nullptr, module, 260);
  const String path(kEncodingNarrow, String(module, static_cast<int>(length)));
  const std::string commandLine = ViewerCommandLine(path.GetNarrow() ? path.GetNarrow() : "", own);
  const int code = IntroViewerMain(reinterpret_cast<ce::HINSTANCE>(ce::GetModuleHandle(nullptr)), commandLine);
  ce::display::Stop();
  return code;
}
