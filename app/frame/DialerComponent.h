// The dialer module of the application core: it starts a dialer program's wrapper, registers it
// as the action target "Dialer" and publishes in the settings that a dialer program is present
// (CommonSettings Dialer = 1). Calls are offered while the wrapper reports a ready dialer
// (CommonSettings DialerActive = 1). Both values are deleted at the start, so values left by an
// earlier run never count.
#pragma once

#include <memory>

#include "app/frame/AppComponents.h"

class DialerWrapper;
class SettingsStore;

class DialerComponent : public DialerModule {
 public:
  static constexpr const char* kActionTarget = "Dialer";

  // The wrapper (null: the component has no dialer); the settings store (null: the program's).
  explicit DialerComponent(std::unique_ptr<DialerWrapper> wrapper, SettingsStore* settings = nullptr);
  ~DialerComponent() override;

  bool Create(AppCore& core) override;
  bool Start(AppCore&) override { return true; }
  void Destroy(AppCore& core) override;
  PhoneDialer* GetActiveDialer() override;

  bool HasDialer() const { return started_; }

 private:
  SettingsStore* Settings() const;

  std::unique_ptr<DialerWrapper> wrapper_;
  SettingsStore* settings_;
  bool started_ = false;
};
