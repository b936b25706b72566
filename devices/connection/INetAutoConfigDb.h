// The auto-configuration database: a read-only file that maps a SIM's home network and the current
// network to the operator's GPRS and dial-up settings.
//
// Layout (little-endian 32-bit numbers): a 16-byte header (unused word, version, N1 GPRS index
// records, N2 dial-up index records), the GPRS index (16 x N1 bytes at 16), the dial-up index
// (16 x N2 bytes at 16 x (N1 + 1)), then the data records. An index record holds the home key
// (MCC x 100 + MNC), the current key (likewise, or -1 for any network), the data record's offset
// (0: no record) and an unused word; each index is sorted by home key. A data record holds three
// texts (a length byte and that many bytes each), a flags byte and the values it announces.
//
// The file comes from outside: every count and offset is checked against the file's size before
// anything is allocated or read, and whatever does not fit gives "not found".
#pragma once

#include <cstdint>

#include "devices/connection/AutoConfigDbSource.h"
#include "devices/connection/AutoConfigRecord.h"
#include "foundation/String.h"

class INetAutoConfigDb {
 public:
  static constexpr std::uint32_t kHeaderBytes = 16;
  static constexpr std::uint32_t kIndexRecordBytes = 16;
  static constexpr std::int32_t kAnyNetwork = -1;
  enum class Table { kGprs, kDialUp };

  // The GPRS lookup's first choice; then the program folder's "INetAutoConfig.bdb".
  static constexpr const char16_t* kGprsDatabasePath = u"c:\\system\\korvex\\INetAutoConfig.bdb";
  static constexpr const char16_t* kProgramDatabaseName = u"INetAutoConfig.bdb";
  // The dial-up lookup's first choice, in the settings folder.
  static constexpr const char16_t* kSettingsDatabaseName = u"INetAutoConfig.db";

  // settingsFolder: the application's settings location, with its trailing backslash.
  explicit INetAutoConfigDb(const String& settingsFolder);

  bool LookupGprs(std::uint16_t homeMcc, std::uint16_t homeMnc, std::uint16_t currentMcc, std::uint16_t currentMnc,
                  GprsConfig& record);
  bool LookupDialUp(std::uint16_t homeMcc, std::uint16_t homeMnc, std::uint16_t currentMcc,
                    std::uint16_t currentMnc, DialUpConfig& record);
  // The program folder's database's version; false when its header cannot be read.
  bool ReadVersion(std::uint32_t& version);

  // The reader over any source.
  static bool ReadVersion(AutoConfigDbSource& source, std::uint32_t& version);
  static bool Lookup(AutoConfigDbSource& source, Table table, std::int32_t homeKey, std::int32_t currentKey,
                     AutoConfigRecord& record);
  static std::int32_t Key(std::uint16_t mcc, std::uint16_t mnc) { return mcc * 100 + mnc; }

 private:
  bool OpenFirst(FileDbSource& source, const String& first);

  String settingsFolder_;
};
