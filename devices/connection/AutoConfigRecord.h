// An operator's connection settings as the auto-configuration database holds them: the GPRS record
// (access point name, user name, password) and the dial-up record (phone number, user name,
// password), each with three values that the flags announce.
#pragma once

#include <cstdint>
#include <iosfwd>

struct AutoConfigRecord {
  // Each text is kept in 64 bytes: at most 63 bytes of ANSI text and a terminator.
  static constexpr int kTextBytes = 64;
  // Flag bits: bit 0 announces value A, bit 1 value B, bits 1 and 2 together value C.
  static constexpr std::uint8_t kFlagValueA = 0x01;
  static constexpr std::uint8_t kFlagValueB = 0x02;
  static constexpr std::uint8_t kFlagValueC = 0x04;

  char address[kTextBytes] = {};  // GPRS: the access point name; dial-up: the phone number
  char userName[kTextBytes] = {};
  char password[kTextBytes] = {};
  std::uint32_t valueA = 0;  // read and kept, not used by the writers
  std::uint32_t valueB = 0;
  std::uint32_t valueC = 0;
  std::uint8_t flags = 0;
};

struct GprsConfig : AutoConfigRecord {};
struct DialUpConfig : AutoConfigRecord {};

std::ostream& operator<<(std::ostream& out, const AutoConfigRecord& record);
