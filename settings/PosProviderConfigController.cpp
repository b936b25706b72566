/*
 * Keeps the chosen position equipment entry and the descriptor it is configured with, and runs
 * discovery and configuration as states of one machine. User choices and the answers of discovery
 * or provider end in SetState, which ends a running discovery, starts the work of the new state
 * and refreshes the attached screen. Configure has to hand in the registry before the first
 * AttachForm, because that call loads the stored selection and loads it once. The flags paused_,
 * resumePending_ and switchPending_ together decide when the position device is stopped and
 * started again.
 */
#include "settings/PosProviderConfigController.h"

#include "app/ServiceRegistry.h"
#include "app/frame/PositionManager.h"
#include "devices/position/PosEquipment.h"
#include "devices/position/PosEquipmentOwner.h"
#include "settings/PosProviderControl.h"

namespace {

// The void pointer is read as an EquipmentEntry first and only then cast down; a direct cast to
// PosEquipment would give a wrong address if that base lies at another offset.
PosEquipment* EntryOf(void* object) { return static_cast<PosEquipment*>(static_cast<EquipmentEntry*>(object)); }

// The settings the entries keep their values in; every entry has the same owner.
SettingsAccess* SettingsOf(const ServiceRegistry* registry) {
  if (registry == nullptr) return nullptr;
  MapPosition at = registry->GetStartPosition();
  if (at == nullptr) return nullptr;
  std::int32_t id = 0;
  void* object = nullptr;
  registry->GetNext(at, id, object);
  PosEquipment* entry = EntryOf(object);
  return entry != nullptr && entry->GetOwner() != nullptr ? entry->GetOwner()->GetSettings() : nullptr;
}

}  // namespace

PosProviderConfigController::~PosProviderConfigController() {
  // A running discovery holds this controller as its listener, so it has to be detached before the
  // object goes.
  if (discovery_ != nullptr) {
    discovery_->Stop();
    discovery_->SetListener(nullptr);
  }
}

void PosProviderConfigController::Configure(PositionManager* positions, ServiceRegistry* equipment,
                                             ProviderStateListener* listener) {
  positions_ = positions;
  equipment_ = equipment;
  listener_ = listener;
}

PosEquipment* PosProviderConfigController::GetSelectedEntry() const {
  return equipment_ != nullptr && selectedId_ >= 0 ? EntryOf(equipment_->Get(selectedId_)) : nullptr;
}

std::string PosProviderConfigController::GetEntryName(const PosEquipment& entry) {
  PosEquipmentOwner* owner = entry.GetOwner();
  // Name texts are numbered by equipment id: id 3 has text 7370 + 3 = 7373.
  return owner != nullptr ? owner->GetText(kFirstNameText + entry.GetEquipmentId()) : std::string();
}

std::string PosProviderConfigController::NarrowName(const String& name) {
  char buffer[512];
  name.CopyTo(kEncodingNarrow, buffer, static_cast<int>(sizeof buffer));
  return buffer;
}

// SelectProvider resolves its position against this same filtered list, so the drop-down has to be
// filled from it for the positions to agree.
std::vector<PosEquipment*> PosProviderConfigController::GetListedEntries() const {
  std::vector<PosEquipment*> listed;
  if (equipment_ == nullptr) return listed;
  // The loop has no step of its own because GetNext moves the position on.
  for (MapPosition at = equipment_->GetStartPosition(); at != nullptr;) {
    std::int32_t id = 0;
    void* object = nullptr;
    equipment_->GetNext(at, id, object);
    PosEquipment* entry = EntryOf(object);
    if (entry != nullptr && !GetEntryName(*entry).empty()) listed.push_back(entry);
  }
  return listed;
}

void PosProviderConfigController::Load() {
  if (equipment_ != nullptr) selectedId_ = equipment_->ReadSelectedId(SettingsOf(equipment_), -1);
  if (PosEquipment* entry = GetSelectedEntry()) descriptor_ = entry->GetPersisted();
  // Set even without a registry, so a later attach does not read the selection again.
  loaded_ = true;
}

void PosProviderConfigController::Resume() {
  if (PosEquipment* entry = GetSelectedEntry(); entry != nullptr && entry->GetProvider() != nullptr) {
    entry->GetProvider()->Reserved4(0);
  }
  // Starts the device only if AttachForm stopped it; a device this controller never paused is left
  // alone.
  if (paused_ && positions_ != nullptr) positions_->StartDevice();
  paused_ = false;
  resumePending_ = false;
}

void PosProviderConfigController::RefreshForm(int code) {
  if (form_ != nullptr) form_->Refresh(code);
}

