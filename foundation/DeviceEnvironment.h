// Identification of the device: its platform type (device family), its platform id (the model,
// from the OEM information text) and its unique id; and starting another program.
#pragma once

#include <cstdint>

#include "foundation/String.h"

// Device families.
enum PlatformType : int {
  kPlatformUnknown = 0,
  kPlatformPendoMarro = 1,  // devices of the Pendo or Marro families
  kPlatformPhone = 2,       // the radio interface library loads
  kPlatformZirbo = 3,
};

// The device family from the OEM text (and, failing that, from the radio interface library). A
// known family is kept; "unknown" is asked again at the next call.
int GetPlatformType();

// The model from the beginning of the OEM text: 13 "TLPNA608", 14 "TLPNA914K", 15 "TLPNA836K",
// 16 "TLPNA722K", 12 other models of the maker ("TOLVAN", "TLPNA", "TLPPC", "TLSP", "TLPEA"), else
// 0. The text is asked for up to 9 times, 100 ms apart, while the device does not deliver it.
// Computed once and kept.
int GetPlatformIdFromOemInfo();
// The rule alone, for a text.
int PlatformIdFromOemText(const char16_t* text);
// A program with a table of its own for the OEM text keeps its answer as the one above.
void KeepPlatformIdFromOemInfo(int id);

// The platform id the device reports beyond its OEM text (phones and other makers' devices, whose
// models the text cannot tell), 0 when it reports none. Asked once and kept.
int GetExtendedPlatformId();

// Test seam: forgets the kept platform type and ids.
void ResetPlatformCaches();

// The device's unique id: the two halves of the HAL device id, each cut to 256 bytes.
struct DeviceIdRecord {
  static constexpr std::uint32_t kMaxBytes = 256;
  std::uint8_t presetId[kMaxBytes] = {};
  std::uint32_t presetIdLength = 0;
  std::uint8_t platformId[kMaxBytes] = {};
  std::uint32_t platformIdLength = 0;
};

// Fills the record as the platform id (GetPlatformId) decides; it stays empty when the device
// cannot tell.
void GetDeviceIdBytes(DeviceIdRecord& record);
// The preset id bytes followed by the platform id bytes as upper-case hexadecimal digits (narrow);
// empty when the preset id is empty.
String GetDeviceIdHexText();
String DeviceIdHexText(const DeviceIdRecord& record);

// Starts a program (narrow device path) with a parameter text (null: none) and does not wait.
// True when it started.
bool LaunchProcess(const char* programPath, const char* parameters);

// The name of the audio skin file, "VMAudio.skn".
const String& AudioSkinName();
