// The web map service screen (area 51 of the settings unit): the device code the service knows
// the device by, and the stored proxy host and port on the buttons (10231, 10232) that open the
// keyboard for them. It shows the values as they were when it opened.
#pragma once

#include <string>

#include "app/screen/ScreenForm.h"

class SettingsAccess;

class LoadFavoritesFromExternalSettingsView : public ScreenForm {
 public:
  static constexpr int kArea = 51;
  static constexpr std::size_t kMaxDeviceCode = 255;
  static constexpr int kProxyButton = 10231, kPortButton = 10232;

  explicit LoadFavoritesFromExternalSettingsView(SettingsAccess* settings) : settings_(settings) {}

  // Keeps the first 255 characters; null changes nothing.
  void SetDeviceCode(const char* text);
  const std::string& GetDeviceCode() const { return deviceCode_; }

  int OnShow() override;

 private:
  SettingsAccess* settings_;
  std::string deviceCode_;
};
