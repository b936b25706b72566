/*
 * Carries the audio values between the form, the settings and the devices, and runs the life of
 * the volume pop-up. Bind picks the volume set, pushes the stored values out and starts observing
 * the status table, so the setters must run before it. Afterwards slot changes reapply the
 * volumes, and the form's changes go out through the Write methods. The screen and the pop-up
 * share form_, and popupShown_ tells which of them it holds.
 */
#include "settings/AudioConfigAreaController.h"

#include <cstdlib>

#include "app/SettingsAccess.h"
#include "app/frame/BtuComponent.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "foundation/LevelSource.h"
#include "foundation/SkinManager.h"
#include "foundation/TimerManager.h"
#include "settings/AudioConfigArea.h"
#include "skin/SkinElement.h"

namespace {

constexpr char16_t kSection[] = u"Audio";
constexpr char kScreenForm[] = "AudioConfigArea";
constexpr char kPopupForm[] = "AudioConfigPopUpArea";
constexpr int kMuteDelayText = 8001;

}  // namespace

AudioConfigAreaController::AudioConfigAreaController(SettingsAccess* settings)
    : Timer(kPopupMs, false), settings_(settings) {}

// The timer manager and the status table were given pointers to this object, so both registrations
// are withdrawn here; the table must still exist at this point.
AudioConfigAreaController::~AudioConfigAreaController() {
  if (popupShown_ != 0 && timers_ != nullptr) timers_->Remove(this);
  Reset();
}

// Once a host is set it is the only source; the program's skin manager is asked just when there is
// no host.
const char* AudioConfigAreaController::SkinText(int number) const {
  const char* text = nullptr;
  if (host_ != nullptr) {
    text = host_->GetSkinText(number);
  } else if (SkinManager* skin = SkinManager::Instance()) {
    text = skin->GetText(number);
  }
  return text != nullptr && *text != '\0' ? text : nullptr;
}

// Set 1 and channel 0 give Audio1_0; the digit arithmetic holds for 0 to 9 only.
std::u16string AudioConfigAreaController::VolumeName(int set, int channel) {
  std::u16string name = u"Audio";
  name += static_cast<char16_t>(u'0' + set);
  name += u'_';
  name += static_cast<char16_t>(u'0' + channel);
  return name;
}

int AudioConfigAreaController::ReadVolume(int channel) {
  std::uint32_t value = AudioConfigArea::kFullVolume;
  if (settings_ != nullptr) settings_->ReadDword(kSection, VolumeName(volumeSet_, channel), value, value);
  // Index 0 is stored as -1, which is 4294967295 as a dword; the signed cast brings the -1 back.
  return static_cast<std::int32_t>(value);
}

void AudioConfigAreaController::WriteVolume(int channel, int value) {
  if (volume_ != nullptr) volume_->SetValue(channel, value);
  if (settings_ != nullptr) {
    settings_->WriteDword(kSection, VolumeName(volumeSet_, channel), static_cast<std::uint32_t>(value));
  }
}

// The default is skin text 8001 read as a number, or 600 without that text; a stored value takes
// precedence.
int AudioConfigAreaController::ReadMuteDelay() {
  const char* text = SkinText(kMuteDelayText);
  std::uint32_t value = text != nullptr ? static_cast<std::uint32_t>(std::atoi(text)) : kDefaultMuteDelay;
  if (settings_ != nullptr) settings_->ReadDword(kSection, u"MuteDelay", value, value);
  return static_cast<std::int32_t>(value);
}

void AudioConfigAreaController::WriteMuteDelay(int milliseconds) {
  if (volume_ != nullptr) volume_->SetMuteDelay(milliseconds);
  if (settings_ != nullptr) settings_->WriteDword(kSection, u"MuteDelay", static_cast<std::uint32_t>(milliseconds));
}

int AudioConfigAreaController::ReadMute() {
  std::uint32_t value = 1;
  if (settings_ != nullptr) settings_->ReadDword(kSection, u"Mute", value, value);
  return static_cast<std::int32_t>(value);
}

void AudioConfigAreaController::WriteMute(int mute) {
  if (settings_ != nullptr) settings_->WriteDword(kSection, u"Mute", static_cast<std::uint32_t>(mute));
  if (btu_ != nullptr) btu_->SetEnabled(static_cast<std::uint8_t>(mute));
}

