// The base of the position providers: it configures its equipment's device and stream from a
// descriptor, wires them into the position manager (Select) and keeps the descriptor in the
// settings, under "<equipment id as %08X>-Id", "-OptionalName" and "-SettingsString".
//
// Configure runs the common steps with the providers' own actions at their places: store the
// descriptor (then the COM port is renamed), copy it into the persisted descriptor unless told to
// keep that (then the track player gets its path), save (then the GPS driver gets its mode), and
// tell the listener. Everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "devices/position/PosEquipmentDescriptor.h"
#include "skin/PositionProviderBase.h"

class PosEquipment;
class PosEquipmentOwner;

// Told when a Configure has finished (with 2).
class PosConfigListener {
 public:
  virtual ~PosConfigListener() = default;
  virtual void OnListChanged(int code) = 0;
};

class PosProvider : public PositionProviderBase {
 public:
  static constexpr const char16_t* kSection = u"PosEquipmentConfig";
  static constexpr int kConfiguredCode = 2;

  PosProvider() = default;
  ~PosProvider() override = default;
  PosProvider(const PosProvider&) = delete;
  PosProvider& operator=(const PosProvider&) = delete;

  // Makes the equipment the running one from its persisted values: stops the active device, so
  // that nothing still reads the port that Configure may rename, configures with the persisted
  // descriptor (kept as it is), selects, and starts the position manager. True when all of these
  // succeeded.
  virtual bool Activate();
  // The common steps and the provider's own actions; 1 (true) in every provider.
  virtual bool Configure(const PosEquipmentDescriptor& descriptor, bool keepPersisted, PosConfigListener* listener);
  // Keeps the equipment, device and stream ids as the registries' selections, stops the active
  // device (a device whose listener is cleared must not go on reading) and hands the equipment's
  // device and stream to the position manager; 1. The new device is started by the caller.
  virtual int Select();
  virtual int Query() { return 0; }
  // Reads the persisted descriptor from the provider's settings section; true.
  virtual bool Load();
  // The persisted settings text is not empty.
  virtual bool IsConfigured();
  // Writes the current descriptor; true when all three values were written.
  virtual bool Save();

  void SetEquipment(PosEquipment* equipment) { equipment_ = equipment; }
  PosEquipment* GetEquipment() const { return equipment_; }
  const PosEquipmentDescriptor& GetCurrent() const { return current_; }

  // The value name of one persisted field of an equipment id: "%08X-" and the field.
  static std::u16string ValueName(std::int32_t equipmentId, const char16_t* field);

 protected:
  // Where Load and Save keep the values.
  virtual std::u16string Section() const { return kSection; }
  // The providers' own actions of Configure: after the descriptor was stored, after the
  // persisted copy, and after saving.
  virtual void OnStored() {}
  virtual void OnPersisted() {}
  virtual void OnSaved() {}

  PosEquipmentOwner* Owner() const;

  PosEquipment* equipment_ = nullptr;
  PosConfigListener* listener_ = nullptr;
  PosEquipmentDescriptor current_;
};

// Configures nothing beyond the common steps (the Bluetooth receiver: its stream reads the address
// that Save stores).
class ConfigPosProvider : public PosProvider {};
