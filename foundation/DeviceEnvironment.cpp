/*
 * Works out which device the program runs on and starts other programs. The OEM text yields a
 * device family and a model id, and GetDeviceConfig yields a second id; each answer is kept in an
 * atomic, so later calls need not ask the system again. GetDeviceIdBytes uses the combined
 * platform id from GetPlatformId to choose between the HAL id, a fixed id and an empty record, and
 * DeviceIdHexText turns the record into text.
 */
#include "foundation/DeviceEnvironment.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/DeviceUtilities.h"
#include "foundation/File.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/Text.h"

namespace {

// Means "not asked yet" for both kept ids. It cannot be 0, because 0 is a real answer (no model
// recognised) and is kept like the others.
constexpr int kUnknownId = 255;
std::atomic<int> g_platformType{kPlatformUnknown};
std::atomic<int> g_platformId{kUnknownId};
std::atomic<int> g_extendedPlatformId{kUnknownId};

constexpr int kOemAttempts = 9;
constexpr ce::DWORD kRetryMs = 100;

// Fixed id of the models that have no HAL device id: eight ASCII digits.
constexpr char kFixedPresetId[] = "31415926";

// Gives an empty text when the system call fails. The last character is forced to zero, so 1024
// bytes hold at most 511 characters of text; bytes must be at least 2 for that last character to
// exist.
std::u16string OemText(ce::UINT bytes) {
  std::vector<char16_t> buffer(bytes / 2, 0);
  if (!ce::SystemParametersInfo(ce::SPI_GETOEMINFO, bytes, buffer.data(), 0)) return std::u16string();
  buffer.back() = 0;
  return std::u16string(buffer.data());
}

// A text shorter than the prefix ends the loop at its own terminator, which differs from the
// prefix character there, so nothing past the text is read.
bool BeginsWith(const char16_t* text, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i) {
    if (text[i] != static_cast<unsigned char>(prefix[i])) return false;
  }
  return true;
}

