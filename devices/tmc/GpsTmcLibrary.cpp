/*
 * Resolves the functions of gpstmc.dll by name at run time into public pointers, which callers
 * test one by one before use.
 */
#include "devices/tmc/GpsTmcLibrary.h"

#include "platform/Device.h"

namespace {

template <typename F>
void Bind(ce::HMODULE module, int index, F* target) {
  *target = reinterpret_cast<F>(ce::GetProcAddress(module, gpstmc::kEntryPointNames[index]));
}

}  // namespace

bool GpsTmcLibrary::Load() {
  if (module_ == nullptr) module_ = ce::LoadLibrary(u"gpstmc.dll");
  if (module_ == nullptr) return false;
  // The index walks kEntryPointNames, so these lines must keep that table's order: a swap still
  // compiles but binds a function under the wrong signature. InitV4 takes index 0, SetParam index
  // 13.
  int i = 0;
  Bind(module_, i++, &InitV4);
  Bind(module_, i++, &Uninit);
  Bind(module_, i++, &GetTunerFrequency);
  Bind(module_, i++, &DefineValidLtns);
  Bind(module_, i++, &SetStationFilter);
  Bind(module_, i++, &ControlTuner);
  Bind(module_, i++, &GetRdsStation);
  Bind(module_, i++, &GetRadiotext);
  Bind(module_, i++, &ReadTmcData);
  Bind(module_, i++, &GetSvcProvider);
  Bind(module_, i++, &GetTmcHealth);
  Bind(module_, i++, &GetRdsHealth);
  Bind(module_, i++, &ReInit);
  Bind(module_, i++, &SetParam);
  return true;
}

// Clears the pointers with the module, as they would point into unloaded code; afterwards Load can
// bind afresh.
void GpsTmcLibrary::Unload() {
  if (module_ != nullptr) ce::FreeLibrary(module_);
  module_ = nullptr;
  InitV4 = nullptr;
  Uninit = nullptr;
  GetTunerFrequency = nullptr;
  DefineValidLtns = nullptr;
  SetStationFilter = nullptr;
  ControlTuner = nullptr;
  GetRdsStation = nullptr;
  GetRadiotext = nullptr;
  ReadTmcData = nullptr;
  GetSvcProvider = nullptr;
  GetTmcHealth = nullptr;
  GetRdsHealth = nullptr;
  ReInit = nullptr;
  SetParam = nullptr;
}
