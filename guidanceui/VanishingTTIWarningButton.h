// A button ("VanishingTTIWarningButton") that shows itself while a traffic message on the route
// lies ahead within the traffic store's look-ahead range and has not been shown to the driver yet.
// What a press does is the skin's (its action target and action). With the setting
// CommonSettings/ShowTrafficAlert other than 1 the button stays hidden.
//
// Every guidance update posts a user event (engine thread); the traffic store is read under the
// snapshot's lock on the user-interface thread.
#pragma once

#include <atomic>

#include "engine/Observer.h"
#include "skin/SkinButton.h"

class SettingsAccess;

class VanishingTTIWarningButton : public SkinButton, public Observer {
 public:
  static constexpr const char* kClassName = "VanishingTTIWarningButton";

  explicit VanishingTTIWarningButton(SkinNode* node) : SkinButton(node, true) {}
  ~VanishingTTIWarningButton() override;

  // Set by the element factory before the element is created; may be null.
  void SetGuidanceInfo(GuidanceInfo* info) { guidance_ = info; }
  // The settings; the program's store when none is given.
  void SetSettings(SettingsAccess* settings) { settings_ = settings; }

  int Create() override;
  void Destroy() override;
  void OnUserEvent(SEV_USER* event) override;
  // Engine thread, snapshot lock held.
  void Update(GuidanceInfo* info, GuidanceChangeSet* changes) override;
  // Shows or hides by the next message on the route.
  void Refresh();

  bool ShowsAlerts() const { return showAlert_.load(); }

 private:
  void Leave();

  std::atomic<bool> showAlert_{false};
  std::atomic<GuidanceInfo*> guidance_{nullptr};
  bool listening_ = false;
  SettingsAccess* settings_ = nullptr;
};
