// The system message screen (action target "SystemHandling"): an overlay that warns of a low
// battery at falling thresholds (30, 20, 15 and 10 percent; every 20 s and at start below 40 %)
// and shows the storage-card-removed message, after which the device reboots when the program
// ends. Recovery moves the warning index back one threshold per check; external power closes
// the low-battery message.
#pragma once

#include <cstdint>

#include "app/screen/FunctionUnit.h"
#include "foundation/ActionTarget.h"
#include "foundation/Timer.h"

class ISkinHost;

class SystemMessageScreen : public FunctionUnit, public IFormFactory, public ActionTarget {
 public:
  static constexpr const char* kTargetName = "SystemHandling";
  static constexpr std::int32_t kBatteryInterval = 20000;
  static constexpr int kLowBatteryPriority = 10;
  static constexpr int kStorageCardPriority = 2147483647;
  // The start check warns below this charge.
  static constexpr int kStartWarning = 40;
  // Falling thresholds; the last entry is reached by no reading.
  static constexpr int kThresholds[] = {30, 20, 15, 10, -1};

  SystemMessageScreen();
  ~SystemMessageScreen() override;

  // Menu 2, area 0, the skin host's screen manager, itself as form factory.
  void* Activate(void* context) override;
  void Deactivate() override;
  // The start check, then the battery timer runs.
  void Start() override;

  SkinForm* CreateMenu(int type, const AreaRect& rect) override;
  void DestroyMenu(int type, SkinForm* form) override;
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  SkinForm* CreateKeyboardForm(const KeyboardRequest&, const AreaRect&) override { return nullptr; }
  void DestroyKeyboardForm(const KeyboardRequest&, SkinForm*) override {}

  // "continue" closes the message; "StorageCardOut" shows the storage-card message on top of
  // everything and asks for a reboot at the end.
  bool OnAction(const char* action, SkinElement* element) override;

  // One battery check (the timer's work).
  void CheckBattery();

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  int GetWarningIndex() const { return warningIndex_; }

 private:
  class BatteryTimer : public Timer {
   public:
    explicit BatteryTimer(SystemMessageScreen& screen) : Timer(kBatteryInterval, true), screen_(screen) {}
    void OnTimer() override { screen_.CheckBattery(); }

   private:
    SystemMessageScreen& screen_;
  };

  void ShowLowBattery();
  // Moves the index past every threshold at or above the reading.
  void SkipThresholdsAtOrAbove(int percent);
  static void EnableGlobalHotKeys(bool enable);

  BatteryTimer timer_;
  bool timerAdded_ = false;
  std::int16_t warningIndex_ = 0;
  ISkinHost* host_ = nullptr;
};
