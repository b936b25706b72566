/*
 * Writes connection settings into the places where Windows CE keeps them: the remote access phone
 * book, the connection manager's registry keys and the dialing locations. WriteEntry does the
 * shared work for both record kinds, and the GPRS kind adds a filled device configuration block.
 * ActivateGprsConnection needs the GPRS connection key to exist already, which WriteEntry creates
 * in its last step. Steps run in order and stop at a failure that matters, and what was written
 * before it stays.
 */
#include "devices/connection/ConnEntryWriter.h"

#include "devices/connection/ConnRegKey.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/String.h"
#include "platform/Errors.h"
#include "platform/RasService.h"
#include "platform/Registry.h"

namespace {

constexpr const char16_t* kConnectionsKey =
    u"SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections";
constexpr const char16_t* kProxiesKey = u"SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}";
constexpr const char16_t* kDestinationsKey = u"SOFTWARE\\Microsoft\\ConnMgr\\Destinations";
// The network the auto-configured connections lead to, and the internet destination its proxy serves.
constexpr const char16_t* kNetworkDestId = u"{ADB0B001-10B5-3F39-27C6-9742E785FCD4}";
constexpr const char16_t* kInternetDestId = u"{436EF144-B4FB-4863-A041-8F905A62C572}";
constexpr const char16_t* kDialKey = u"ControlPanel\\Dial";
constexpr const char16_t* kLocationsKey = u"ControlPanel\\Dial\\Locations";
constexpr const char16_t* kGprsPrefix = u"~GPRS!";
constexpr const char16_t* kCellularLine = u"Cellular Line";
constexpr ce::DWORD kMaxConnectionName = 256;
constexpr ce::DWORD kMaxDestinationName = 128;
constexpr ce::DWORD kMaxLocationName = 128;

// Converts the record's ANSI text to the wide text that the service and registry calls take.
std::u16string Wide(const char* ansi) {
  const String text(kEncodingWide, ansi);
  return std::u16string(text.GetWide());
}

template <std::size_t N>
void CopyText(char16_t (&field)[N], const std::u16string& text) {
  // Text that is too long is cut to leave room for a terminator, and the rest of the field is
  // zeroed. In a field of 4, "modem" becomes "mod" and a terminator.
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.data(), length, field);
  std::fill(field + length, field + N, u'\0');
}

void PutWord(std::uint8_t* bytes, std::uint32_t offset, std::uint32_t value) {
  // Low byte first: 480 is 0x1E0 and is stored as E0 01 00 00.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool NamesEqual(const std::u16string& a, const char16_t* b) {
  const std::u16string other(b);
  if (a.size() != other.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds only A to Z, so other letters must match exactly. "~gprs!" equals "~GPRS!".
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (fold(a[i]) != fold(other[i])) return false;
  }
  return true;
}

// The "Mobil" location: name, the local, long-distance and international dialing patterns, area
// code, country code, call-waiting text and options, as a multi-string.
std::vector<char16_t> MobilLocation() {
  static const char16_t* const kTexts[] = {u"Mobil", u"G", u"G", u"G", u"", u"", u"", u"0"};
  std::vector<char16_t> data;
  for (const char16_t* text : kTexts) {
    data.insert(data.end(), text, text + std::char_traits<char16_t>::length(text));
    // An empty text adds just its terminator, so double terminators occur inside the data and its
    // end is known only by its length: 18 characters here.
    data.push_back(u'\0');
  }
  data.push_back(u'\0');
  return data;
}

bool IsMobilLocation(const std::vector<ce::BYTE>& data) {
  static const char16_t kName[] = u"Mobil";
  const std::size_t characters = data.size() / 2;
  // Joins two bytes into a character, low byte first; an odd last byte is ignored because
  // characters is rounded down.
  auto at = [&](std::size_t i) { return static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)); };
  for (std::size_t i = 0; i < 5; ++i) {
    if (i >= characters || at(i) != kName[i]) return false;
  }
  // The sixth character tells "Mobil" from a location named "Mobile", which must not be taken for
  // ours and overwritten. Data that ends right after the five letters also matches.
  return characters == 5 || at(5) != u'e';
}

std::u16string Decimal(ce::DWORD number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

// The value name read as a decimal number (digits up to the first other character).
ce::DWORD NumberOf(const std::u16string& name) {
  // "12ab" gives 12; a name that does not begin with a digit gives 0.
  ce::DWORD number = 0;
  for (char16_t c : name) {
    if (c < u'0' || c > u'9') break;
    number = number * 10 + static_cast<ce::DWORD>(c - u'0');
  }
  return number;
}

}  // namespace

