// A state icon ("VanishingCalcProgressBox") that shows the progress of a route calculation in
// tenths (state k for k tenths, 11 states) and hides itself when no calculation runs or it is done.
//
// The guidance snapshot's listener runs on the engine's thread inside the snapshot's update: it
// reads the status the update wrote and posts the new level to the user-interface thread, where
// the icon is shown or hidden. Levels are posted only when they change.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/Observer.h"
#include "skin/NStateIcon.h"

class VanishingCalcProgressBox : public NStateIcon, public Observer {
 public:
  static constexpr const char* kClassName = "VanishingCalcProgressBox";
  static constexpr int kStates = 11;
  // A level above the last state hides the box.
  static constexpr std::uint8_t kHidden = 255;

  explicit VanishingCalcProgressBox(SkinNode* node) : NStateIcon(node, kStates) {}
  ~VanishingCalcProgressBox() override;

  // Set by the element factory before the element is created; may be null.
  void SetGuidanceInfo(GuidanceInfo* info) { guidance_ = info; }

  int Create() override;
  void Destroy() override;
  void OnUserEvent(SEV_USER* event) override;
  // Engine thread, snapshot lock held.
  void Update(GuidanceInfo* info, GuidanceChangeSet* changes) override;

  // Above 10: hide; else that state, shown.
  void SetLevel(int level);
  // The level of a calculation at that percentage: rounded to the nearest tenth, hidden at 100.
  static std::uint8_t LevelOf(std::uint8_t percent);
  std::uint8_t GetLastLevel() const { return lastLevel_.load(); }

 private:
  void Leave();

  std::atomic<std::uint8_t> lastLevel_{kHidden};
  std::atomic<GuidanceInfo*> guidance_{nullptr};
  bool listening_ = false;
};