// Reads four bytes, lowest first: 20, 1, 0, 0 gives 276. The caller must make sure that at + 3
// lies inside the buffer. The top byte is made unsigned before the shift so that it cannot run
// into a sign bit.
std::uint32_t WordAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void PutWord(std::vector<std::uint8_t>& b, std::uint32_t value) {
  for (int i = 0; i < 4 && i < static_cast<int>(b.size()); ++i) b[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Copies one half of the HAL answer when it lies inside what the device wrote.
void CopyHalf(const std::vector<std::uint8_t>& answer, std::uint32_t total, std::uint32_t offset,
              std::uint32_t length, std::uint8_t* out, std::uint32_t& outLength) {
  // Written as a subtraction because offset + length could wrap around. With total 40 and offset
  // 20, a length of 20 passes and 21 is refused; a refused half leaves outLength as it was.
  if (offset > total || length > total - offset) return;
  outLength = length < DeviceIdRecord::kMaxBytes ? length : DeviceIdRecord::kMaxBytes;
  std::memcpy(out, answer.data() + offset, outLength);
}

// Asks up to nine times, 100 ms apart, and leaves the record untouched if no usable answer comes.
// The first word of the buffer carries its size on the way in and the answer's size on the way
// out; the words at 4 and 8 locate the preset half, those at 12 and 16 the platform half.
void ReadHalDeviceId(DeviceIdRecord& record) {
  std::vector<std::uint8_t> buffer(256);
  for (int attempt = 0; attempt < 9; ++attempt) {
    PutWord(buffer, static_cast<std::uint32_t>(buffer.size()));
    // Cleared so that the error read after a failed call is not one left by an earlier call.
    ce::SetLastError(0);
    ce::DWORD returned = 0;
    if (ce::KernelIoControl(ce::IOCTL_HAL_GET_DEVICEID, nullptr, 0, buffer.data(),
                            static_cast<ce::DWORD>(buffer.size()), &returned)) {
      // The answer's own sizes are checked against the buffer before anything is copied.
      const std::uint32_t total = buffer.size() >= ce::kDeviceIdHeaderBytes
                                      ? std::min<std::uint32_t>(WordAt(buffer, 0), buffer.size())
                                      : 0;
      if (total < ce::kDeviceIdHeaderBytes) return;
      CopyHalf(buffer, total, WordAt(buffer, 4), WordAt(buffer, 8), record.presetId, record.presetIdLength);
      CopyHalf(buffer, total, WordAt(buffer, 12), WordAt(buffer, 16), record.platformId, record.platformIdLength);
      return;
    }
    const ce::DWORD error = ce::GetLastError();
    if (error == ce::ERROR_NOT_SUPPORTED) return;
    if (error == ce::ERROR_INSUFFICIENT_BUFFER) {
      // The device has put the size it needs in the first word: 300 gives a 300-byte buffer for
      // the next attempt, while 0 or anything above 4096 gives 4096.
      std::uint32_t needed = buffer.size() >= 4 ? WordAt(buffer, 0) : 0;
      if (needed == 0 || needed > 4096) needed = 4096;
      buffer.assign(needed, 0);
    } else if (attempt + 1 == 6) {
      // A small buffer makes the device tell the size it needs.
      buffer.assign(16, 0);
    }
    ce::Sleep(kRetryMs);
  }
}

}  // namespace

int PlatformIdFromOemText(const char16_t* text) {
  if (!text) return 0;
  // The first match wins, so the full model names must stay ahead of the plain "TLPNA": "TLPNA608"
  // gives 13, but "TLPNA700" falls through to 12.
  static const struct {
    const char* prefix;
    int id;
  } kModels[] = {{"TLPNA608", 13}, {"TLPNA914K", 14}, {"TLPNA836K", 15}, {"TLPNA722K", 16}, {"TOLVAN", 12},
                 {"TLPNA", 12},    {"TLPPC", 12},     {"TLSP", 12},      {"TLPEA", 12}};
  for (const auto& model : kModels) {
    if (BeginsWith(text, model.prefix)) return model.id;
  }
  return 0;
}

int GetPlatformType() {
  const int known = g_platformType.load();
  if (known != kPlatformUnknown) return known;
  const std::u16string text = OemText(1024);
  int type = kPlatformUnknown;
  if (text.find(u"Pendo") != std::u16string::npos || text.find(u"Marro") != std::u16string::npos) {
    type = kPlatformPendoMarro;
  } else if (text.find(u"Zirbo") != std::u16string::npos) {
    // The OEM text takes precedence; the library is tried only when no family name was found. It
    // is loaded just to see that it exists and is released at once.
    type = kPlatformZirbo;
  } else if (ce::HMODULE ril = ce::LoadLibrary(u"ril.dll")) {
    ce::FreeLibrary(ril);
    type = kPlatformPhone;
  }
  if (type != kPlatformUnknown) g_platformType.store(type);
  return type;
}

int GetPlatformIdFromOemInfo() {
  const int known = g_platformId.load();
  if (known != kUnknownId) return known;
  // This start value matches no model, so if nine calls fail and leave it alone the id becomes 0.
  // That 0 is kept too, and the device is not asked again.
  char16_t text[256] = u"???";
  for (int attempt = 0; attempt < kOemAttempts; ++attempt) {
    // Waits before each attempt but the first, so a device that never answers costs about 800 ms.
    if (attempt > 0) ce::Sleep(kRetryMs);
    if (ce::SystemParametersInfo(ce::SPI_GETOEMINFO, sizeof(text), text, 0)) break;
  }
  text[255] = 0;
  const int id = PlatformIdFromOemText(text);
  g_platformId.store(id);
  return id;
}

// Replaces whatever was kept, and GetPlatformIdFromOemInfo then returns it without reading the OEM
// text.
void KeepPlatformIdFromOemInfo(int id) { g_platformId.store(id); }

int GetExtendedPlatformId() {
  const int known = g_extendedPlatformId.load();
  if (known != kUnknownId) return known;
  const int id = ce::GetDeviceConfig().extendedPlatform;
  g_extendedPlatformId.store(id);
  return id;
}

void ResetPlatformCaches() {
  g_platformType.store(kPlatformUnknown);
  g_platformId.store(kUnknownId);
  g_extendedPlatformId.store(kUnknownId);
}

void GetDeviceIdBytes(DeviceIdRecord& record) {
  // Emptied first because the steps below may write nothing; a zero length then means "no id".
  record = DeviceIdRecord{};
  const int id = GetPlatformId();
  if ((id >= 1 && id <= 3) || (id >= 10 && id <= 16)) {
    ReadHalDeviceId(record);
  } else if (id == 7 || id == 8) {
    // The terminator is left out, so the length is 8.
    record.presetIdLength = sizeof(kFixedPresetId) - 1;
    std::memcpy(record.presetId, kFixedPresetId, record.presetIdLength);
  }
  // Id 4 takes the address of the first Ethernet adapter; the simulated device has none to report.
}

// Writes two digits for each byte, high half first: 0x3A becomes "3A". A record with only a
// platform half gives an empty text, as the preset half decides.
String DeviceIdHexText(const DeviceIdRecord& record) {
  String text(kEncodingNarrow, "");
  if (record.presetIdLength == 0) return text;
  std::string hex;
  static const char kDigits[] = "0123456789ABCDEF";
  auto append = [&](const std::uint8_t* bytes, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n && i < DeviceIdRecord::kMaxBytes; ++i) {
      hex.push_back(kDigits[bytes[i] >> 4]);
      hex.push_back(kDigits[bytes[i] & 0xF]);
    }
  };
  append(record.presetId, record.presetIdLength);
  append(record.platformId, record.platformIdLength);
  text.AssignNarrow(hex.c_str(), static_cast<int>(hex.size()));
  return text;
}

String GetDeviceIdHexText() {
  DeviceIdRecord record;
  GetDeviceIdBytes(record);
  return DeviceIdHexText(record);
}

bool LaunchProcess(const char* programPath, const char* parameters) {
  if (!programPath) return false;
  const std::u16string program = WideText(String(programPath));
  const std::u16string arguments = parameters ? WideText(String(parameters)) : std::u16string();
  ce::PROCESS_INFORMATION info{};
  if (!ce::CreateProcess(program.c_str(), arguments.c_str(), nullptr, nullptr, ce::FALSE, ce::CREATE_NEW_CONSOLE,
                         nullptr, nullptr, nullptr, &info)) {
    return false;
  }
  // Closing the handles does not end the new program; it only gives up this side's hold on it,
  // which is not needed because nobody waits.
  ce::CloseHandle(info.hProcess);
  ce::CloseHandle(info.hThread);
  return true;
}

const String& AudioSkinName() {
  static const String name(u"VMAudio.skn");
  return name;
}
