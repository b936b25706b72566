// Connection entries of the simulated device for the connection settings' tests: phone-book
// entries on the simulated modem with their device configuration and dial parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

// The device configuration blob of an AT-modem entry as the connection settings read it.
std::vector<ce::BYTE> ConnectionDevCfg(std::uint32_t baud, std::uint32_t flowFlags, const std::string& init);
// A phone-book entry on the modem "Sim Modem", with its device configuration and dial parameters.
void ConnectionBookEntry(const std::u16string& name, const std::string& init, const std::u16string& user,
                         const std::u16string& password, std::uint32_t baud = 115200, std::uint32_t flow = 0x10);
// The simulated device reports the platform id; it carries the cellular core library.
void UseConnectionPlatform(int id);
