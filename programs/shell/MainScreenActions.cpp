/*
 * Maps action texts to screen changes, program exit and the delayed start of the navigator.
 * OnAction searches the screen table first, then the special actions; "StartNavi" only shows a
 * screen and arms a timer, and OnTimer later passes the start on to another target. `timerArmed_`
 * ties these steps and the destructor together. Apart from that, the main screen's handler looks
 * for player files when a form is shown.
 */
#include "programs/shell/MainScreenActions.h"

#include <cstring>

#include "foundation/SkinManager.h"
#include "foundation/TimerManager.h"
#include "platform/Files.h"
#include "platform/Windows.h"
#include "programs/shell/ShellScreens.h"
#include "skin/SkinElement.h"
#include "skin/SkinForm.h"
#include "skin/SkinMessage.h"

namespace {

constexpr const char16_t* kMp3Players[] = {u"\\My Flash Disk\\Tolvan\\MP3Player.exe",
                                           u"\\My Flash Disk\\Applications\\Mp3Player\\MP3Player.exe",
                                           u"\\My Flash Disk\\tlnav\\Mp3Player\\MP3Player.exe"};

// The numbers are the screen types handed to ShowScreen; the texts must match exactly, case
// included.
const struct {
  const char* action;
  int type;
} kScreenActions[] = {{"Config", 2},           {"Main", 1},           {"PhoneFake", 4},       {"Brightness", 8},
                      {"Powermanagement", 9},  {"SetupVolume", 10},   {"BatteryStatus", 11},  {"DeviceInfo", 12},
                      {"FactoryDefaults", 13}, {"MP3PopupSettings", 14}};

}  // namespace

void BringShellToFront() {
  SkinManager* skin = SkinManager::Instance();
  SkinForm* form = skin ? skin->GetActiveForm() : nullptr;
  if (form && form->GetWindow()) ce::SetForegroundWindow(form->GetWindow());
}

MainScreenActions::MainScreenActions() : Timer(kStartDelayMs, false) {}

MainScreenActions::~MainScreenActions() {
  // A pending timer would otherwise fire into a destroyed object.
  if (timerArmed_) TimerManager::Instance()->Remove(this);
}

bool MainScreenActions::OnAction(const char* action, SkinElement*) {
  if (!action) return false;
  for (const auto& screen : kScreenActions) {
    // Until SetScreens has supplied the screens, a known screen action returns false.
    if (std::strcmp(action, screen.action) == 0) return screens_ && screens_->ShowScreen(screen.type);
  }
  if (std::strcmp(action, "Top") == 0) {
    BringShellToFront();
    return true;
  }
  if (std::strcmp(action, "Exit") == 0) {
    if (SkinManager* skin = SkinManager::Instance()) skin->RequestExit(0);
    return true;
  }
  if (std::strcmp(action, "StartNavi") == 0) {
    const bool shown = screens_ && screens_->ShowScreen(ShellScreens::kStartupNavi);
    // A second tap within the delay adds no second timer. The timer is armed even when the screen
    // could not be shown.
    if (!timerArmed_) timerArmed_ = TimerManager::Instance()->Add(this);
    return shown;
  }
  return false;
}

void MainScreenActions::OnTimer() {
  timerArmed_ = false;  // a one-shot timer leaves the manager when it fires
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("PDFU", "SaveMapAndStart", nullptr);
}

void MainScreenActions::ShowMp3Button() {
  SkinManager* skin = SkinManager::Instance();
  SkinElement* button = skin ? skin->FindElement("MP3SettingsButton") : nullptr;
  if (!button) return;
  // One player file is enough to keep the button; a folder of that name does not count. This
  // method only hides the button and does not show it again.
  for (const char16_t* player : kMp3Players) {
    const ce::DWORD attributes = ce::GetFileAttributes(player);
    if (attributes != ce::INVALID_FILE_ATTRIBUTES && !(attributes & ce::FILE_ATTRIBUTE_DIRECTORY)) return;
  }
  button->Hide(true);
}

bool MainScreenActions::MainScreenHandler::HandleMessage(SkinElement*, SkinMessage* message) {
  if (message && message->type == SkinMessage::kFormShown) ShowMp3Button();
  return false;
}
