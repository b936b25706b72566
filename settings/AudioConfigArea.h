// The audio screen and the volume pop-up (one form class for both skin forms): the levels of the
// two voice channels on icons 88 and 91, the mute delay on icon 89 and the outside amplifier's
// signal line on toggle 92. Every change goes at once to the volume control and the settings,
// through the controller; the form keeps only the indexes it shows.
#pragma once

#include "app/screen/ScreenForm.h"
#include "skin/SkinMessageHandler.h"

class AudioConfigAreaController;
class NStateIcon;
class SkinButton;
class SkinElement;
class ToggleButton;

class AudioConfigArea : public ScreenForm, public SkinMessageHandler {
 public:
  // The mute delay's icon shows one state per 200 ms.
  static constexpr int kMuteDelayStep = 200;
  static constexpr int kFullVolume = 65535;

  explicit AudioConfigArea(AudioConfigAreaController& controller) : controller_(controller) {}

  int OnShow() override;
  void OnHide() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

  // The volume a level index stands for on an icon of `states` states: index 0 leaves the device
  // volume (-1), 1 is silent, the top state is full, the others share the range evenly.
  static int VolumeOfLevel(int index, int states);
  // The index a stored volume shows; a volume that leaves the device as it is (negative) shows
  // `unset`.
  static int LevelOfVolume(int volume, int states, int unset);
  // The lowest channel-0 index: skin text 8004 (a decimal number, else 0) plus one, or plus two
  // when the volume control allows index 0 and the text asks for more than 0. Channel 0 thereby
  // never leaves the device volume untouched from this screen.
  static int MinimumChannelZeroLevel(const char* text8004, int indexZeroAllowed);

  // The buttons' steps: channel 0 or 1 down or up (written even when the index stays), the
  // mute delay down or up.
  void StepChannel(int channel, bool up);
  void StepMuteDelay(bool up);

  int GetLevel(int channel) const { return channel == 0 ? level0_ : level1_; }
  int GetMuteDelayIndex() const { return muteDelay_; }
  int GetMinimumLevel() const { return minimum0_; }

 private:
  void ShowNoMuteLabel();

  AudioConfigAreaController& controller_;
  int level0_ = 0;
  int level1_ = 0;
  int muteDelay_ = 0;
  int minimum0_ = 0;
  NStateIcon* icon91_ = nullptr;
  NStateIcon* icon88_ = nullptr;
  ToggleButton* toggle92_ = nullptr;
  NStateIcon* icon89_ = nullptr;
  SkinElement* button90_ = nullptr;
  SkinElement* speechButton_ = nullptr;
  SkinElement* noMuteLabel_ = nullptr;
};
