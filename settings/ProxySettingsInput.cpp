#include "settings/ProxySettingsInput.h"

#include <cstdlib>
#include <string>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "app/screen/ISkinHost.h"
#include "destination/keyboard/KeyboardBase.h"

namespace {

// The field of a comma-separated text, empty when it has fewer fields.
std::string Field(const std::string& text, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = text.find(',', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return text.substr(start, text.find(',', start) - start);
}

}  // namespace

const char16_t* ProxySettingsInput::TargetName() const {
  if (target_ == kProxyHost) return kProxy;
  if (target_ == kProxyPort) return kPort;
  return nullptr;
}

void ProxySettingsInput::SetBlockMode(const char* blockSpec) {
  KeyboardInputBase::SetBlockMode(blockSpec);
  text_.reset();
  const std::string spec = blockSpec != nullptr ? blockSpec : "";
  const std::string field = Field(spec, 1);
  if (field == "enterProxy") target_ = kProxyHost;
  if (field == "enterPort") target_ = kProxyPort;
  const long title = std::strtol(Field(spec, 2).c_str(), nullptr, 10);
  if (title > 0 && keyboard_ != nullptr && skinHost_ != nullptr) {
    keyboard_->SetHintText(skinHost_->GetSkinText(static_cast<int>(title)));
  }
}

SkinForm* ProxySettingsInput::OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect) {
  // Set before the base opens the form: an empty confirmation is a valid value here.
  SetAcceptEmptyText(true);
  SkinForm* form = KeyboardInputBase::OpenKeyboardArea(request, rect);
  if (const char16_t* name = TargetName()) {
    std::u16string stored;
    if (settings_ != nullptr) settings_->ReadString(kSection, name, stored, u"");
    SetText(NarrowAnsi(stored).c_str());
    // The keyboard was opened with the input's earlier text: it shows the stored value instead.
    if (keyboard_ != nullptr) keyboard_->SetText(GetText());
  }
  return form;
}

void ProxySettingsInput::AcceptText(const char* text) {
  KeyboardInputBase::AcceptText(text);
  const char16_t* name = TargetName();
  if (name == nullptr) return;
  if (settings_ != nullptr) settings_->WriteString(kSection, name, WidenAnsi(text != nullptr ? text : ""));
  SetText("");
}
