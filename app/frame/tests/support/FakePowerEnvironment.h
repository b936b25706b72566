// A power environment for the monitors' tests: skin texts, idle time, power, night and backlight
// as the test sets them, and a record of what the monitors asked for.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/frame/PowerEnvironment.h"

// Holds plain fields without a lock, so the test and the monitor must not use it from two threads
// at once.
class FakePowerEnvironment : public PowerEnvironment {
 public:
  std::uint32_t GetIdleTime() override { return idleMs; }
  // The text belongs to the map entry and is valid until that entry is changed or removed.
  const char* GetText(int number) override {
    auto it = texts.find(number);
    return it != texts.end() ? it->second.c_str() : nullptr;
  }
  // Only notes the code, so the test carries on after an exit request.
  void RequestExit(int code) override { exits.push_back(code); }
  bool IsPowerSaveOn() override { return powerSave; }
  bool IsNight() override { return night; }
  bool IsExternalPowerConnected() override { return externalPower; }
  int GetBacklightLevel() override { return backlight; }
  // The new level is also what GetBacklightLevel reports next; setting the same level again is
  // recorded again.
  void SetBacklightLevel(int level) override {
    backlight = level;
    levelsSet.push_back(level);
  }
  // A name the test has not set returns false and leaves the caller's value untouched.
  bool ReadBacklightValue(const char16_t* name, std::uint32_t& value) override {
    auto it = backlightValues.find(name);
    if (it == backlightValues.end()) return false;
    value = it->second;
    return true;
  }
  void SignalReloadActivityTimeouts() override { ++reloads; }
  void SignalBacklightChange() override { ++backlightSignals; }
  // The target is borrowed, not owned; registering a name again replaces its target.
  void RegisterActionTarget(const char* name, ActionTarget* target) override { targets[name] = target; }
  void UnregisterActionTarget(const char* name) override { targets.erase(name); }

  std::uint32_t idleMs = 0;
  std::map<int, std::string> texts;
  bool powerSave = true;
  bool night = false;
  bool externalPower = false;
  int backlight = 8;
  std::map<std::u16string, std::uint32_t> backlightValues;

  std::vector<int> exits;
  std::vector<int> levelsSet;
  int reloads = 0;
  int backlightSignals = 0;
  std::map<std::string, ActionTarget*> targets;
};
