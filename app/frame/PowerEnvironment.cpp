/*
 * Answers the power monitors' questions and passes on their requests by looking up the skin
 * manager, application object or settings store anew on each call, so it keeps no pointers or
 * other state. When a link in such a chain is null, a question gets a fallback answer and a
 * request does nothing. Backlight, external power and signal calls go straight to the global
 * device functions. PowerSaveManager calls in from device threads as well as the user-interface
 * thread, often with its lock held.
 */
#include "app/frame/PowerEnvironment.h"

#include "app/frame/MapSettings.h"
#include "app/frame/NavAppObject.h"
#include "foundation/AppServices.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "foundation/String.h"
#include "skin/SkinFrameImpl.h"

ProgramPowerEnvironment& ProgramPowerEnvironment::Get() {
  static ProgramPowerEnvironment environment;
  return environment;
}

// A main frame of another type also counts as no frame, since the cast then gives null. The
// largest value is never below PowerSaveManager's 30000 ms limit, so its own dim watch alone then
// delays dimming.
std::uint32_t ProgramPowerEnvironment::GetIdleTime() {
  SkinManager* skin = SkinManager::Instance();
  auto* frame = skin != nullptr ? dynamic_cast<SkinFrameImpl*>(skin->GetMainFrame()) : nullptr;
  // Without a frame nobody can touch the screen.
  return frame != nullptr ? frame->GetIdleTime() : 0xFFFFFFFFu;
}

const char* ProgramPowerEnvironment::GetText(int number) {
  SkinManager* skin = SkinManager::Instance();
  return skin != nullptr ? skin->GetText(number) : nullptr;
}

void ProgramPowerEnvironment::RequestExit(int code) {
  if (SkinManager* skin = SkinManager::Instance()) skin->RequestExit(code);
}

bool ProgramPowerEnvironment::IsPowerSaveOn() {
  NavAppObject* application = NavAppObject::Get();
  const MapSettings* map = application != nullptr ? application->GetMapSettings() : nullptr;
  // Before the settings unit registered its store the flag is the store's first value: on.
  return map == nullptr || map->IsPowerSaveOn();
}

// Answering day lets PowerSaveManager hold the light bright while external power is connected and
// control is available.
bool ProgramPowerEnvironment::IsNight() {
  NavAppObject* application = NavAppObject::Get();
  const NightFlagSource* dayNight = application != nullptr ? application->GetDayNightSwitch() : nullptr;
  return dayNight != nullptr && dayNight->IsNight();
}

// The leading :: is essential: without it the method would call itself endlessly.
bool ProgramPowerEnvironment::IsExternalPowerConnected() { return ::IsExternalPowerConnected(); }

// A reading of 0 or 9, for example, becomes -1, which makes PowerSaveManager::Start give up direct
// backlight control.
int ProgramPowerEnvironment::GetBacklightLevel() {
  const std::uint16_t level = ::GetBacklightLevel();
  return level >= 1 && level <= 8 ? level : -1;
}

void ProgramPowerEnvironment::SetBacklightLevel(int level) { ::SetBacklightLevel(level); }

bool ProgramPowerEnvironment::ReadBacklightValue(const char16_t* name, std::uint32_t& value) {
  AppServices* services = AppServices::Get();
  SettingsStore* store = services != nullptr ? services->GetSettingsStore() : nullptr;
  // Without a store the read is skipped and value stays as the caller set it.
  return store != nullptr &&
         store->ReadDword(String(u"PowerManagement\\Backlight"), String(name), value, value);
}

void ProgramPowerEnvironment::SignalReloadActivityTimeouts() { ::SignalReloadActivityTimeouts(); }

void ProgramPowerEnvironment::SignalBacklightChange() { ::SignalBacklightChange(); }

void ProgramPowerEnvironment::RegisterActionTarget(const char* name, ActionTarget* target) {
  if (SkinManager* skin = SkinManager::Instance()) skin->RegisterActionTarget(name, target);
}

void ProgramPowerEnvironment::UnregisterActionTarget(const char* name) {
  if (SkinManager* skin = SkinManager::Instance()) skin->UnregisterActionTarget(name);
}
