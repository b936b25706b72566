// The settings unit's keyboard input: it takes the web map service's proxy host or port. The
// layout text of the keyboard opening chooses which ("enterProxy" or "enterPort", second field)
// and the keyboard's hint text (skin text id, third field); the keyboard opens with the stored
// value and accepts an empty text, and a confirmed text is stored as ExternalSettings
// OrbinaProxy or OrbinaPort as typed.
#pragma once

#include <cstdint>

#include "destination/keyboard/KeyboardInputBase.h"

class ProxySettingsInput : public KeyboardInputBase {
 public:
  static constexpr const char16_t* kSection = u"ExternalSettings";
  static constexpr const char16_t* kProxy = u"OrbinaProxy";
  static constexpr const char16_t* kPort = u"OrbinaPort";
  enum Target : std::int32_t { kNone = 0, kProxyHost = 1, kProxyPort = 2 };

  void SetBlockMode(const char* blockSpec) override;
  SkinForm* OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect) override;
  void AcceptText(const char* text) override;

  std::int32_t GetTarget() const { return target_; }

 private:
  const char16_t* TargetName() const;

  std::int32_t target_ = kNone;
};
