// The remote access service's phone book: named connection entries (their properties, a device
// configuration and their dial parameters) kept in the device registry under
// HKEY_CURRENT_USER\Comm\RasBook\<entry name>, where other programs of the device see them:
//   "Entry"    binary, the entry record (RASENTRY);
//   "DevCfg"   binary, the device configuration handed to the line's driver (optional);
//   "User", "Domain"  texts, and "Password" (the UTF-16 text as binary; absent when not kept).
#pragma once

#include "platform/Types.h"

namespace ce {

constexpr DWORD RAS_MaxEntryName = 20;
constexpr DWORD RAS_MaxPhoneNumber = 128;
constexpr DWORD RAS_MaxCallbackNumber = 48;
constexpr DWORD RAS_MaxDeviceType = 16;
constexpr DWORD RAS_MaxDeviceName = 128;
constexpr DWORD RAS_MaxAreaCode = 10;
constexpr DWORD UNLEN = 256;
constexpr DWORD PWLEN = 256;
constexpr DWORD DNLEN = 15;

// Entry options (dwfOptions).
constexpr DWORD RASEO_UseCountryAndAreaCodes = 0x00000001;
constexpr DWORD RASEO_SpecificIpAddr = 0x00000002;
constexpr DWORD RASEO_SpecificNameServers = 0x00000004;
constexpr DWORD RASEO_IpHeaderCompression = 0x00000008;
constexpr DWORD RASEO_RemoteDefaultGateway = 0x00000010;
constexpr DWORD RASEO_SwCompression = 0x00000200;
constexpr DWORD RASEO_PreviewPhoneNumber = 0x01000000;

// The entry record: 3472 bytes, every text UTF-16 and terminated.
struct RASENTRY {
  DWORD dwSize;  // 3472
  DWORD dwfOptions;
  DWORD dwCountryID;
  DWORD dwCountryCode;
  WCHAR szAreaCode[RAS_MaxAreaCode + 1];
  WCHAR szLocalPhoneNumber[RAS_MaxPhoneNumber + 1];
  DWORD dwAlternateOffset;
  DWORD ipaddr;
  DWORD ipaddrDns;
  DWORD ipaddrDnsAlt;
  DWORD ipaddrWins;
  DWORD ipaddrWinsAlt;
  DWORD dwFrameSize;
  DWORD dwfNetProtocols;
  DWORD dwFramingProtocol;
  WCHAR szScript[260];
  WCHAR szAutodialDll[260];
  WCHAR szAutodialFunc[260];
  WCHAR szDeviceType[RAS_MaxDeviceType + 1];
  WCHAR szDeviceName[RAS_MaxDeviceName + 1];
  WCHAR szX25PadType[33];
  WCHAR szX25Address[201];
  WCHAR szX25Facilities[201];
  WCHAR szX25UserData[201];
  DWORD dwChannels;
  DWORD dwReserved1;
  DWORD dwReserved2;
  DWORD dwCustomAuthKey;
};
static_assert(sizeof(RASENTRY) == 3472);

// The dial parameters: 1464 bytes. Callers that know the record without its last 8 bytes pass
// dwSize 1456; both are taken, the shorter one carrying at most 12 characters of domain.
struct RASDIALPARAMS {
  DWORD dwSize;  // 1464 or 1456
  WCHAR szEntryName[RAS_MaxEntryName + 1];
  WCHAR szPhoneNumber[RAS_MaxPhoneNumber + 1];
  WCHAR szCallbackNumber[RAS_MaxCallbackNumber + 1];
  WCHAR szUserName[UNLEN + 1];
  WCHAR szPassword[PWLEN + 1];
  WCHAR szDomain[DNLEN + 1];
};
static_assert(sizeof(RASDIALPARAMS) == 1464);
constexpr DWORD kRasDialParamsShortSize = 1456;

// Results: 0, or the service's codes.
constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
constexpr DWORD ERROR_CANNOT_OPEN_PHONEBOOK = 621;
constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
constexpr DWORD ERROR_CANNOT_WRITE_PHONEBOOK = 624;
constexpr DWORD ERROR_INVALID_SIZE = 632;

// The device's default entry, what an empty entry name reads: a modem entry speaking PPP with IP,
// options RASEO_SpecificNameServers | RASEO_IpHeaderCompression | RASEO_RemoteDefaultGateway.
constexpr DWORD kRasDefaultOptions = RASEO_SpecificNameServers | RASEO_IpHeaderCompression | RASEO_RemoteDefaultGateway;

// The phone book argument must be null (the device has one phone book).
// *entrySize below 3472 (or a null entry) answers ERROR_BUFFER_TOO_SMALL with the size needed;
// entry->dwSize must be 3472 (ERROR_INVALID_SIZE). A null or empty name reads the default entry.
// With devInfoSize given, the device configuration is copied too: *devInfoSize is set to its size
// (0 when the entry has none), and a devInfo buffer too small answers ERROR_BUFFER_TOO_SMALL.
DWORD RasGetEntryProperties(const WCHAR* phoneBook, const WCHAR* entryName, RASENTRY* entry, DWORD* entrySize,
                            BYTE* devInfo, DWORD* devInfoSize);
// Creates or replaces the entry (names of 1 to 20 characters); the device configuration is
// written when devInfo and devInfoSize are given, else an earlier one is kept.
DWORD RasSetEntryProperties(const WCHAR* phoneBook, const WCHAR* entryName, const RASENTRY* entry, DWORD entrySize,
                            const BYTE* devInfo, DWORD devInfoSize);
// params->dwSize and szEntryName in; the stored user name, password (empty when not kept) and
// domain out. passwordKept (may be null) tells whether a password is kept.
DWORD RasGetEntryDialParams(const WCHAR* phoneBook, RASDIALPARAMS* params, BOOL* passwordKept);
// Stores the user name, the domain and, unless removePassword, the password of an existing entry.
DWORD RasSetEntryDialParams(const WCHAR* phoneBook, const RASDIALPARAMS* params, BOOL removePassword);

}  // namespace ce
