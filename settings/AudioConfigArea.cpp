/*
 * Turns stored audio values into icon and toggle states and turns button messages into index
 * steps. OnShow looks up the skin elements and converts the stored values to indexes.
 * HandleMessage, or the controller's volume keys, then calls the step methods, which move an
 * index, redraw its icon and pass the new value to the controller. Elements that a skin form does
 * not have stay null, so the methods test them before use.
 */
#include "settings/AudioConfigArea.h"

#include <algorithm>
#include <cstdlib>

#include "settings/AudioConfigAreaController.h"
#include "settings/SettingsScreens.h"
#include "skin/NStateButton.h"
#include "skin/NStateIcon.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

namespace {

constexpr int kClick = SkinMessage::kTapAction;
constexpr int kToggledOn = 33, kToggledOff = 34;
constexpr int kChannel0Icon = 88, kChannel1Icon = 91, kMuteDelayIcon = 89, kMuteToggle = 92, kMuteDelayButton = 90;
constexpr int kChannel0Down = 186, kChannel0Up = 187, kChannel1Down = 189, kChannel1Up = 190;
constexpr int kKeyDown = 86, kKeyUp = 87;
constexpr int kMinimumText = 8004;

}  // namespace

// With 12 states the step is 65535 / 10 = 6553, so index 5 gives 6553 * 4 = 26212. The top state
// is handled apart because the rounded step would end at 65530, and because 2 states would make
// the divisor zero.
int AudioConfigArea::VolumeOfLevel(int index, int states) {
  if (index == 0) return -1;
  if (index == 1) return 0;
  if (index == states - 1 || states < 3) return kFullVolume;
  return kFullVolume / (states - 2) * (index - 1);
}

// Inverse of VolumeOfLevel: with 12 states, 26212 / 6553 + 1 gives 5 again and 65535 gives 11, the
// top state. A volume of 0 gives 1.
int AudioConfigArea::LevelOfVolume(int volume, int states, int unset) {
  if (volume < 0 || states < 3) return unset;
  // A value above the range is read by its low 16 bits, as the sound side takes it; the result
  // stays within the icon's states whatever the rounding.
  return std::min((volume & 0xFFFF) / (kFullVolume / (states - 2)) + 1, states - 1);
}

// Text "3" gives 5 when index 0 is allowed and 4 otherwise; a missing text or "0" gives 0 and 1.
int AudioConfigArea::MinimumChannelZeroLevel(const char* text8004, int indexZeroAllowed) {
  const int start = text8004 != nullptr && *text8004 != '\0' ? std::atoi(text8004) : 0;
  if (indexZeroAllowed == 1) return start > 0 ? start + 2 : start;
  return start + 1;
}

int AudioConfigArea::OnShow() {
  const int texts = ScreenForm::OnShow();
  icon91_ = dynamic_cast<NStateIcon*>(FindFormElement(this, kChannel1Icon));
  icon88_ = dynamic_cast<NStateIcon*>(FindFormElement(this, kChannel0Icon));
  toggle92_ = dynamic_cast<ToggleButton*>(FindFormElement(this, kMuteToggle));
  icon89_ = dynamic_cast<NStateIcon*>(FindFormElement(this, kMuteDelayIcon));
  button90_ = FindFormElement(this, kMuteDelayButton);
  speechButton_ = FindFormElement(this, "SpeechButton");
  noMuteLabel_ = FindFormElement(this, "NoMuteLabel");

  minimum0_ = MinimumChannelZeroLevel(controller_.SkinText(kMinimumText), controller_.GetIndexZeroAllowed());

  if (icon89_ != nullptr) {
    // Whole steps only: 600 ms and 700 ms both show index 3.
    muteDelay_ = controller_.ReadMuteDelay() / kMuteDelayStep;
    icon89_->SetState(muteDelay_, true);
    ShowNoMuteLabel();
  }
  if (icon88_ != nullptr) {
    const int states = icon88_->GetStateCount();
    const int volume = controller_.ReadVolume(0);
    // A stored 0 starts at index 0 here, where LevelOfVolume would give 1; the minimum applied
    // below may raise it. A negative volume shows index 0 if that is allowed, else the top state.
    if (volume == 0 && states >= 3) {
      level0_ = 0;
    } else {
      level0_ = LevelOfVolume(volume, states, controller_.GetIndexZeroAllowed() != 0 ? 0 : states - 1);
    }
    level0_ = std::max(level0_, minimum0_);
    icon88_->SetState(level0_, true);
  }
  if (icon91_ != nullptr) {
    level1_ = LevelOfVolume(controller_.ReadVolume(1), icon91_->GetStateCount(), 0);
    icon91_->SetState(level1_, true);
  }
  if (toggle92_ != nullptr) toggle92_->SetState(controller_.ReadMute(), true);
  return texts;
}

