// The start-screen shell. Takes the device options of every program of the device:
//   StartShell [--root DIR] [--screen WxH] [--scale N] [--headless] [--script FILE] [--scripts DIR]
#include <cstdio>
#include <string>

#include "platform/DevicePrograms.h"
#include "platform/Paths.h"
#include "platform/ProgramOptions.h"
#include "platform/display/Display.h"
#include "programs/shell/StartShell.h"
#include "skin/SkinToolkitImpl.h"

int main(int argc, char** argv) {
  ce::ProgramOptions options;
  std::string error;
  if (!ce::ParseProgramOptions(argc, argv, options, &error)) {
    std::fprintf(stderr, "StartShell: %s\n", error.c_str());
    return 2;
  }
  ce::ApplyProgramOptions(options);
  // The reboot takes the device down: the program ends with the request.
  ce::SetRebootEndsProcess(true);
  if (!ce::display::Start(options)) return 2;
  SkinToolkitImpl::Install();
  const int code = StartShellMain(reinterpret_cast<ce::HINSTANCE>(ce::GetModuleHandle(nullptr)));
  ce::display::Stop();
  return code;
}