void PosProviderConfigController::SetState(int state) {
  // Entering the current state again does nothing, so a second StartDiscovery does not restart a
  // running search.
  if (state == state_) return;
  if (state_ == kDiscovering && discovery_ != nullptr) {
    discovery_->Stop();
    discovery_->SetListener(nullptr);
    discovery_ = nullptr;
  }
  // Set before the work below starts: if Discover or Configure answers at once, the nested
  // SetState(kIdle) must see the new state, or it would return early as already idle.
  state_ = state;
  PosEquipment* entry = GetSelectedEntry();
  switch (state) {
    case kIdle:
      // Restarts the device for a screen that detached while work was running; with a screen
      // attached the device stays stopped.
      if (form_ == nullptr && resumePending_) Resume();
      break;
    case kDiscovering:
      discovery_ = entry != nullptr ? entry->GetDiscovery() : nullptr;
      if (discovery_ != nullptr) {
        discovery_->SetListener(this);
        discovery_->Discover();
      }
      break;
    case kConfiguring: {
      PosProvider* provider = entry != nullptr ? entry->GetProvider() : nullptr;
      // The provider gets a copy, which stays unchanged if a callback reassigns descriptor_ during
      // the call.
      const PosEquipmentDescriptor descriptor = descriptor_;
      // The provider answers through OnListChanged(2), which makes the controller idle again.
      if (provider == nullptr || !provider->Configure(descriptor, false, this)) {
        // Nothing was started, so no answer will come: the descriptor goes back to the entry's
        // persisted one and the controller returns to idle itself.
        if (entry != nullptr) descriptor_ = entry->GetPersisted();
        SetState(kIdle);
      }
      break;
    }
    default: break;
  }
  RefreshForm(0);
}

void PosProviderConfigController::AttachForm(PosProviderRefresh* form) {
  if (!loaded_) Load();
  // Only the first screen of a visit stops the device. When one screen replaces the other,
  // switchPending_ skips both this block and the next, so the device is neither restarted nor
  // stopped again in between.
  if (form_ == nullptr && form != nullptr && !switchPending_) {
    if (!paused_ && positions_ != nullptr) {
      positions_->StopDevice();
      paused_ = true;
    }
    // Cancels a restart still owed from an earlier detach, since a screen is open again.
    resumePending_ = false;
  }
  if (form_ != nullptr && form == nullptr && !switchPending_) {
    if (state_ == kIdle) {
      Resume();
    } else {
      // Discovery or configuration still runs; SetState(kIdle) does the restart when it ends.
      resumePending_ = true;
    }
  }
  form_ = form;
  // The flag outlives the detach of the old screen and is used up by the attach of the next one.
  if (form != nullptr) switchPending_ = false;
}

void PosProviderConfigController::SelectProvider(int position) {
  if (position < 0) return;
  const std::vector<PosEquipment*> listed = GetListedEntries();
  if (position >= static_cast<int>(listed.size())) return;
  PosEquipment* entry = listed[static_cast<std::size_t>(position)];
  if (entry->GetEquipmentId() == selectedId_) return;
  selectedId_ = entry->GetEquipmentId();
  // Stored before the provider is configured, so the selection stays even when Configure is
  // refused.
  equipment_->WriteSelectedId(SettingsOf(equipment_), selectedId_);
  if (entry->GetProvider() != nullptr) entry->GetProvider()->Select();
  descriptor_ = entry->GetPersisted();
  SetState(kConfiguring);
  RefreshForm(0);
}

bool PosProviderConfigController::SelectDiscovered(int index) {
  PosEquipment* entry = GetSelectedEntry();
  PosDeviceDiscovery* discovery = entry != nullptr ? entry->GetDiscovery() : nullptr;
  bool done = false;
  // The list is copied out before SetState(kConfiguring) stops a running discovery.
  const std::vector<PosEquipmentDescriptor> list =
      discovery != nullptr ? discovery->GetList(done) : std::vector<PosEquipmentDescriptor>();
  if (index < 0 || index >= static_cast<int>(list.size())) {
    SetState(kIdle);
    return false;
  }
  descriptor_ = list[static_cast<std::size_t>(index)];
  SetState(kConfiguring);
  return true;
}

void PosProviderConfigController::OnListChanged() {
  bool done = false;
  if (discovery_ != nullptr) discovery_->GetList(done);
  if (done) {
    // Idle first, so the listener finds the discovery already stopped when it is told.
    SetState(kIdle);
    if (listener_ != nullptr) listener_->OnProviderStateChanged(kDiscoveryDone);
  }
  RefreshForm(2);
}

// The code is not looked at: whatever the provider answers ends the configuration.
void PosProviderConfigController::OnListChanged(int) { SetState(kIdle); }