// A missing status table counts like an empty slot 0 and gives set 1.
int AudioConfigAreaController::ComputeVolumeSet() {
  return status_ != nullptr && status_->GetSlot(0) != 0 ? 0 : 1;
}

void AudioConfigAreaController::ApplyVolumes() {
  if (volume_ == nullptr) return;
  volume_->SetValue(0, ReadVolume(0));
  volume_->SetValue(1, ReadVolume(1));
}

void AudioConfigAreaController::Bind() {
  // The set comes first because ReadVolume builds the value's name from it.
  volumeSet_ = static_cast<std::uint8_t>(ComputeVolumeSet());
  if (volume_ != nullptr) indexZeroAllowed_ = static_cast<std::uint8_t>(volume_->GetValue());
  ApplyVolumes();
  if (volume_ != nullptr) volume_->SetMuteDelay(ReadMuteDelay());
  if (btu_ != nullptr) btu_->SetEnabled(static_cast<std::uint8_t>(ReadMute()));
  // The flag keeps a repeated Bind from registering the observer twice, and lets Reset run more
  // than once.
  if (status_ != nullptr && !observing_) {
    status_->AddObserver(this);
    observing_ = true;
  }
}

void AudioConfigAreaController::Reset() {
  if (status_ != nullptr && observing_) status_->RemoveObserver(this);
  observing_ = false;
}

// The slot number is not used: the set is worked out afresh, and a change that leaves it the same,
// such as slot 0 going from 2 to 3, touches nothing.
void AudioConfigAreaController::OnSlotChanged(int) {
  const int set = ComputeVolumeSet();
  if (set == volumeSet_) return;
  volumeSet_ = static_cast<std::uint8_t>(set);
  ApplyVolumes();
}

SkinForm* AudioConfigAreaController::CreateForm(int, const AreaRect& rect) {
  // The pop-up must go first: form_ is about to be overwritten, and the pop-up's form could then
  // no longer be deleted.
  if (popupShown_ != 0) ClosePopup();
  form_ = new AudioConfigArea(*this);
  // A form the host cannot open is still returned: DestroyForm deletes it.
  if (host_ != nullptr) host_->OpenForm(kScreenForm, form_, &rect, form_, nullptr, nullptr, 0);
  return form_;
}

void AudioConfigAreaController::DestroyForm(int, SkinForm* form) {
  if (host_ != nullptr) host_->CloseForm(kScreenForm, 0);
  delete form;
  if (form == form_) form_ = nullptr;
}

void AudioConfigAreaController::OpenPopup() {
  form_ = new AudioConfigArea(*this);
  SkinElement* parent = screens_ != nullptr ? screens_->GetAreaFormElement() : nullptr;
  if (host_ != nullptr) host_->OpenForm(kPopupForm, form_, nullptr, form_, nullptr, parent, 0);
}

void AudioConfigAreaController::ShowPopup() {
  if (form_ == nullptr) {
    OpenPopup();
    if (timers_ == nullptr) timers_ = TimerManager::Instance();
    timers_->Add(this);
    popupShown_ = 1;
    return;
  }
  if (popupShown_ == 0) return;  // the audio screen itself is open
  // Removing and adding the timer starts its time again: with key presses at 0 and 2000 ms the
  // pop-up closes at about 5000 ms.
  timers_->Remove(this);
  timers_->Add(this);
  if (form_->GetElement() == nullptr) {
    // The pop-up's form was not built (the skin could not open it then): try again.
    delete form_;
    OpenPopup();
  }
}

void AudioConfigAreaController::ClosePopup() {
  // Only the pop-up: the audio screen belongs to the settings unit's screen switching.
  if (popupShown_ == 0) return;
  // The timer goes first so that it cannot fire for a closed pop-up, and the host closes the form
  // before it is deleted.
  timers_->Remove(this);
  popupShown_ = 0;
  if (host_ != nullptr) host_->CloseForm(kPopupForm, 1);
  delete form_;
  form_ = nullptr;
  if (SkinElement* beneath = screens_ != nullptr ? screens_->GetAreaFormElement() : nullptr) beneath->Invalidate();
}

void AudioConfigAreaController::OnTimer() { ClosePopup(); }

// While the audio screen is open, ShowPopup changes nothing and the step acts on that screen's
// form. A form that has not found icon 88 ignores the step, so nothing is stored.
void AudioConfigAreaController::VolumeStep(bool up) {
  ShowPopup();
  if (form_ != nullptr) form_->StepChannel(0, up);
}
