// Turns the auto-configuration database's records into the device's connection entries: the
// remote access phone-book entries "VLM AutoConf G" (GPRS) and "VLM AutoConf C" (dial-up) with
// their device configuration and dial parameters, their connection-manager connections, the
// HTTP proxy of the auto-configured network and the "Mobil" dialing location.
#pragma once

#include <cstdint>

#include "devices/connection/AutoConfigRecord.h"

class ConnEntryWriter {
 public:
  static constexpr const char16_t* kGprsEntryName = u"VLM AutoConf G";
  static constexpr const char16_t* kDialUpEntryName = u"VLM AutoConf C";
  // The auto-configured network's HTTP proxy; the port is the network's.
  static constexpr const char16_t* kProxyHost = u"proxy.autoconf.invalid";
  static constexpr std::uint32_t kProxyPort = 1159;
  // The cellular line's device configuration.
  static constexpr std::uint32_t kDevCfgBytes = 436;
  static constexpr std::uint32_t kDevCfgApnOffset = 88;

  // Each true on success.
  bool WriteGprsEntry(const GprsConfig& record);
  bool WriteDialUpEntry(const DialUpConfig& record);
  // Enables "VLM AutoConf G" alone among the connection-manager connections, writes the proxy and
  // removes the proxies of other destinations.
  bool ActivateGprsConnection();
  bool WriteDialingLocation();

  // The 436-byte device configuration of a GPRS entry for an access point name (UTF-16).
  static void BuildGprsDevCfg(const char16_t* accessPointName, std::uint8_t (&devCfg)[kDevCfgBytes]);

 private:
  bool WriteEntry(const char16_t* entryName, const AutoConfigRecord& record, bool gprs);
};
