/*
 * Copies the device code and the stored proxy values into the form's elements each time it is
 * shown. A code set while the form is open appears only at the next OnShow.
 */
#include "settings/LoadFavoritesFromExternalSettingsView.h"

#include <cstring>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "settings/ProxySettingsInput.h"
#include "settings/SettingsScreens.h"
#include "skin/SkinElement.h"

void LoadFavoritesFromExternalSettingsView::SetDeviceCode(const char* text) {
  if (text == nullptr) return;
  // strnlen stops at 255 characters, so a longer text is cut and is not read beyond that.
  deviceCode_.assign(text, strnlen(text, kMaxDeviceCode));
}

int LoadFavoritesFromExternalSettingsView::OnShow() {
  const int texts = ScreenForm::OnShow();
  if (SkinElement* code = FindFormElement(this, "DeviceCode")) code->SetText(deviceCode_.c_str(), true);
  const auto show = [this](int id, const char16_t* name) {
    SkinElement* element = FindFormElement(this, id);
    if (element == nullptr) return;
    // Stays empty without settings, so the button's text is blanked.
    std::u16string value;
    if (settings_ != nullptr) settings_->ReadString(ProxySettingsInput::kSection, name, value, u"");
    element->SetText(NarrowAnsi(value).c_str(), true);
  };
  show(kProxyButton, ProxySettingsInput::kProxy);
  show(kPortButton, ProxySettingsInput::kPort);
  return texts;
}
