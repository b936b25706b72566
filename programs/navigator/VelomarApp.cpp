// The navigation program. Takes the device options of every program of the device:
//   VelomarApp [--root DIR] [--screen WxH] [--scale N] [--headless] [--script FILE] [--scripts DIR]
// ProgramComponentFactory makes the components and registers their parts. For the application
// core's tests, VELOMAR_STANDIN can put recording stand-ins in place of the screen component or the
// dialer and tell components to fail (see app/frame/StandInComponents.h); VELOMAR_STANDIN_LOG names
// a host file for their calls.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/frame/NavApp.h"
#include "devices/tmc/gpstmcdll/GpsTmcDll.h"
#include "foundation/AppServices.h"
#include "platform/DevicePrograms.h"
#include "platform/Paths.h"
#include "platform/ProgramOptions.h"
#include "platform/display/Display.h"
#include "programs/navigator/ProgramComponentFactory.h"
#include "skin/SkinToolkitImpl.h"
#include "voice/sound/SoundManager.h"
#include "voice/svoxdll/SvoxDll.h"
#include "devices/phone/rildll/RilDll.h"
#include "devices/addon/dstcomdll/DstComDll.h"
#include "devices/dialer/phonedll/PhoneDll.h"
#include "devices/connection/DeviceCommSettings.h"

int main(int argc, char** argv) {
  ce::ProgramOptions options;
  std::string error;
  if (!ce::ParseProgramOptions(argc, argv, options, &error)) {
    std::fprintf(stderr, "VelomarApp: %s\n", error.c_str());
    return 2;
  }
  StandInBehaviour behaviour;
  if (!StandInBehaviour::Parse(std::getenv("VELOMAR_STANDIN"), behaviour)) {
    std::fprintf(stderr, "VelomarApp: cannot read VELOMAR_STANDIN\n");
    return 2;
  }
  ce::ApplyProgramOptions(options);
  ce::SetRebootEndsProcess(true);
  const char* log = std::getenv("VELOMAR_STANDIN_LOG");
  ProgramComponentFactory factory(behaviour, log ? log : "");
  // The display reads the whole script when it starts: the program's commands come first.
  factory.RegisterScriptCommands();
  if (!ce::display::Start(options)) return 2;

  SkinToolkitImpl::Install();
  AppServices::SetSoundManagerFactory(&MakeSoundManager);
  RegisterSvoxDll();
  RegisterGpsTmcDll();
  RegisterRilDll();
  RegisterDstComDll();
  RegisterPhoneDll();
  AppServices::SetCommSettingsFactory(&DeviceCommSettings::Create);

  NavApp app(factory);
  const int code = WinMain(app, reinterpret_cast<ce::HINSTANCE>(ce::GetModuleHandle(nullptr)));
  // No script or display thread may run on while the program's static objects are destroyed.
  ce::display::Stop();
  return code;
}
