#include "app/frame/PowerSaveManager.h"

#include "app/frame/PowerEnvironment.h"
#include "app/frame/PositionManager.h"
#include "app/frame/VoicePrompter.h"
#include "foundation/TimerManager.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceNotice.h"

namespace {

// The snapshot's straight-on state: a road that goes on straight (arms in sectors 0 and 8), the
// straight-on exit, of the junction family.
constexpr std::uint16_t kStraightArms = 257;
constexpr std::int8_t kStraightExit = 8;
constexpr std::int16_t kStraightFamily = 1;
// How near a manoeuvre keeps the light on: on routes of type 2, and on the others (but type 1).
constexpr std::int32_t kNearType2Metres = 750;
constexpr std::int32_t kNearMetres = 5000;

}  // namespace

PowerSaveManager::PowerSaveManager(PowerEnvironment* environment)
    : environment_(environment != nullptr ? *environment : ProgramPowerEnvironment::Get()) {}

PowerSaveManager::~PowerSaveManager() {
  Stop();
  SetGuidance(nullptr);
}

void PowerSaveManager::SetGuidance(GuidanceInfo* info) {
  GuidanceInfo* old = nullptr;
  {
    LockGuard guard(&lock_);
    old = guidance_;
    guidance_ = info;
    guidanceActive_ = false;
  }
  // Outside the lock: the guidance calls its listeners under its own lock, which comes first.
  if (old != nullptr) old->RemoveListener(this);
  if (info != nullptr) info->AddListener(this);
}

void PowerSaveManager::SetVoicePrompter(VoicePrompter* prompter) {
  LockGuard guard(&lock_);
  prompter_ = prompter;
}

void PowerSaveManager::Start() {
  if (started_) return;
  started_ = true;
  if (positions_ != nullptr && !listening_) {
    positions_->AddListener(this);
    listening_ = true;
  }
  AddTimer();
  const char* control = environment_.GetText(kControlText);
  if (control != nullptr && *control != 0) {
    environment_.RegisterActionTarget(kFocusTarget, &focusTarget_);
    targetRegistered_ = true;
    LockGuard guard(&lock_);
    controlAvailable_ = 1;
    ReadLevels();
    if (environment_.GetBacklightLevel() == -1) controlAvailable_ = 0;
  }
}

void PowerSaveManager::Stop() {
  // The target goes whether or not control turned out to be available: it must not outlive the
  // manager in the skin's registry.
  if (targetRegistered_) environment_.UnregisterActionTarget(kFocusTarget);
  targetRegistered_ = false;
  RemoveTimer();
  if (positions_ != nullptr && listening_) positions_->RemoveListener(this);
  listening_ = false;
  if (started_) SetGuidance(nullptr);
  started_ = false;
}

// The flag is read by the position listener on the device threads, under the lock; the timer
// itself is added and removed outside it (a removal may wait for a running check, which locks).
void PowerSaveManager::AddTimer() {
  {
    LockGuard guard(&lock_);
    if (timerAdded_) return;
  }
  const bool added = TimerManager::Instance()->Add(&timer_);
  LockGuard guard(&lock_);
  timerAdded_ = added;
}

void PowerSaveManager::RemoveTimer() {
  bool added = false;
  {
    LockGuard guard(&lock_);
    added = timerAdded_;
    timerAdded_ = false;
  }
  if (added) TimerManager::Instance()->Remove(&timer_);
}

bool PowerSaveManager::IsDimRequested() {
  LockGuard guard(&lock_);
  return dimRequested_ != 0;
}

bool PowerSaveManager::DoesGuidanceAllowDimming() {
  LockGuard guard(&lock_);
  return guidanceAllowsDimming_ != 0;
}

bool PowerSaveManager::AlwaysBright() {
  return controlAvailable_ != 0 && !environment_.IsNight() && environment_.IsExternalPowerConnected();
}

