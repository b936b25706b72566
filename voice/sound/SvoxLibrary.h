// The binding of the speech library "svoxdll.dll": its module and its 17 entry points.
#pragma once

#include "platform/Types.h"
#include "voice/svoxdll/SvoxApi.h"

class SvoxLibrary {
 public:
  static constexpr int kEntryPoints = 17;
  // The entry point names in binding order.
  static const char16_t* const kNames[kEntryPoints];

  SvoxLibrary() = default;
  SvoxLibrary(const SvoxLibrary&) = delete;
  SvoxLibrary& operator=(const SvoxLibrary&) = delete;
  ~SvoxLibrary() { Unload(); }

  // Loads the library when not loaded yet and binds every entry point; true only when all were found.
  bool Load();
  void Unload();

  ce::HMODULE module = nullptr;
  SvoxInitialize Initialize = nullptr;
  SvoxTerminate Terminate = nullptr;
  SvoxLoadLingware LoadLingware = nullptr;
  SvoxUnloadLingware UnloadLingware = nullptr;
  SvoxNewEngine NewEngine = nullptr;
  SvoxCloseEngine CloseEngine = nullptr;
  SvoxNewChannel NewChannel = nullptr;
  SvoxCloseChannel CloseChannel = nullptr;
  SvoxSetOutputCallbacks SetOutputCallbacks = nullptr;
  SvoxSynthStr SynthStr = nullptr;
  SvoxSynthString SynthString = nullptr;
  SvoxSynthFinish SynthFinish = nullptr;
  SvoxAbort Abort = nullptr;
  SvoxResetAbort ResetAbort = nullptr;
  SvoxPutPosMarker PutPosMarker = nullptr;
  SvoxGetLingwareInfo GetLingwareInfo = nullptr;
  SvoxGetLingwareVoiceInfo GetLingwareVoiceInfo = nullptr;
};
