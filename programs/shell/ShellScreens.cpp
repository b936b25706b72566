/*
 * Switches the skin's main frame between the shell's screens, with the screen type as the index
 * into both the form names and the handlers. LoadSkin has to succeed before ShowScreen can open a
 * form, since names are checked against the loaded frame. ShowScreen then settles which type is
 * really shown, closes the old form and opens the new one with its handler. The settings' restart
 * flag, which may be set while the language screen is being left, overrides the requested type.
 */
#include "programs/shell/ShellScreens.h"

#include <utility>

#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"
#include "programs/shell/MainScreenActions.h"
#include "programs/shell/ShellSettings.h"
#include "skin/SkinFrame.h"

namespace {

// Slot 0 is unused, so that a type indexes the table directly and current_ == 0 can mean that no
// screen is open.
constexpr const char* kFormNames[ShellScreens::kTypes + 1] = {
    nullptr,          "MainScreen",           "ConfigScreen",   "RebootScreen",     "PhoneScreen",
    "MapSelectionScreen", "ErrorScreen",      "StartupNaviScreen", "BrightnessScreen", "PowermanagmentScreen",
    "VolumeScreen",   "BatteryStatus",        "DeviceInfoScreen", "FactoryDefaultsScreen", "MP3PopupSettingsScreen"};

}  // namespace

// Types not listed here open with a null handler until SetHandler gives them one. `main` is only
// bound as a reference, not used yet.
ShellScreens::ShellScreens(ShellSettings& settings, MainScreenActions& main)
    : settings_(settings), main_(main), config_(settings), mapSelection_(settings) {
  handlers_[kConfig] = &config_;
  handlers_[kMp3Popup] = &mp3Popup_;
  handlers_[kMapSelection] = &mapSelection_;
  handlers_[8] = &brightness_;
  handlers_[9] = &power_;
  handlers_[10] = &volume_;
  handlers_[11] = &battery_;
  handlers_[12] = &deviceInfo_;
}

ShellScreens::~ShellScreens() = default;

bool ShellScreens::LoadSkin() {
  // The main-screen actions are made after the screens (the application's member order): their
  // handler is taken once both exist.
  handlers_[kMain] = main_.GetMainScreenHandler();
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return false;
  skin->RegisterActionTarget(ListBoxActionTarget::kTargetName, &listBox_);
  skin->RegisterActionTarget(MP3PopupSettingsScreen::kTargetName, &mp3Popup_);
  return skin->LoadMainFrame(kSkinFile, 0) == SkinManager::kOk && skin->GetMainFrame();
}

void ShellScreens::UnloadSkin() {
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return;
  const std::pair<const char*, ActionTarget*> own[] = {{ListBoxActionTarget::kTargetName, &listBox_},
                                                       {MP3PopupSettingsScreen::kTargetName, &mp3Popup_}};
  for (const auto& [name, target] : own) {
    // A name that has since been registered for another target is left alone.
    if (skin->FindActionTarget(name) == target) skin->UnregisterActionTarget(name);
  }
  skin->DestroyMainFrame();
  // Without this, asking for the former type after a reload would count as already shown and open
  // nothing.
  current_ = 0;
}

const char* ShellScreens::ScreenName(int type) const {
  if (type < 1 || type > kTypes) return nullptr;
  SkinManager* skin = SkinManager::Instance();
  SkinFrame* frame = skin ? skin->GetMainFrame() : nullptr;
  return frame && frame->FindFormNode(kFormNames[type]) ? kFormNames[type] : nullptr;
}

// Takes effect when the form is next opened. A main-screen handler set before LoadSkin is replaced
// there.
void ShellScreens::SetHandler(int type, SkinMessageHandler* handler) {
  if (type >= 1 && type <= kTypes) handlers_[type] = handler;
}

bool ShellScreens::ShowScreen(int type) {
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return false;
  // Runs before the restart flag is tested, because saving a changed choice sets it. Asking for
  // the language screen again after picking a new zone thus leads to the reboot screen.
  if (current_ == kConfig) config_.Save();
  if (type == kMapSelection && (mapSelection_.BuildMapList() < 2 || !mapSelection_.IsSelectionNeeded())) {
    skin->InvokeAction("PDFU", "SaveMapAndStart", nullptr);
    return true;
  }
  if (settings_.IsRestartPending()) type = kReboot;
  if (type == current_) return true;
  // Looked up before the old form is unloaded, so a form missing from the skin leaves the current
  // screen open.
  const char* name = ScreenName(type);
  if (!name) return false;
  if (const char* currentName = ScreenName(current_)) skin->UnloadForm(currentName, 1);
  FormBuildRequest request;
  request.name = name;
  request.handler = handlers_[type];
  request.repaint = true;
  skin->LoadForm(request);
  current_ = type;
  return true;
}
