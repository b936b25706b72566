// Small text files of the device that a user or an installer may change: the device model file
// (".device" in the device root), the display's key table ("keytable.txt") and "Language.reg",
// through which the start-screen shell hands its language to the navigator.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "foundation/LanguageTable.h"
#include "foundation/String.h"
#include "fuzz/FuzzTargets.h"
#include "platform/Device.h"
#include "platform/KeyTable.h"
#include "platform/TestDeviceRoot.h"

namespace {

std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace

int FuzzDeviceFile(const std::uint8_t* data, std::size_t size) {
  ce::DeviceConfig config;
  ce::ParseDeviceConfig(Text(data, size), config);
  // Parsed again over its own result: every line applies to any configuration.
  ce::ParseDeviceConfig(Text(data, size), config);
  return 0;
}

int FuzzKeyTable(const std::uint8_t* data, std::size_t size) {
  ce::KeyTable table = ce::DefaultKeyTable();
  ce::ApplyKeyTableText(Text(data, size), table);
  for (const auto& [name, key] : table) {
    if (name.empty() || key == 0) std::abort();  // a table never maps an empty name or to no key
  }
  return 0;
}

// Input: the first byte's bit 0 puts the file in the settings folder's parent instead of the
// folder itself; the rest is the file. The navigator chooses its language through it (which
// rewrites a file that names another language than the one chosen), then reads it again.
int FuzzLanguageReg(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const ce::TestDeviceRoot root;
  const std::filesystem::path settings = std::filesystem::path(root.HostFolder()) / "Nav" / "Settings";
  std::filesystem::create_directories(settings);
  {
    std::ofstream out((data[0] & 1) != 0 ? settings.parent_path() / "Language.reg" : settings / "Language.reg",
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const String settingsFolder(u"\\Nav\\Settings\\");
  const String programFolder(u"\\Nav\\");
  const std::uint32_t chosen = LanguageTable::ChooseLanguage(programFolder, settingsFolder, 0, 0);
  std::uint32_t again = 0;
  if (LanguageTable::ReadLanguageRegFile(settingsFolder, again) && again != chosen) std::abort();
  return 0;
}