void ConnEntryWriter::BuildGprsDevCfg(const char16_t* accessPointName, std::uint8_t (&devCfg)[kDevCfgBytes]) {
  // The zeroing also supplies the terminator behind the access point name, which the loop below
  // does not write.
  std::memset(devCfg, 0, sizeof devCfg);
  static const struct {
    std::uint32_t offset;
    std::uint32_t value;
  } kWords[] = {{0, kDevCfgBytes}, {4, kDevCfgBytes}, {8, kDevCfgBytes}, {12, 1}, {16, 15}, {20, 1}, {24, 2},
                {48, 1},           {56, 61},          {60, 61},          {64, 480}, {68, 6}, {76, 1}, {80, 2},
                {84, 2},           {344, 1},          {348, 1}};
  // The last word covers bytes 348 to 351, so kDevCfgBytes must be at least 352.
  for (const auto& word : kWords) PutWord(devCfg, word.offset, word.value);
  // The name ends before the words at 344: a record's text holds at most 63 characters.
  constexpr std::uint32_t kMaxApnCharacters = (344 - kDevCfgApnOffset) / 2 - 1;
  std::uint32_t at = kDevCfgApnOffset;
  for (std::uint32_t i = 0; accessPointName[i] != 0 && i < kMaxApnCharacters; ++i, at += 2) {
    // Each character is stored low byte first: 'A' becomes 41 00.
    devCfg[at] = static_cast<std::uint8_t>(accessPointName[i]);
    devCfg[at + 1] = static_cast<std::uint8_t>(accessPointName[i] >> 8);
  }
}

bool ConnEntryWriter::WriteGprsEntry(const GprsConfig& record) { return WriteEntry(kGprsEntryName, record, true); }

bool ConnEntryWriter::WriteDialUpEntry(const DialUpConfig& record) {
  return WriteEntry(kDialUpEntryName, record, false);
}

bool ConnEntryWriter::WriteEntry(const char16_t* entryName, const AutoConfigRecord& record, bool gprs) {
  ce::RASENTRY entry{};
  entry.dwSize = sizeof entry;
  ce::DWORD entrySize = sizeof entry;
  // The empty entry name asks the service for default properties, so the fields not set below hold
  // its defaults.
  if (ce::RasGetEntryProperties(nullptr, u"", &entry, &entrySize, nullptr, nullptr) != ce::ERROR_SUCCESS) {
    return false;
  }
  // Without this option the name servers in the entry are not used and the connection takes those
  // the network assigns.
  entry.dwfOptions &= ~ce::RASEO_SpecificNameServers;
  entry.dwfOptions |= ce::RASEO_SwCompression;
  const std::u16string address = Wide(record.address);
  // The prefix marks a GPRS entry: the address "internet" is stored as "~GPRS!internet", while a
  // dial-up entry keeps the plain phone number.
  CopyText(entry.szLocalPhoneNumber, gprs ? kGprsPrefix + address : address);
  CopyText(entry.szDeviceType, u"modem");
  CopyText(entry.szDeviceName, kCellularLine);
  if (ce::RasSetEntryProperties(nullptr, entryName, &entry, sizeof entry, nullptr, 0) != ce::ERROR_SUCCESS) {
    return false;
  }

  std::uint8_t devCfg[kDevCfgBytes] = {};
  if (gprs) {
    BuildGprsDevCfg(address.c_str(), devCfg);
  } else {
    // A dial-up entry gets a block with just its three leading size words; the rest stays zero.
    PutWord(devCfg, 0, kDevCfgBytes);
    PutWord(devCfg, 4, kDevCfgBytes);
    PutWord(devCfg, 8, kDevCfgBytes);
  }
  {
    ConnRegKey book;
    // The entry's key is opened and not created, so this must follow RasSetEntryProperties, which
    // makes the phone book entry.
    if (!book.Open(ce::HKEY_CURRENT_USER, std::u16string(u"Comm\\RasBook\\") + entryName) ||
        !book.SetBytes(u"DevCfg", ce::REG_BINARY, devCfg, sizeof devCfg)) {
      return false;
    }
  }

  ce::RASDIALPARAMS params{};
  // The size tells the service which layout of the structure it is given.
  params.dwSize = ce::kRasDialParamsShortSize;
  CopyText(params.szEntryName, entryName);
  CopyText(params.szUserName, Wide(record.userName));
  CopyText(params.szPassword, Wide(record.password));
  // The final 0 keeps the password: it is stored with the entry instead of being removed.
  if (ce::RasSetEntryDialParams(nullptr, &params, 0) != ce::ERROR_SUCCESS) return false;

  ConnRegKey connection;
  // The chain ends at the first failure, leaving the values after it unwritten.
  return connection.Create(ce::HKEY_LOCAL_MACHINE, std::u16string(kConnectionsKey) + u"\\" + entryName) &&
         connection.SetNumber(u"RequirePw", 1) && connection.SetNumber(u"Enabled", 1) &&
         connection.SetNumber(u"EntryType", 0) && connection.SetText(u"DestId", kNetworkDestId);
}

