// Writes small auto-configuration databases ("INetAutoConfig.bdb") for tests: a header, the GPRS
// and dial-up indexes sorted by home key, and the data records after them. The operators are the
// caller's own inventions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AutoConfigDbEntry {
  std::int32_t homeKey = 0;     // home MCC x 100 + home MNC
  std::int32_t currentKey = -1;  // current MCC x 100 + current MNC, or -1 for any network
  bool hasRecord = true;        // false: the index record's offset is 0
  std::string address;          // access point name or phone number (at most 255 bytes are written)
  std::string userName;
  std::string password;
  std::uint8_t flags = 0;  // bit 0: value A follows; bit 1: value B; bits 1 and 2: value C
  std::uint32_t valueA = 0;
  std::uint32_t valueB = 0;
  std::uint32_t valueC = 0;
};

struct AutoConfigDbContent {
  std::uint32_t version = 1;
  std::vector<AutoConfigDbEntry> gprs;
  std::vector<AutoConfigDbEntry> dialUp;
};

// The file's bytes. Each index is sorted by home key; entries with one home key keep their order.
std::vector<std::uint8_t> WriteAutoConfigDb(const AutoConfigDbContent& content);
// Writes the bytes to a host file, making its folders; false when it cannot.
bool SaveAutoConfigDb(const AutoConfigDbContent& content, const std::string& hostPath);