void PowerSaveManager::ReadLevels() {
  std::uint32_t value = 0;
  if (environment_.ReadBacklightValue(u"ACBrightness", value)) {
    brightLevel_ = static_cast<std::uint16_t>(value);
  } else {
    brightLevel_ = static_cast<std::uint16_t>(environment_.GetBacklightLevel());
  }
  if (environment_.ReadBacklightValue(u"BattBrightness", value)) dimLevel_ = static_cast<std::uint16_t>(value);
}

void PowerSaveManager::Apply(bool bright) {
  if (!bright) bright = environment_.GetIdleTime() < inactivityMs_ || dimWatch_.Elapsed() < inactivityMs_;
  ReadLevels();
  const int wanted = bright ? brightLevel_ : dimLevel_;
  if (environment_.GetBacklightLevel() != wanted) environment_.SetBacklightLevel(wanted);
}

void PowerSaveManager::Restore() {
  if (controlAvailable_ != 0) {
    Apply(true);
  } else {
    environment_.SignalBacklightChange();
  }
  dimRequested_ = 0;
}

void PowerSaveManager::OnPosition(const PositionRecord& record) {
  LockGuard guard(&lock_);
  bool dim = false;
  if (environment_.IsPowerSaveOn() && !AlwaysBright() && record.fixStatus == previousStatus_) {
    if (record.fixStatus == PositionRecord::kNoFix || record.fixStatus == PositionRecord::kLowerGradeFix) {
      dim = true;
    } else if (record.fixStatus == PositionRecord::kValidFix) {
      const bool near = guidanceActive_ && routeType_ != 1 && manoeuvreDistance_ >= 0 &&
                        manoeuvreDistance_ <= (routeType_ == 2 ? kNearType2Metres : kNearMetres);
      if ((record.movingState == 2 && guidanceAllowsDimming_ != 0) || !near) {
        dim = true;
      } else {
        Restore();
      }
    }
  } else {
    Restore();
  }
  if (dim) {
    if (dimRequested_ == 0) dimWatch_.Restart();
    dimRequested_ = 1;
    if (controlAvailable_ != 0) Apply(false);
  }
  previousStatus_ = record.fixStatus;
  if (timerAdded_) TimerManager::Instance()->Restart(&timer_);
}

void PowerSaveManager::OnCheck() {
  LockGuard guard(&lock_);
  if (!environment_.IsPowerSaveOn() || AlwaysBright()) {
    Restore();
  } else if (controlAvailable_ != 0) {
    Apply(dimRequested_ == 0);
  }
}

bool PowerSaveManager::OnFocusChanged(int value) {
  if (controlAvailable_ == 0) return false;
  if (value == 0) {
    if (positions_ != nullptr && !listening_) {
      positions_->AddListener(this);
      listening_ = true;
    }
    AddTimer();
  } else if (value == 1) {
    if (positions_ != nullptr && listening_) positions_->RemoveListener(this);
    listening_ = false;
    RemoveTimer();
    LockGuard guard(&lock_);
    Apply(true);
  }
  return true;
}

void PowerSaveManager::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  if (source == nullptr && changes == nullptr) {
    LockGuard guard(&lock_);
    guidance_ = nullptr;
    guidanceActive_ = false;
    return;
  }
  if (source == nullptr) return;
  // The prompter is called under the lock, so that a new prompter (and the deletion of the old
  // one) waits for a notice being spoken.
  LockGuard guard(&lock_);
  GuidanceNotice* notice = source->GetNotice();
  if (notice != nullptr && prompter_ != nullptr && changes != nullptr && changes->noticeChanged != 0) {
    prompter_->Generate(notice, static_cast<std::int8_t>(source->manoeuvreRoadClass), notice->GetType(),
                        source->manoeuvreDistance);
  }
  const bool active = source->guidanceRunning != 0;
  const bool straightOn = source->manoeuvreArms == kStraightArms && source->manoeuvreExit == kStraightExit &&
                          source->manoeuvreFamily == kStraightFamily;
  guidanceAllowsDimming_ = (!active || straightOn) ? 1 : 0;
  guidanceActive_ = active;
  routeType_ = source->routeKind;
  manoeuvreDistance_ = source->manoeuvreDistanceValid != 0 ? source->manoeuvreDistance : -1;
}
