/*
 * Runs the forms for backlight, volume, battery, power-off times and device identity. Each handler
 * looks its elements up by name when its form is shown and fills them with device values; the
 * brightness, volume and battery handlers keep the pointers until a form-removed message clears
 * them. Brightness and volume taps change the device and the icon together, so that both stay in
 * step. The battery display is driven by a timer that runs between Open and Close, and the
 * power-off form reuses it by calling the same two methods.
 */
#include "programs/shell/DeviceScreens.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/DeviceEnvironment.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/SkinManager.h"
#include "foundation/TimerManager.h"
#include "platform/Device.h"
#include "programs/shell/ShellDevice.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/NStateIcon.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"
#include "skin/SkinTextFormat.h"

namespace {

// A null element or one without a name matches nothing, so handlers can pass their argument
// unchecked.
bool Named(SkinElement* element, const char* name) {
  return element && element->GetName() && std::strcmp(element->GetName(), name) == 0;
}

SkinElement* Find(const char* name) {
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->FindElement(name) : nullptr;
}

// Null as well when the element exists but is not an NStateIcon.
NStateIcon* FindIcon(const char* name) { return dynamic_cast<NStateIcon*>(Find(name)); }

}  // namespace

// ---- Brightness.

bool BrightnessScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!message) return false;
  switch (message->type) {
    case SkinMessage::kFormShown: {
      if (!Named(element, "BrightnessScreen")) return false;
      level_ = FindIcon("BrightnessLevel");
      if (!level_) return false;
      const int level = ShellDevice::GetBacklightLevel();
      // A level of -1 has no state to show, so level 7 is set and the icon goes to its last state.
      if (level == -1) {
        ShellDevice::SetBacklightLevel(7);
        level_->SetState(level_->GetStateCount() - 1, true);
      } else {
        // Levels start at 1 and states at 0, so level 4 shows state 3.
        level_->SetState(level - 1, true);
      }
      return true;
    }
    case SkinMessage::kFormRemoved:
      ShellDevice::SaveBacklightSettings();
      level_ = nullptr;
      return true;
    case SkinMessage::kTapAction: {
      if (!level_) return false;
      const int state = level_->GetState();
      if (Named(element, "BrightnessMinus")) {
        if (state > 0) {
          level_->SetState(state - 1, true);
          // The new level is the new state plus one, which is the old state: from state 3 the icon
          // goes to 2 and the level to 3.
          ShellDevice::SetBacklightLevel(state);
        }
        return true;
      }
      if (Named(element, "BrightnessPlus")) {
        // The last state is the brightest level the icon shows: no step beyond it.
        if (state < level_->GetStateCount() - 1) {
          level_->SetState(state + 1, true);
          // From state 3 the icon goes to 4 and the level to 5, the old state plus two.
          ShellDevice::SetBacklightLevel(state + 2);
        }
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

// ---- Volume.

int VolumeScreen::Steps() const {
  if (ShellDevice::IsNavigationAudioActive()) return 3;
  // At least two steps, so that silence and full volume stay distinct without an icon and StepSize
  // has a divisor above zero.
  return level_ ? std::max(2, level_->GetStateCount()) : 2;
}

int VolumeScreen::StepSize() const {
  // With a maximum of 2 and three steps this is 3 / 3 = 1; a maximum of 65535 and five steps would
  // give 65536 / 5, cut to 13107.
  return static_cast<int>(static_cast<float>(ShellDevice::MaxVolume() + 1) / static_cast<float>(Steps()));
}

int VolumeScreen::CurrentIndex() const {
  const int step = StepSize();
  // The cut step size can push the result one past the last index: 65535 / 13107 is 5, while five
  // steps are numbered 0 to 4. Callers therefore limit or compare it. A step of 0 gives index 0
  // instead of a division by zero.
  return step > 0 ? static_cast<int>(static_cast<unsigned>(ShellDevice::GetVolume()) / static_cast<unsigned>(step)) : 0;
}

void VolumeScreen::SetIndex(int index) {
  const int steps = Steps();
  // The last index sets the maximum itself, because a multiple of the step falls short: 4 * 13107
  // is 52428, not 65535.
  ShellDevice::SetVolume(index == 0 ? 0 : index == steps - 1 ? ShellDevice::MaxVolume() : index * StepSize());
}

void VolumeScreen::ShowIndex(int index) {
  if (!level_) return;
  const int steps = Steps();
  const int last = level_->GetStateCount() - 1;
  int state = index;
  if (index == 0) {
    state = 0;
  } else if (index == steps - 1) {
    state = last;
  } else if (ShellDevice::IsNavigationAudioActive()) {
    // Spreads the three steps over all the icon's states: with eleven states, index 1 becomes 10 /
    // 2 * 1 = 5.
    state = static_cast<int>(static_cast<float>(last) / static_cast<float>(steps - 1) * static_cast<float>(index));
  }
  level_->SetState(state, true);
}

bool VolumeScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!message) return false;
  SkinManager* skin = SkinManager::Instance();
  switch (message->type) {
    case SkinMessage::kLoaded:
      if (Named(element, "Title") && ShellDevice::IsNavigationAudioActive() && skin && skin->GetText(kTitleText)) {
        element->SetText(skin->GetText(kTitleText), true);
      }
      return false;
    case SkinMessage::kFormShown:
      if (!Named(element, "VolumeScreen")) return false;
      level_ = FindIcon("VolumeLevel");
      if (level_) ShowIndex(std::min(CurrentIndex(), Steps() - 1));
      return true;
    case SkinMessage::kFormRemoved:
      level_ = nullptr;
      return false;
    case SkinMessage::kTapAction: {
      const int current = CurrentIndex();
      if (Named(element, "VolumeMinus")) {
        if (current > 0) {
          // Limited before stepping down: a full volume that reads as index 5 of five steps must
          // go to 3, since 4 would set the maximum again.
          const int index = std::min(current, Steps() - 1) - 1;
          SetIndex(index);
          ShowIndex(index);
        }
        return true;
      }
      if (Named(element, "VolumePlus")) {
        if (current < Steps() - 1) {
          SetIndex(current + 1);
          ShowIndex(current + 1);
        }
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

// ---- Battery state.

BatteryStatusScreen::BatteryStatusScreen() : Timer(kBatteryMs, true) {}

// Takes a running timer out of the manager before the object is gone.
BatteryStatusScreen::~BatteryStatusScreen() { Close(); }

void BatteryStatusScreen::Open() {
  icon_ = FindIcon("BatteryStatusIcon");
  text_ = Find("StatusText");
  if (!icon_) return;
  // `armed_` keeps a second form-shown message from adding the same timer twice.
  if (!armed_) armed_ = TimerManager::Instance()->Add(this);
  Update();
}

void BatteryStatusScreen::Close() {
  if (armed_) TimerManager::Instance()->Remove(this);
  armed_ = false;
  icon_ = nullptr;
  text_ = nullptr;
}

bool BatteryStatusScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!message) return false;
  if (message->type == SkinMessage::kFormShown && Named(element, "BatteryStatus")) {
    Open();
    return true;
  }
  if (message->type == SkinMessage::kFormRemoved) Close();
  return false;
}

void BatteryStatusScreen::OnTimer() {
  const int interval = IsOnExternalPower() ? kChargingMs : kBatteryMs;
  // A change of the power source is noticed at the next tick. The timer is taken out while its
  // interval changes and then added again.
  if (interval != GetInterval()) {
    TimerManager::Instance()->Remove(this);
    SetInterval(interval);
    armed_ = TimerManager::Instance()->Add(this);
  }
  Update();
}

void BatteryStatusScreen::Update() {
  if (!icon_) return;
  SkinManager* skin = SkinManager::Instance();
  const int n = icon_->GetStateCount();
  // The lower half of the states holds the battery levels, the upper half the charging frames: ten
  // states give h = 5, so 0 to 4 and 5 to 9.
  const int h = n / 2;
  const int percent = GetBatteryPercent();
  if (!IsOnExternalPower()) {
    if (percent == 100) {
      icon_->SetState(h - 1, true);
    } else {
      int f = h * percent / 100;
      // The top battery state is kept back until 100 percent: with h = 5, 85 gives 4 and is
      // lowered to 3, while 50 gives 2 and stays. A reading above 100 ends on the top state
      // through the next line.
      if (f == h - 1) f = h - 2;
      icon_->SetState(f < h ? f : h - 1, true);
    }
    const char* format = skin ? skin->GetText(kPercentText) : nullptr;
    if (format && text_) {
      // A skin text used as a format: only the one integer it is given.
      const String text = FormatSkinText(String(kEncodingNarrow, format), {percent});
      text_->SetText(text.GetNarrow() ? text.GetNarrow() : "", true);
    }
    return;
  }
  if (GetPlatformId() != 14) {
    if (text_ && skin && skin->GetText(kChargingText)) text_->SetText(skin->GetText(kChargingText), true);
    if (percent == 100) {
      icon_->SetState(n - 1, true);
    } else {
      // The frames cycle through the upper half: with ten states 5, 6, 7, 8, 9 and back to 5.
      // Coming from battery state 2, the first frame is max(2, 5) + 1 = 6.
      const int next = std::max(icon_->GetState(), h) + 1;
      icon_->SetState(next > n - 1 ? h : next, true);
    }
    return;
  }
  // On platform 14 external power shows one fixed state, with neither animation nor a separate
  // full state.
  icon_->SetState(h, true);
  if (text_ && skin && skin->GetText(kPlatform14Text)) text_->SetText(skin->GetText(kPlatform14Text), true);
}

// ---- Power-off times.

namespace {

struct PowerList {
  const char* dropDown;
  const char* list;
  int (*read)();
  void (*write)(int);
};

// The read and write functions deal in seconds, the list entries in minutes; the factor 60 is
// applied where the two meet.
const PowerList kPowerLists[] = {
    {"PowerOffDropDownBox", "PowerOffTextListBox", &ShellDevice::ReadBatteryTimeouts, &ShellDevice::WriteBatteryTimeouts},
    {"ACPowerOffDropDownBox", "ACPowerOffTextListBox", &ShellDevice::ReadAcTimeouts, &ShellDevice::WriteAcTimeouts}};

void FillPowerList(const PowerList& power) {
  SkinManager* skin = SkinManager::Instance();
  auto* dropDown = dynamic_cast<DropDown*>(Find(power.dropDown));
  ListBox* list = dropDown ? dropDown->GetList() : nullptr;
  if (!skin || !list) return;
  dropDown->Clear();
  const int stored = power.read();
  int selected = -1;
  int count = 0;
  for (int id = PowermanagmentScreen::kFirstText;; ++id) {
    const char* text = skin->GetText(id);
    if (!text) break;
    const char* comma = std::strchr(text, ',');
    // Both the label and the part after the comma must be non-empty. A skipped text is not
    // counted, so `count` matches the next entry's index.
    if (!comma || comma == text || !comma[1]) continue;
    const int minutes = std::atoi(comma + 1);
    list->AddEntry(std::string(text, comma).c_str(), -1, nullptr, -1, false, minutes);
    // The first entry not shorter than the stored time wins, which expects the texts in rising
    // order: with 1, 5 and 10 minutes, 200 s passes over 60 and selects 300.
    if (selected < 0 && minutes * 60 >= stored) selected = count;
    ++count;
  }
  if (count == 0) return;
  // A stored time-out beyond every entry shows the last one (both lists alike).
  list->Select(selected >= 0 ? selected : count - 1, true);
  dropDown->Refresh(true);
}

}  // namespace

bool PowermanagmentScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!message) return false;
  if (message->type == SkinMessage::kFormShown && Named(element, "PowermanagmentScreen")) {
    for (const PowerList& power : kPowerLists) FillPowerList(power);
    // The base handler opens only for a form named "BatteryStatus", so the battery part is started
    // directly here.
    Open();
    return true;
  }
  if (message->type == DropDown::kClosing) {
    for (const PowerList& power : kPowerLists) {
      if (!Named(element, power.dropDown)) continue;
      auto* list = dynamic_cast<ListBox*>(Find(power.list));
      if (!list) list = dynamic_cast<DropDown*>(element) ? static_cast<DropDown*>(element)->GetList() : nullptr;
      const int index = list ? list->GetSelected() : -1;
      // Without a selected entry the stored time-out stays untouched, though the message is still
      // consumed.
      if (ListEntry* entry = index >= 0 ? list->GetEntry(index) : nullptr) {
        power.write(static_cast<int>(entry->userData) * 60);
      }
      return true;
    }
  }
  if (message->type == SkinMessage::kFormRemoved) Close();
  return false;
}

// ---- Device identity.

bool DeviceInfoScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!message || message->type != SkinMessage::kFormShown || !Named(element, "DeviceInfoScreen")) return false;
  if (SkinElement* model = Find("ModelID")) {
    char16_t oem[256] = {};
    if (ce::SystemParametersInfo(ce::SPI_GETOEMINFO, sizeof oem, oem, 0)) {
      // Ends the text even if the call filled the whole buffer.
      oem[255] = 0;
      const String narrow(kEncodingNarrow, String(oem));
      model->SetText(narrow.GetNarrow() ? narrow.GetNarrow() : "", true);
    }
  }
  if (SkinElement* preset = Find("PresetID")) preset->SetText(("PresetID: " + ShellDevice::GetDeviceIdParts(true)).c_str(), true);
  if (SkinElement* platform = Find("PlatformID")) {
    platform->SetText(("PlatformID: " + ShellDevice::GetDeviceIdParts(false)).c_str(), true);
  }
  if (SkinElement* unique = Find("UniqueID")) {
    const String text(kEncodingNarrow, GetDeviceIdHexText());
    unique->SetText((std::string("Both: ") + (text.GetNarrow() ? text.GetNarrow() : "")).c_str(), true);
  }
  return false;
}
