/*
 * Shows the low-battery and storage-card warnings as overlays and supplies the forms for them
 * itself. Activate fetches the screen manager from the host, and Start gives a first battery
 * warning if needed and registers the timer. CheckBattery compares the charge with a list of
 * falling thresholds; warningIndex_ marks the next one to warn at, so a level is not announced
 * again at each check. OnAction handles the user's dismissal and the loss of the storage card.
 */
#include "app/screen/SystemMessageScreen.h"

#include <cstring>

#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/RebootRequest.h"
#include "app/screen/ScreenForm.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/SkinManager.h"
#include "foundation/TimerManager.h"
#include "skin/SkinFrameImpl.h"

namespace {

constexpr int kThresholdCount = static_cast<int>(std::size(SystemMessageScreen::kThresholds));

struct FormEntry {
  bool menu;
  int type;
  const char* name;
};
// Low battery uses menu 2 with area 0, a lost storage card menu 2 with area 1. For a pair not
// listed FormName gives null, and the create and destroy methods then do nothing.
constexpr FormEntry kForms[] = {
    {true, 2, "SystemMessageDefaultMenu"},
    {false, 0, "SystemMessageArea"},
    {false, 1, "StorageCardOut"},
};

const char* FormName(bool menu, int type) {
  for (const FormEntry& entry : kForms) {
    if (entry.menu == menu && entry.type == type) return entry.name;
  }
  return nullptr;
}

}  // namespace

SystemMessageScreen::SystemMessageScreen() : timer_(*this) {}

SystemMessageScreen::~SystemMessageScreen() {
  // The timer is a member, so the timer manager must let go of it before it is destroyed.
  if (timerAdded_) TimerManager::Instance()->Remove(&timer_);
}

void* SystemMessageScreen::Activate(void* context) {
  FunctionUnit::Activate(context);
  screenManager_ = host_ ? host_->GetScreenManager() : nullptr;
  menuType_ = 2;
  areaType_ = 0;
  // The unit is its own form factory: requests for its forms arrive at the create and destroy
  // methods below.
  formFactory_ = this;
  return context;
}

void SystemMessageScreen::Deactivate() {
  if (screenManager_ && screenManager_->GetCurrentScreen() == this) screenManager_->Activate(nullptr, false, true);
  FunctionUnit::Deactivate();
}

void SystemMessageScreen::Start() {
  const int percent = GetBatteryPercent();
  if (!IsExternalPowerConnected() && percent != -1 && percent < kStartWarning) {
    ShowLowBattery();
    SkipThresholdsAtOrAbove(percent);
  }
  // The flag keeps the result of Add, so the timer is not added twice and a failed attempt is
  // repeated by the next Start.
  if (!timerAdded_) timerAdded_ = TimerManager::Instance()->Add(&timer_);
}

void SystemMessageScreen::ShowLowBattery() {
  SetMenuAndArea(2, 0);
  SetOverlay(kLowBatteryPriority, false);
}

// Passes over the levels that a warning just shown already covers. If the thresholds were 20, 10
// and 5, a reading of 8 would move the index from 0 to 2.
void SystemMessageScreen::SkipThresholdsAtOrAbove(int percent) {
  while (warningIndex_ < kThresholdCount - 1 && kThresholds[warningIndex_] >= percent) ++warningIndex_;
}

void SystemMessageScreen::EnableGlobalHotKeys(bool enable) {
  SkinManager* skin = SkinManager::Instance();
  if (auto* frame = skin ? dynamic_cast<SkinFrameImpl*>(skin->GetMainFrame()) : nullptr) {
    frame->SetGlobalHotKeysEnabled(enable);
  }
}

void SystemMessageScreen::CheckBattery() {
  if (IsExternalPowerConnected()) {
    warningIndex_ = 0;
    // Only the battery warning is withdrawn when power returns; the storage-card overlay has area
    // type 1 and stays.
    if (overlay_.priority == kLowBatteryPriority && areaType_ == 0) {
      ClearOverlay();
      EnableGlobalHotKeys(true);
    }
  } else {
    const int percent = GetBatteryPercent();
    // A reading of -1 changes nothing. One large drop gives one warning, since the skip below
    // passes the other levels it crossed.
    if (percent != -1 && percent <= kThresholds[warningIndex_]) {
      ShowLowBattery();
      ++warningIndex_;
      SkipThresholdsAtOrAbove(percent);
    } else if (percent != -1 && warningIndex_ > 0 && kThresholds[warningIndex_ - 1] < percent) {
      // A level is armed again once the charge has risen above it, one level per check.
      --warningIndex_;
    }
  }
  if (timerAdded_) {
    timer_.SetInterval(kBatteryInterval);
    TimerManager::Instance()->Restart(&timer_);
  }
}

bool SystemMessageScreen::OnAction(const char* action, SkinElement*) {
  if (!action) return false;
  if (std::strcmp(action, "continue") == 0) {
    ClearOverlay();
    EnableGlobalHotKeys(true);
    return true;
  }
  if (std::strcmp(action, "StorageCardOut") == 0) {
    EnableGlobalHotKeys(false);
    RebootRequest::Set(true);
    SetMenuAndArea(2, 1);
    SetOverlay(kStorageCardPriority, false);
    return true;
  }
  return false;
}

SkinForm* SystemMessageScreen::CreateMenu(int type, const AreaRect&) {
  const char* name = FormName(true, type);
  if (!name || !host_) return nullptr;
  auto* form = new ScreenForm();
  host_->OpenForm(name, form, nullptr, nullptr, nullptr, nullptr, 1);
  return form;
}

// Unloads the skin form before deleting its controller, which CreateMenu allocated; the type must
// be the one it was created with. DestroyArea does the same for areas.
void SystemMessageScreen::DestroyMenu(int type, SkinForm* form) {
  const char* name = FormName(true, type);
  if (!name) return;
  if (host_) host_->CloseForm(name, 0);
  delete form;
}

SkinForm* SystemMessageScreen::CreateArea(int type, const AreaRect&) {
  const char* name = FormName(false, type);
  if (!name || !host_) return nullptr;
  auto* form = new ScreenForm();
  host_->OpenForm(name, form, nullptr, nullptr, nullptr, nullptr, 1);
  return form;
}

void SystemMessageScreen::DestroyArea(int type, SkinForm* form) {
  const char* name = FormName(false, type);
  if (!name) return;
  if (host_) host_->CloseForm(name, 0);
  delete form;
}
