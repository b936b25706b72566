// The screen component's listener on the skin manager: hot keys that no element and no hot-key
// table consumed. Key 9 opens the main menu's unit 214; the enter key (6) repeats the last
// announcement unless the skin's "lastpromptwithstar" is "yes" (and is still offered to later
// handlers).
#pragma once

#include "foundation/SkinManager.h"

class AppCore;
class NavEngineApi;

class HmiEventHandler : public SkinManagerListener {
 public:
  static constexpr int kMainMenuKey = 9;
  static constexpr int kEnterKey = 6;

  // Phase 1 (after the normal handling) hot-key messages without an element only.
  int OnElementNotify(SkinElement* element, SkinMessage* message, std::intptr_t phase) override;

  void SetSuppressRepeat(bool suppress) { suppressRepeat_ = suppress; }
  bool GetSuppressRepeat() const { return suppressRepeat_; }
  void SetCore(AppCore* core) { core_ = core; }
  void SetEngine(NavEngineApi* engine) { engine_ = engine; }

 private:
  bool suppressRepeat_ = false;
  AppCore* core_ = nullptr;
  NavEngineApi* engine_ = nullptr;
};