bool ConnEntryWriter::ActivateGprsConnection() {
  ConnRegKey connections;
  if (!connections.Open(ce::HKEY_LOCAL_MACHINE, kConnectionsKey)) return false;
  const std::vector<std::u16string> names = connections.SubKeys(kMaxConnectionName);
  // Checked before anything is changed, so that a missing GPRS connection does not leave the
  // others switched off.
  if (std::none_of(names.begin(), names.end(),
                   [](const std::u16string& name) { return NamesEqual(name, kGprsEntryName); })) {
    return false;
  }
  for (const std::u16string& name : names) {
    ConnRegKey connection;
    // The comparison becomes the number: 1 for the GPRS connection and 0 for each other one. A
    // connection that does not open is passed over.
    if (connection.Open(connections.Handle(), name)) connection.SetNumber(u"Enabled", NamesEqual(name, kGprsEntryName));
  }

  const std::u16string proxies(kProxiesKey);
  {
    ConnRegKey proxy;
    // From here on failures do not change the result: the connection is already switched, so the
    // proxy and the clean-up are extras.
    if (!proxy.Create(ce::HKEY_LOCAL_MACHINE, proxies + u"\\HTTP-" + kNetworkDestId)) return true;
    // Host and port are joined by a colon, with the port in decimal.
    proxy.SetText(u"Proxy", std::u16string(kProxyHost) + u":" + Decimal(kProxyPort));
    proxy.SetText(u"ExtraInfo", u"");
    proxy.SetText(u"Override", u"");
    proxy.SetText(u"Username", u"");
    proxy.SetText(u"DestId", kInternetDestId);
    proxy.SetText(u"SrcId", kNetworkDestId);
    proxy.SetNumber(u"Enable", 1);
    proxy.SetNumber(u"Type", 0);
  }

  ConnRegKey destinations;
  if (destinations.Open(ce::HKEY_LOCAL_MACHINE, kDestinationsKey)) {
    for (const std::u16string& name : destinations.SubKeys(kMaxDestinationName)) {
      ConnRegKey destination;
      std::u16string destId;
      if (!destination.Open(destinations.Handle(), name) || !destination.ReadText(u"DestId", destId)) continue;
      // Other destinations lose the HTTP proxy key that carries their id, while the one for the
      // network's own id, written above, is kept. The result of the delete is not looked at, as a
      // destination may have no such key.
      if (destId != kNetworkDestId) {
        ce::RegDeleteKey(ce::HKEY_LOCAL_MACHINE, (proxies + u"\\HTTP-" + destId).c_str());
      }
    }
  }
  return true;
}

bool ConnEntryWriter::WriteDialingLocation() {
  ConnRegKey locations;
  if (!locations.Open(ce::HKEY_CURRENT_USER, kLocationsKey)) return false;
  std::u16string found;
  std::vector<std::u16string> names;
  // One character more than the longest name, for the terminator.
  std::vector<char16_t> buffer(kMaxLocationName + 1);
  for (ce::DWORD index = 0;; ++index) {
    // RegEnumValue overwrites length with the length of the name it found, so the full capacity
    // must be set again for each value.
    ce::DWORD length = kMaxLocationName + 1;
    ce::DWORD size = 0;
    const ce::LONG rc =
        ce::RegEnumValue(locations.Handle(), index, buffer.data(), &length, nullptr, nullptr, nullptr, &size);
    if (rc == ce::ERROR_NO_MORE_ITEMS) break;
    if (rc != ce::ERROR_SUCCESS) continue;
    names.emplace_back(buffer.data(), length);
    std::vector<ce::BYTE> data;
    // The first match wins, but the loop goes on because names must be complete for the count and
    // the search for a free number below.
    if (found.empty() && locations.Read(names.back().c_str(), data) && IsMobilLocation(data)) found = names.back();
  }

  ce::DWORD number = 0;
  std::u16string name = found;
  if (!found.empty()) {
    // The existing location keeps its value name, so it is rewritten in place and no second one is
    // added.
    number = NumberOf(found);
  } else {
    // A new location is numbered by the count of locations; that number may already name one
    // (locations were deleted), which must not be overwritten, so the next free one is taken.
    number = static_cast<ce::DWORD>(names.size());
    // With locations 0, 1 and 3 the count is 3, which is taken, so the new one becomes 4.
    auto taken = [&](const std::u16string& candidate) {
      return std::any_of(names.begin(), names.end(), [&](const std::u16string& n) { return NamesEqual(n, candidate.c_str()); });
    };
    while (taken(Decimal(number))) ++number;
    name = Decimal(number);
  }
  const std::vector<char16_t> data = MobilLocation();
  // The byte count includes the closing extra terminator that ends a multi-string.
  if (!locations.SetBytes(name.c_str(), ce::REG_MULTI_SZ, data.data(),
                          static_cast<ce::DWORD>(data.size() * sizeof(char16_t)))) {
    return false;
  }
  ConnRegKey dial;
  if (!dial.Open(ce::HKEY_CURRENT_USER, kDialKey)) return false;
  if (!found.empty() && !dial.SetNumber(u"UseDialingLocation", 1)) return false;
  std::vector<ce::BYTE> current;
  // The bytes read are not used; the read makes sure that CurrentLoc exists, and without it the
  // function fails and adds no such value.
  if (!dial.Read(u"CurrentLoc", current)) return false;
  // Selects the location by the number in its value name: the location stored as "4" is chosen by
  // 4.
  return dial.SetNumber(u"CurrentLoc", number);
}
