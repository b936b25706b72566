/*
 * Shows or hides a button by the next traffic message on the route. Creation reads the setting and
 * registers with the guidance snapshot; each update then posts an empty event, and its handler
 * looks at the traffic store anew.
 */
#include "guidanceui/VanishingTTIWarningButton.h"

#include "app/SettingsStoreAccess.h"
#include "engine/ScopedLock.h"
#include "foundation/AppServices.h"
#include "guidance/GuidanceInfo.h"
#include "skin/SkinEvents.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"

VanishingTTIWarningButton::~VanishingTTIWarningButton() { Leave(); }

void VanishingTTIWarningButton::Leave() {
  // Clearing the pointer first means that a refresh still to come finds no snapshot and hides the
  // button.
  GuidanceInfo* info = guidance_.exchange(nullptr);
  if (info != nullptr && listening_) info->RemoveListener(this);
  listening_ = false;
}

int VanishingTTIWarningButton::Create() {
  const int result = SkinButton::Create();
  if (result != kCreated) return result;
  std::uint32_t value = 1;
  AppServices* services = AppServices::Get();
  SettingsStoreAccess programSettings(services != nullptr ? services->GetSettingsStore() : nullptr);
  SettingsAccess& settings = settings_ != nullptr ? *settings_ : programSettings;
  // Read only here, so a changed setting takes effect at the next creation.
  settings.ReadDword(u"CommonSettings", u"ShowTrafficAlert", value, 1);
  showAlert_ = value == 1;
  GuidanceInfo* info = guidance_.load();
  if (info != nullptr && !listening_) {
    info->AddListener(this);
    listening_ = true;
  }
  if (showAlert_) {
    Refresh();
  } else {
    Hide(true);
  }
  return result;
}

void VanishingTTIWarningButton::Destroy() {
  Leave();
  SkinButton::Destroy();
}

void VanishingTTIWarningButton::Update(GuidanceInfo* info, GuidanceChangeSet* changes) {
  // Both null means the snapshot is gone: forgetting it here keeps Leave from calling
  // RemoveListener on it.
  if (info == nullptr && changes == nullptr) {
    guidance_ = nullptr;
    listening_ = false;
    return;
  }
  if (info == nullptr || changes == nullptr || !showAlert_) return;
  if (IsCreated() && IsLoaded()) PostEvent(new SEV_USER);
}

void VanishingTTIWarningButton::OnUserEvent(SEV_USER*) { Refresh(); }

void VanishingTTIWarningButton::Refresh() {
  bool ahead = false;
  if (GuidanceInfo* info = guidance_.load()) {
    // The lock covers only the reading of the store and its message; the result is kept in a
    // local, so showing and hiding run after its release.
    ScopedLock hold(info->lock);
    if (const TrafficMessageStore* store = info->trafficStore) {
      const TrafficMessage* next = store->nextOnRoute;
      ahead = store->IsNextMessageWithin(static_cast<std::uint32_t>(info->remainingDistance)) && next != nullptr &&
              next->shown == 0;
    }
  }
  if (ahead) {
    Show(true);
  } else {
    Hide(true);
  }
}
