/*
 * Fetches the speech library's functions by name from the loaded module and stores them in typed
 * pointers that callers use directly. Load walks the name table and the pointers in step, so the
 * two orders must agree. When Load fails the module may still be held, with some pointers set and
 * others null; Unload releases it.
 */
#include "voice/sound/SvoxLibrary.h"

#include "platform/Device.h"

const char16_t* const SvoxLibrary::kNames[SvoxLibrary::kEntryPoints] = {
    u"SVOX_Initialize",     u"SVOX_Terminate",          u"SVOX_LoadLingware",    u"SVOX_UnloadLingware",
    u"SVOX_NewEngine",      u"SVOX_CloseEngine",        u"SVOX_NewChannel",      u"SVOX_CloseChannel",
    u"SVOX_SetOutputCallbacks", u"SVOX_SynthStr",       u"SVOX_SynthString",     u"SVOX_SynthFinish",
    u"SVOX_Abort",          u"SVOX_ResetAbort",         u"SVOX_PutPosMarker",    u"SVOX_GetLingwareInfo",
    u"SVOX_GetLingwareVoiceInfo"};

namespace {

template <typename F>
bool Bind(ce::HMODULE module, const char16_t* name, F* target) {
  *target = reinterpret_cast<F>(ce::GetProcAddress(module, name));
  return *target != nullptr;
}

}  // namespace

bool SvoxLibrary::Load() {
  if (module == nullptr) module = ce::LoadLibrary(u"svoxdll.dll");
  if (module == nullptr) return false;
  bool all = true;
  int i = 0;
  // The &= does not short-circuit, so later names are still bound after a missing one and i stays
  // in step with the table.
  all &= Bind(module, kNames[i++], &Initialize);
  all &= Bind(module, kNames[i++], &Terminate);
  all &= Bind(module, kNames[i++], &LoadLingware);
  all &= Bind(module, kNames[i++], &UnloadLingware);
  all &= Bind(module, kNames[i++], &NewEngine);
  all &= Bind(module, kNames[i++], &CloseEngine);
  all &= Bind(module, kNames[i++], &NewChannel);
  all &= Bind(module, kNames[i++], &CloseChannel);
  all &= Bind(module, kNames[i++], &SetOutputCallbacks);
  all &= Bind(module, kNames[i++], &SynthStr);
  all &= Bind(module, kNames[i++], &SynthString);
  all &= Bind(module, kNames[i++], &SynthFinish);
  all &= Bind(module, kNames[i++], &Abort);
  all &= Bind(module, kNames[i++], &ResetAbort);
  all &= Bind(module, kNames[i++], &PutPosMarker);
  all &= Bind(module, kNames[i++], &GetLingwareInfo);
  all &= Bind(module, kNames[i++], &GetLingwareVoiceInfo);
  return all;
}

void SvoxLibrary::Unload() {
  if (module != nullptr) ce::FreeLibrary(module);
  // Clearing the handle makes a second call, such as the destructor's, do nothing.
  module = nullptr;
}
