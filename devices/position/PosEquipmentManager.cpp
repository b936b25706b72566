/*
 * Builds the position equipment entries and takes them down again. One local function makes each
 * entry in a fixed order: owner, stored values, registry, own list. The registry and this class
 * then hold the same objects, which belong to this class. Create ends by handing control to the
 * selected entry's Activate.
 */
#include "devices/position/PosEquipmentManager.h"

#include <utility>

#include "app/ServiceRegistry.h"
#include "devices/position/BluetoothDeviceDiscovery.h"
#include "devices/position/ComPortDiscovery.h"
#include "devices/position/ComPortProvider.h"
#include "devices/position/MultiGpsProvider.h"
#include "devices/position/PortListDiscovery.h"
#include "devices/position/PosEquipment.h"
#include "devices/position/PosEquipmentOwner.h"
#include "devices/position/TrackFileDiscovery.h"
#include "devices/position/TrackFileProvider.h"

namespace {

// Device and stream ids of the registries.
constexpr std::int32_t kGpsDriverDevice = 1;
constexpr std::int32_t kTrackPlayerDevice = 2;
constexpr std::int32_t kNmeaDevice = 4;
constexpr std::int32_t kGpsPortStream = 0;
constexpr std::int32_t kBluetoothStream = 3;
constexpr std::int32_t kComPortStream = 5;
constexpr std::int32_t kNoStream = -1;

}  // namespace

PosEquipmentManager::PosEquipmentManager(OwnerMaker makeOwner) : makeOwner_(std::move(makeOwner)) {}

PosEquipmentManager::~PosEquipmentManager() { Destroy(); }

bool PosEquipmentManager::Create(AppCore& core) {
  if (!makeOwner_) return false;
  // Kept in a member because the entries hold plain pointers to the owner.
  madeOwner_ = makeOwner_(core);
  return madeOwner_ != nullptr && Create(*madeOwner_);
}

bool PosEquipmentManager::Create(PosEquipmentOwner& owner) {
  owner_ = &owner;
  ServiceRegistry& registry = owner.GetEquipmentRegistry();
  // The skin decides: entry 5 exists when text 7375 is not empty.
  auto exists = [&owner](std::int32_t id) { return !owner.GetText(kFirstNameTextId + id).empty(); };
  auto add = [&](std::int32_t id, std::int32_t stream, std::int32_t device, std::unique_ptr<PosDeviceDiscovery> discovery,
                 std::unique_ptr<PosProvider> provider) {
    auto* entry = new PosEquipment(id, stream, device, std::move(discovery), std::move(provider));
    entry->SetOwner(&owner);
    // Load reaches the settings through the entry's owner, so SetOwner must come first. The
    // provider is used without a null check, so each add call has to pass one.
    entry->GetProvider()->Load();
    // Lookups cast the result back to EquipmentEntry*, so it goes in as that type and not as
    // PosEquipment*.
    registry.Add(id, static_cast<EquipmentEntry*>(entry));
    entries_.push_back(entry);
  };
  if (exists(2)) add(2, kGpsPortStream, kGpsDriverDevice, nullptr, std::make_unique<MultiGpsProvider>());
  add(3, kGpsPortStream, kGpsDriverDevice, std::make_unique<ComPortDiscovery>(owner),
      std::make_unique<MultiGpsProvider>());
  if (exists(1)) {
    add(1, kNoStream, kTrackPlayerDevice, std::make_unique<TrackFileDiscovery>(), std::make_unique<TrackFileProvider>());
  }
  if (exists(5)) {
    add(5, kComPortStream, kNmeaDevice, std::make_unique<PortListDiscovery>(owner), std::make_unique<ComPortProvider>());
  }
  if (exists(0)) {
    add(0, kBluetoothStream, kNmeaDevice, std::make_unique<BluetoothDeviceDiscovery>(),
        std::make_unique<ConfigPosProvider>());
  }

  const std::int32_t selected = registry.ReadSelectedId(owner.GetSettings(), kDefaultEquipmentId);
  auto* entry = static_cast<EquipmentEntry*>(registry.Find(selected));
  if (entry == nullptr) entry = static_cast<EquipmentEntry*>(registry.Find(kDefaultEquipmentId));
  // A false result leaves the entries made and registered until Destroy.
  return entry != nullptr && entry->Activate();
}

// May run twice: the first run leaves no entries and no owner, so the destructor's call after an
// explicit Destroy finds nothing to do.
void PosEquipmentManager::Destroy() {
  if (owner_ != nullptr) {
    ServiceRegistry& registry = owner_->GetEquipmentRegistry();
    for (PosEquipment* entry : entries_) {
      // Removes an id only while it still leads to this entry, so another object registered under
      // the same id stays.
      if (registry.Find(entry->GetEquipmentId()) == static_cast<EquipmentEntry*>(entry)) {
        registry.Remove(entry->GetEquipmentId());
      }
    }
  }
  for (PosEquipment* entry : entries_) delete entry;
  entries_.clear();
  owner_ = nullptr;
  // Comes after the deletes, because discoveries such as PortListDiscovery hold a reference to the
  // owner.
  madeOwner_.reset();
}

std::vector<std::int32_t> PosEquipmentManager::GetEquipmentIds() const {
  std::vector<std::int32_t> ids;
  for (const PosEquipment* entry : entries_) ids.push_back(entry->GetEquipmentId());
  return ids;
}
