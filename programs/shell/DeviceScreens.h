// The shell's device screens, each the handler of its form: the backlight brightness, the volume,
// the battery state, the power-off times (with the battery state) and the device identity. They
// fill their elements when the form opens (message 3), react to clicks (30) and drop-down choices
// (23) and clean up when the form closes (4).
#pragma once

#include "foundation/Timer.h"
#include "skin/SkinMessageHandler.h"

class NStateIcon;
class SkinElement;

class BrightnessScreen : public SkinMessageHandler {
 public:
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

 private:
  NStateIcon* level_ = nullptr;
};

// Three steps with the audio manager's channel (0 to 2), else one per state of the icon over the
// wave output's volume.
class VolumeScreen : public SkinMessageHandler {
 public:
  static constexpr int kTitleText = 30013;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

  int Steps() const;
  int StepSize() const;
  int CurrentIndex() const;
  void SetIndex(int index);
  void ShowIndex(int index);

 private:
  NStateIcon* level_ = nullptr;
};

// The battery icon and status text of a form, updated on a timer: every 2 s on battery, every
// 250 ms on external power (the charging animation through the icon's upper half).
class BatteryStatusScreen : public SkinMessageHandler, public Timer {
 public:
  static constexpr int kBatteryMs = 2000;
  static constexpr int kChargingMs = 250;
  static constexpr int kPercentText = 40702;
  static constexpr int kChargingText = 40700;
  static constexpr int kPlatform14Text = 40703;

  BatteryStatusScreen();
  ~BatteryStatusScreen() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  void OnTimer() override;
  void Update();

 protected:
  // Finds the icon and the text; adds the timer and updates once when there is an icon.
  void Open();
  void Close();

 private:
  NStateIcon* icon_ = nullptr;
  SkinElement* text_ = nullptr;
  bool armed_ = false;
};

// The power-off times: the battery and AC drop-downs from the texts 40602 on ("<label>,<minutes>"),
// each choice written at once; and the battery state.
class PowermanagmentScreen : public BatteryStatusScreen {
 public:
  static constexpr int kFirstText = 40602;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
};

class DeviceInfoScreen : public SkinMessageHandler {
 public:
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
};
