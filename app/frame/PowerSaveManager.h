// Dims the backlight after 30 seconds without touch while the vehicle stands or no manoeuvre is
// near, and brightens it again; it also hands the guidance's notices to the voice prompter.
// Its guidance listener runs on the engine's threads, its position listener on the device
// threads, its timer and action on the user-interface thread; its state is shared under a lock.
#pragma once

#include <cstdint>

#include "app/PositionRecord.h"
#include "engine/Observer.h"
#include "foundation/ActionTarget.h"
#include "foundation/CriticalSection.h"
#include "foundation/StopWatch.h"
#include "foundation/Timer.h"

class GuidanceInfo;
class PositionManager;
class PowerEnvironment;
class VoicePrompter;

class PowerSaveManager : public Observer, public PositionListener {
 public:
  static constexpr std::int32_t kCheckMs = 2500;
  static constexpr std::uint32_t kInactivityMs = 30000;
  static constexpr int kControlText = 8009;
  static constexpr const char* kFocusTarget = "frame_focus_changed";

  explicit PowerSaveManager(PowerEnvironment* environment = nullptr);
  ~PowerSaveManager() override;
  PowerSaveManager(const PowerSaveManager&) = delete;
  PowerSaveManager& operator=(const PowerSaveManager&) = delete;

  // Moves the guidance listener to the info (null: none).
  void SetGuidance(GuidanceInfo* info);
  void SetPositionManager(PositionManager* positions) { positions_ = positions; }
  // Not owned.
  void SetVoicePrompter(VoicePrompter* prompter);
  VoicePrompter* GetVoicePrompter() const { return prompter_; }

  void Start();
  void Stop();

  // Guidance listener.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;
  // Position listener.
  void OnPosition(const PositionRecord& record) override;
  // The check timer.
  void OnCheck();
  // The frame's focus change with its value: 0 the frame got the focus, 1 it lost it.
  bool OnFocusChanged(int value);

  bool IsControlAvailable() const { return controlAvailable_ != 0; }
  bool IsDimRequested();
  bool DoesGuidanceAllowDimming();
  std::uint16_t GetDimLevel() const { return dimLevel_; }
  std::uint16_t GetBrightLevel() const { return brightLevel_; }

 private:
  class CheckTimer : public Timer {
   public:
    explicit CheckTimer(PowerSaveManager& owner) : Timer(kCheckMs, true), owner_(owner) {}
    void OnTimer() override { owner_.OnCheck(); }

   private:
    PowerSaveManager& owner_;
  };
  // The frame does not hand its focus event over yet: the target has nothing to act on, and
  // OnFocusChanged is called with the event's value instead.
  class FocusTarget : public ActionTarget {
   public:
    bool OnAction(const char*, SkinElement*) override { return false; }
  };

  bool AlwaysBright();
  void ReadLevels();
  void Apply(bool bright);
  void Restore();
  void AddTimer();
  void RemoveTimer();

  PowerEnvironment& environment_;
  CheckTimer timer_{*this};
  FocusTarget focusTarget_;
  std::int32_t previousStatus_ = 3;
  std::uint8_t dimRequested_ = 0;
  std::uint8_t guidanceAllowsDimming_ = 0;
  std::uint8_t controlAvailable_ = 0;
  std::uint32_t inactivityMs_ = kInactivityMs;
  std::uint16_t dimLevel_ = 1;
  std::uint16_t brightLevel_ = 8;
  GuidanceInfo* guidance_ = nullptr;
  // What the position listener needs of the guidance, copied in its listener (the guidance's
  // lock is taken before this one, never after).
  bool guidanceActive_ = false;
  std::int32_t routeType_ = 0;
  std::int32_t manoeuvreDistance_ = -1;
  VoicePrompter* prompter_ = nullptr;
  CriticalSection lock_;
  StopWatch dimWatch_;
  PositionManager* positions_ = nullptr;
  bool started_ = false;
  bool targetRegistered_ = false;
  bool timerAdded_ = false;
  bool listening_ = false;
};
