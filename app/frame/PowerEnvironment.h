// What the status, keep-alive and power-save monitors read of the program and the device, and
// what they ask of them. ProgramPowerEnvironment is the running program's; tests give their own.
#pragma once

#include <cstdint>

class PowerEnvironment {
 public:
  virtual ~PowerEnvironment() = default;
  // Milliseconds since the last input on the skin's main frame.
  virtual std::uint32_t GetIdleTime() = 0;
  // A skin text by number; null when the skin has none.
  virtual const char* GetText(int number) = 0;
  // Ends the program with the exit code.
  virtual void RequestExit(int code) = 0;
  // The map settings' PowerSave option.
  virtual bool IsPowerSaveOn() = 0;
  virtual bool IsNight() = 0;
  virtual bool IsExternalPowerConnected() = 0;
  // 1 to 8, or -1 when the device cannot report it.
  virtual int GetBacklightLevel() = 0;
  virtual void SetBacklightLevel(int level) = 0;
  // A number of the settings section "PowerManagement\Backlight"; false when it is not there.
  virtual bool ReadBacklightValue(const char16_t* name, std::uint32_t& value) = 0;
  virtual void SignalReloadActivityTimeouts() = 0;
  virtual void SignalBacklightChange() = 0;
  // Registers or removes a named action target of the skin.
  virtual void RegisterActionTarget(const char* name, class ActionTarget* target) = 0;
  virtual void UnregisterActionTarget(const char* name) = 0;
};

class ProgramPowerEnvironment : public PowerEnvironment {
 public:
  // The program-wide one.
  static ProgramPowerEnvironment& Get();

  std::uint32_t GetIdleTime() override;
  const char* GetText(int number) override;
  void RequestExit(int code) override;
  // The map settings store's flag; "on" while the program has no store.
  bool IsPowerSaveOn() override;
  // The flag of the application object's day and night switch; day while there is none.
  bool IsNight() override;
  bool IsExternalPowerConnected() override;
  int GetBacklightLevel() override;
  void SetBacklightLevel(int level) override;
  bool ReadBacklightValue(const char16_t* name, std::uint32_t& value) override;
  void SignalReloadActivityTimeouts() override;
  void SignalBacklightChange() override;
  void RegisterActionTarget(const char* name, ActionTarget* target) override;
  void UnregisterActionTarget(const char* name) override;
};
