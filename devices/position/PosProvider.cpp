/*
 * Carries a configuration between the settings, the equipment entry and the running position
 * device. Load fills the entry's persisted descriptor, Configure makes a descriptor current and
 * saves it, and Select stores the chosen ids and hands the device with its stream to the owner.
 * Activate runs Configure and Select between stopping the device and starting positions. The entry
 * must be set first, since the owner and the ids come from it.
 */
#include "devices/position/PosProvider.h"

#include <cstdio>

#include "app/PositionDevice.h"
#include "app/ServiceRegistry.h"
#include "app/SettingsAccess.h"
#include "devices/position/PosEquipment.h"
#include "devices/position/PosEquipmentOwner.h"
#include "foundation/DeviceStreamBase.h"
#include "foundation/File.h"

std::u16string PosProvider::ValueName(std::int32_t equipmentId, const char16_t* field) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%08X-", static_cast<unsigned>(equipmentId));
  // Eight hex digits and the dash make nine characters, so id 5 with field "Id" gives
  // "00000005-Id".
  std::u16string name(prefix, prefix + 9);
  return name + field;
}

PosEquipmentOwner* PosProvider::Owner() const { return equipment_ != nullptr ? equipment_->GetOwner() : nullptr; }

bool PosProvider::Activate() {
  PosEquipmentOwner* owner = Owner();
  if (equipment_ == nullptr || owner == nullptr) return false;
  owner->StopDevice();
  const PosEquipmentDescriptor persisted = equipment_->GetPersisted();
  // The descriptor is the entry's own, so keepPersisted is true. A step that fails does not stop
  // the later ones; the three results are combined only at the end.
  const bool configured = Configure(persisted, true, nullptr);
  const bool selected = Select() == 1;
  const bool started = owner->StartPositions() == 1;
  return configured && selected && started;
}

bool PosProvider::Configure(const PosEquipmentDescriptor& descriptor, bool keepPersisted, PosConfigListener* listener) {
  listener_ = listener;
  current_ = descriptor;
  OnStored();
  // Save writes current_ and not the entry's values, so keepPersisted affects only what the entry
  // holds in memory.
  if (!keepPersisted && equipment_ != nullptr) equipment_->GetPersisted() = descriptor;
  OnPersisted();
  Save();
  OnSaved();
  if (listener_ != nullptr) listener_->OnListChanged(kConfiguredCode);
  return true;
}

int PosProvider::Select() {
  PosEquipmentOwner* owner = Owner();
  if (equipment_ == nullptr || owner == nullptr) return 1;
  SettingsAccess* settings = owner->GetSettings();
  ServiceRegistry& devices = owner->GetDeviceRegistry();
  ServiceRegistry& streams = owner->GetStreamRegistry();
  // PosEquipmentManager::Create reads this id back at the next start to choose the entry to
  // activate.
  owner->GetEquipmentRegistry().WriteSelectedId(settings, equipment_->GetEquipmentId());
  devices.WriteSelectedId(settings, equipment_->GetDeviceId());
  streams.WriteSelectedId(settings, equipment_->GetStreamId());
  auto* device = static_cast<PositionDevice*>(devices.Find(equipment_->GetDeviceId()));
  auto* stream =
      equipment_->GetStreamId() == -1 ? nullptr : static_cast<DeviceStream*>(streams.Find(equipment_->GetStreamId()));
  // Activate has already stopped the device; this stop covers a Select called by itself, so that
  // the switch does not happen under a running device.
  owner->StopDevice();
  owner->SetDevice(device, stream);
  return 1;
}

bool PosProvider::Load() {
  PosEquipmentOwner* owner = Owner();
  SettingsAccess* settings = owner != nullptr ? owner->GetSettings() : nullptr;
  if (equipment_ == nullptr) return false;
  PosEquipmentDescriptor& persisted = equipment_->GetPersisted();
  const std::int32_t id = equipment_->GetEquipmentId();
  // Without settings these defaults remain: id -1 and empty texts. The id is stored as an unsigned
  // number, so -1 travels as 0xFFFFFFFF and the cast below turns it back.
  std::uint32_t storedId = static_cast<std::uint32_t>(-1);
  std::u16string name;
  std::u16string text;
  if (settings != nullptr) {
    const std::u16string section = Section();
    settings->ReadDword(section, ValueName(id, u"Id"), storedId, static_cast<std::uint32_t>(-1));
    settings->ReadString(section, ValueName(id, u"OptionalName"), name, u"");
    settings->ReadString(section, ValueName(id, u"SettingsString"), text, u"");
  }
  persisted.id = static_cast<std::int32_t>(storedId);
  persisted.name = String(name.c_str());
  persisted.settings = String(text.c_str());
  return true;
}

// Judged by the settings text alone: an entry with an id and a name but no settings text does not
// count as configured.
bool PosProvider::IsConfigured() {
  return equipment_ != nullptr && !equipment_->GetPersisted().settings.IsEmpty();
}

bool PosProvider::Save() {
  PosEquipmentOwner* owner = Owner();
  SettingsAccess* settings = owner != nullptr ? owner->GetSettings() : nullptr;
  if (equipment_ == nullptr || settings == nullptr) return false;
  const std::u16string section = Section();
  const std::int32_t id = equipment_->GetEquipmentId();
  // Each result is kept in its own variable so that a failed write does not skip the ones after
  // it, as a chain of && calls would.
  const bool idWritten = settings->WriteDword(section, ValueName(id, u"Id"), static_cast<std::uint32_t>(current_.id));
  const bool nameWritten = settings->WriteString(section, ValueName(id, u"OptionalName"), WideText(current_.name));
  const bool textWritten =
      settings->WriteString(section, ValueName(id, u"SettingsString"), WideText(current_.settings));
  return idWritten && nameWritten && textWritten;
}
