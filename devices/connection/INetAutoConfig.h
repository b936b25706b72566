// Sets up the GPRS and dial-up connection entries from the SIM's network: asks the radio interface
// layer for the current operator and the registration state, keeps the home and current network
// codes, and when they or the database changed looks the networks up in the auto-configuration
// database and writes the entries.
//
// The run stays on the thread that calls it (the user-interface thread, through the connection
// settings' Connect). Its waits are bounded: two layer requests of RilSession::kRequestTimeoutMs
// each, and the process-wide request lock, which another request may hold for up to one more
// bound, so a layer that never answers blocks the caller for about three bounds (15 s).
#pragma once

#include <cstdint>

#include "devices/connection/ConnEntryWriter.h"
#include "devices/connection/INetAutoConfigDb.h"
#include "devices/phone/RilSession.h"
#include "foundation/String.h"

class SettingsStore;

class INetAutoConfig {
 public:
  // Results, also stored as "LastConfigResult".
  enum Result : std::uint32_t {
    kBothWritten = 0,
    kGprsOnly = 1,
    kDialUpOnly = 2,
    kNothing = 3,  // nothing written, the network unknown, or no radio interface layer
  };
  // The stored state's section of the settings store.
  static constexpr const char16_t* kSection = u"INetConfig";
  // The operator's name in the numeric format: MCC and MNC digits.
  static constexpr std::uint32_t kNumericFormat = 3;

  // settingsFolder: the application's settings location (the dial-up lookup's first file).
  INetAutoConfig(SettingsStore& store, const String& settingsFolder);
  // Releases the layer binding that the first run made.
  ~INetAutoConfig();
  INetAutoConfig(const INetAutoConfig&) = delete;
  INetAutoConfig& operator=(const INetAutoConfig&) = delete;

  std::uint32_t Run(bool force);
  void LoadState();
  std::uint32_t Configure(std::uint16_t homeMcc, std::uint16_t homeMnc, std::uint16_t currentMcc,
                          std::uint16_t currentMnc);

  bool IsLoaded() const { return loaded_; }
  std::uint16_t HomeMcc() const { return homeMcc_; }
  std::uint16_t HomeMnc() const { return homeMnc_; }
  std::uint16_t CurrentMcc() const { return currentMcc_; }
  std::uint16_t CurrentMnc() const { return currentMnc_; }

 private:
  void Write(const char16_t* name, std::uint32_t value);

  SettingsStore& store_;
  bool loaded_ = false;
  std::uint16_t homeMcc_ = 0;
  std::uint16_t currentMcc_ = 0;
  std::uint16_t homeMnc_ = 0;
  std::uint16_t currentMnc_ = 0;
  std::uint32_t dbVersion_ = 0;
  std::uint32_t lastResult_ = kNothing;
  INetAutoConfigDb db_;
  ConnEntryWriter writer_;
  // Bound on the first run that finds the layer and kept until destruction: one layer
  // initialisation and one library reference for the program's life.
  RilSession ril_;
  HRIL rilHandle_ = 0;
};
