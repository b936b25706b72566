/*
 * Builds phone-book entries in the simulated remote-access service and selects the simulated
 * device's platform, so that connection settings can be tested on known data. ConnectionBookEntry
 * stores an entry together with the blob that ConnectionDevCfg lays out, then its dial parameters
 * under the same name. UseConnectionPlatform replaces the device configuration and resets the
 * platform caches after it.
 */
#include "support/ConnectionFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "devices/connection/DeviceCommSettings.h"
#include "foundation/DeviceEnvironment.h"
#include "platform/Device.h"
#include "platform/Errors.h"
#include "platform/RasService.h"

// The device configuration blob of an AT-modem entry as the connection settings read it.
std::vector<ce::BYTE> ConnectionDevCfg(std::uint32_t baud, std::uint32_t flowFlags, const std::string& init) {
  std::vector<ce::BYTE> blob(DeviceCommSettings::kDevCfgBytes, 0);
  // Stores the low byte first whatever the host's byte order: 115200 (0x1C200) becomes 00 C2 01
  // 00.
  auto put = [&](std::uint32_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) blob[at + i] = static_cast<ce::BYTE>(value >> (8 * i));
  };
  put(0, DeviceCommSettings::kDevCfgBytes);
  put(DeviceCommSettings::kDevCfgBaudRate, baud);
  blob[DeviceCommSettings::kDevCfgByteSize] = 8;
  blob[DeviceCommSettings::kDevCfgParity] = 0;
  blob[DeviceCommSettings::kDevCfgStopBits] = 0;
  put(DeviceCommSettings::kDevCfgFlowFlags, flowFlags);
  // No terminator is copied. The blob's zero fill ends the text, so init must be shorter than the
  // room behind its offset.
  std::memcpy(blob.data() + DeviceCommSettings::kDevCfgInitText, init.data(), init.size());
  return blob;
}

// A phone-book entry on the simulated modem, with its device configuration and dial parameters.
void ConnectionBookEntry(const std::u16string& name, const std::string& init, const std::u16string& user,
                         const std::u16string& password, std::uint32_t baud, std::uint32_t flow) {
  ce::RASENTRY entry{};
  entry.dwSize = sizeof entry;
  ce::DWORD size = sizeof entry;
  // An empty entry name asks for the default properties, so the fields not set below keep usable
  // values.
  ASSERT_EQ(ce::RasGetEntryProperties(nullptr, u"", &entry, &size, nullptr, nullptr), ce::ERROR_SUCCESS);
  const std::u16string device = u"Sim Modem";
  std::copy(device.begin(), device.end(), entry.szDeviceName);
  const std::vector<ce::BYTE> devCfg = ConnectionDevCfg(baud, flow, init);
  ASSERT_EQ(ce::RasSetEntryProperties(nullptr, name.c_str(), &entry, sizeof entry, devCfg.data(),
                                      static_cast<ce::DWORD>(devCfg.size())),
            ce::ERROR_SUCCESS);
  // Zero-filled, so the texts copied without a terminator end properly as long as each is shorter
  // than its array.
  ce::RASDIALPARAMS params{};
  params.dwSize = sizeof params;
  std::copy(name.begin(), name.end(), params.szEntryName);
  std::copy(user.begin(), user.end(), params.szUserName);
  std::copy(password.begin(), password.end(), params.szPassword);
  ASSERT_EQ(ce::RasSetEntryDialParams(nullptr, &params, ce::FALSE), ce::ERROR_SUCCESS);
}

void UseConnectionPlatform(int id) {
  ce::DeviceConfig device;
  device.libraries = {u"cellcore.dll"};
  device.extendedPlatform = id;
  ce::SetDeviceConfig(device);
  ResetPlatformCaches();
}

