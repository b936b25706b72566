// The audio screen's controller (area 17 of the settings unit) and the volume pop-up of the
// volume keys. Bound once at the unit's start, it applies the stored volumes, mute delay and
// signal line to the voice output, so it decides the volumes the system starts with. The volumes
// come in two sets: set 1 while slot 0 of the status table is 0, set 0 otherwise; a switch
// between the sets sets the other set's volumes. At most one form exists at a time, the screen or
// the pop-up; the pop-up closes itself 3000 ms after the last volume action. User-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "app/screen/AreaDelegate.h"
#include "foundation/Timer.h"
#include "skin/PriorityStateTable.h"

class AudioConfigArea;
class BtuComponent;
class IScreenManager;
class ISkinHost;
class LevelSource;
class SettingsAccess;
class TimerManager;

class AudioConfigAreaController : public AreaDelegate, public PriorityStateObserver, public Timer {
 public:
  static constexpr int kPopupMs = 3000;
  static constexpr int kDefaultMuteDelay = 600;

  // Settings through `settings` (null: every read gives its default, nothing is written).
  explicit AudioConfigAreaController(SettingsAccess* settings);
  ~AudioConfigAreaController() override;
  AudioConfigAreaController(const AudioConfigAreaController&) = delete;
  AudioConfigAreaController& operator=(const AudioConfigAreaController&) = delete;

  // Filled before Bind; any may be null.
  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void SetVolumeControl(LevelSource* volume) { volume_ = volume; }
  void SetStatusTable(PriorityStateTable* table) { status_ = table; }
  void SetBtu(BtuComponent* btu) { btu_ = btu; }
  void SetScreenManager(IScreenManager* screens) { screens_ = screens; }
  // The manager of the pop-up's timer (default: the program's).
  void SetTimerManager(TimerManager* timers) { timers_ = timers; }

  // AreaDelegate.
  void Bind() override;
  void Reset() override;
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;

  // The volume keys: the pop-up, then channel 0 one step up or down on the open form.
  void VolumeUp() { VolumeStep(true); }
  void VolumeDown() { VolumeStep(false); }
  void ShowPopup();
  void ClosePopup();

  // PriorityStateObserver.
  void OnSlotChanged(int slot) override;
  // Timer: the pop-up's time is up.
  void OnTimer() override;

  // ---- What the form reads and writes.
  int GetIndexZeroAllowed() const { return indexZeroAllowed_; }
  int GetVolumeSet() const { return volumeSet_; }
  // The stored volume of a channel in the current set (65535 when none is stored).
  int ReadVolume(int channel);
  // Sets the channel on the volume control and stores it in the current set.
  void WriteVolume(int channel, int value);
  int ReadMuteDelay();
  void WriteMuteDelay(int milliseconds);
  int ReadMute();
  void WriteMute(int mute);
  // A skin text, null when the skin has none or it is empty.
  const char* SkinText(int number) const;

  AudioConfigArea* GetForm() const { return form_; }
  bool IsPopupShown() const { return popupShown_ != 0; }

 private:
  void VolumeStep(bool up);
  int ComputeVolumeSet();
  void ApplyVolumes();
  void OpenPopup();
  static std::u16string VolumeName(int set, int channel);

  SettingsAccess* settings_;
  std::uint8_t indexZeroAllowed_ = 1;
  std::uint8_t volumeSet_ = 0;
  std::uint8_t popupShown_ = 0;
  ISkinHost* host_ = nullptr;
  LevelSource* volume_ = nullptr;
  PriorityStateTable* status_ = nullptr;
  AudioConfigArea* form_ = nullptr;
  BtuComponent* btu_ = nullptr;
  IScreenManager* screens_ = nullptr;
  TimerManager* timers_ = nullptr;
  bool observing_ = false;
};