// The pointers are dropped so that a step arriving after the form is hidden finds no icon and
// changes nothing.
void AudioConfigArea::OnHide() {
  icon91_ = icon88_ = icon89_ = nullptr;
  toggle92_ = nullptr;
  button90_ = speechButton_ = noMuteLabel_ = nullptr;
  ScreenForm::OnHide();
}

void AudioConfigArea::ShowNoMuteLabel() {
  if (noMuteLabel_ == nullptr) return;
  if (muteDelay_ < 1) {
    noMuteLabel_->Show(true);
  } else {
    noMuteLabel_->Hide(true);
  }
}

void AudioConfigArea::StepChannel(int channel, bool up) {
  NStateIcon* icon = channel == 0 ? icon88_ : icon91_;
  if (icon == nullptr) return;
  int& level = channel == 0 ? level0_ : level1_;
  const int states = icon->GetStateCount();
  const int lowest = channel == 0 ? minimum0_ : 0;
  // Channel 0 stops at its minimum, channel 1 at 0, and both at the icon's last state. From index
  // 5 of 12 states, up gives 6 and writes 6553 * 5 = 32765.
  if (up ? level < states - 1 : level > lowest) {
    level += up ? 1 : -1;
    icon->SetState(level, true);
  }
  controller_.WriteVolume(channel, VolumeOfLevel(level, states));
}

void AudioConfigArea::StepMuteDelay(bool up) {
  if (icon89_ == nullptr) return;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not permit.
  // Index 3 stepped up becomes 4 and is written as 800 ms.
  muteDelay_ = std::clamp(muteDelay_ + (up ? 1 : -1), 0, std::max(icon89_->GetStateCount() - 1, 0));
  ShowNoMuteLabel();
  icon89_->SetState(muteDelay_, true);
  controller_.WriteMuteDelay(muteDelay_ * kMuteDelayStep);
}

bool AudioConfigArea::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr) return false;
  const int id = element->GetId();
  if (id == kMuteToggle && (message->type == kToggledOn || message->type == kToggledOff)) {
    auto* toggle = dynamic_cast<ToggleButton*>(element);
    controller_.WriteMute(toggle != nullptr ? toggle->GetState() : 0);
    return true;
  }
  if (message->type != kClick) return false;
  switch (id) {
    case kChannel0Down:
    case kChannel0Up:
      if (icon88_ == nullptr) return false;
      StepChannel(0, id == kChannel0Up);
      return true;
    case kChannel1Down:
    case kChannel1Up:
      if (icon91_ == nullptr) return false;
      StepChannel(1, id == kChannel1Up);
      return true;
    case kKeyDown:
    case kKeyUp:
      // The focused button decides whether the two keys step channel 0 or the mute delay; with
      // neither in focus the message stays unhandled.
      if (speechButton_ != nullptr && speechButton_->HasFocus() && icon88_ != nullptr) {
        StepChannel(0, id == kKeyUp);
        return true;
      }
      if (button90_ != nullptr && button90_->HasFocus() && icon89_ != nullptr) {
        StepMuteDelay(id == kKeyUp);
        return true;
      }
      return false;
    default: return false;
  }
}
