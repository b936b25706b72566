// A device image prepared as set up: the agreement accepted, the getting-started question
// answered and a position equipment configured (the GPS receiver at a COM port through the GPS
// driver, port 1: what the program uses when nothing is chosen), so that the navigator starts
// without its start-up screens. The values go into the image's settings file
// (\Storage\Settings\Navigation\Velomar.reg), which the program's settings store imports at its
// start; values the image already holds are kept.
#pragma once

#include <cctype>
#include <filesystem>
#include <string>

#include "foundation/SettingsStore.h"
#include "platform/Paths.h"

namespace setup_device_detail {

inline void WriteIfMissing(SettingsStore& store, const char16_t* section, const char16_t* name, std::uint32_t value) {
  std::uint32_t present = 0;
  if (!store.ReadDword(String(section), String(name), present, 0)) store.WriteDword(String(section), String(name), value);
}

inline void WriteIfMissing(SettingsStore& store, const char16_t* section, const char16_t* name, const char16_t* text) {
  String present;
  if (!store.ReadString(String(section), String(name), present, String())) {
    store.WriteString(String(section), String(name), String(text));
  }
}

}  // namespace setup_device_detail

// False when the settings file could not be written.
inline bool PrepareSetUpDevice(const std::filesystem::path& image) {
  using setup_device_detail::WriteIfMissing;
  const std::string previous = ce::GetDeviceRoot();
  ce::SetDeviceRoot(image.string());
  std::filesystem::create_directories(image / "Storage" / "Settings" / "Navigation");
  {
    SettingsStore store(String(u"Velomar"), String(u"\\Storage\\Settings\\Navigation\\"), nullptr);
    WriteIfMissing(store, u"CommonSettings", u"AcceptedEula", 1u);
    WriteIfMissing(store, u"Help", u"GettingStarted", 1u);
    // The entry is chosen only with its configuration: another chosen entry stays as it is.
    std::uint32_t chosen = 0;
    if (!store.ReadDword(String(u"PosEquipmentConfig"), String(u"PosEquipment"), chosen, 0)) {
      store.WriteDword(String(u"PosEquipmentConfig"), String(u"PosEquipment"), 3);
      WriteIfMissing(store, u"PosEquipmentConfig", u"00000003-Id", 7450u);
      WriteIfMissing(store, u"PosEquipmentConfig", u"00000003-OptionalName", u"");
      WriteIfMissing(store, u"PosEquipmentConfig", u"00000003-SettingsString", u"1");
    }
    store.Flush();
  }
  ce::SetDeviceRoot(previous);
  // The device's names ignore case: the start-screen shell restores the file as "velomar.reg".
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(image / "Storage" / "Settings" / "Navigation", error)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "velomar.reg") return true;
  }
  return false;
}
