// The binding of the RDS-TMC receiver library "gpstmc.dll": the module and its 14 entry points,
// each looked up on its own. A missing library or name leaves that entry point null, and the
// receiver skips calls to it.
#pragma once

#include "devices/tmc/GpsTmcApi.h"
#include "platform/Types.h"

class GpsTmcLibrary {
 public:
  GpsTmcLibrary() = default;
  GpsTmcLibrary(const GpsTmcLibrary&) = delete;
  GpsTmcLibrary& operator=(const GpsTmcLibrary&) = delete;
  ~GpsTmcLibrary() { Unload(); }

  // Loads the library and looks up every entry point; false when the library is missing.
  bool Load();
  void Unload();
  bool IsLoaded() const { return module_ != nullptr; }

  gpstmc::InitV4Fn InitV4 = nullptr;
  gpstmc::UninitFn Uninit = nullptr;
  gpstmc::GetTunerFrequencyFn GetTunerFrequency = nullptr;
  gpstmc::DefineValidLtnsFn DefineValidLtns = nullptr;
  gpstmc::SetStationFilterFn SetStationFilter = nullptr;
  gpstmc::ControlTunerFn ControlTuner = nullptr;
  gpstmc::GetRdsStationFn GetRdsStation = nullptr;
  gpstmc::GetRadiotextFn GetRadiotext = nullptr;
  gpstmc::ReadTmcDataFn ReadTmcData = nullptr;
  gpstmc::GetSvcProviderFn GetSvcProvider = nullptr;
  gpstmc::GetTmcHealthFn GetTmcHealth = nullptr;
  gpstmc::GetRdsHealthFn GetRdsHealth = nullptr;
  gpstmc::ReInitFn ReInit = nullptr;
  gpstmc::SetParamFn SetParam = nullptr;

 private:
  ce::HMODULE module_ = nullptr;
};
