// The destination and route options the navigator stored for the route it resumes at the next
// start: the values of the routing section in the settings file and the POI type array beside
// them, read through the engine's storage folder as the route request manager reads them, written
// back and read again.
//
// Input: up to the first zero byte, the value lines of the routing section ("DestCity"="..." or
// "DestSlot"=dword:00000003, 8-bit text), which the harness writes into the settings file under
// the section's key line, widened to the file's UTF-16; after it, the POI type array file.
#include <filesystem>
#include <fstream>
#include <string>

#include "app/FileSystemAdapter.h"
#include "app/SettingsStoreAccess.h"
#include "foundation/SettingsStore.h"
#include "fuzz/FuzzTargets.h"
#include "platform/TestDeviceRoot.h"
#include "routing/DestinationRecord.h"
#include "routing/RouteOptions.h"

namespace {

void WriteUtf16(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out.write("\xFF\xFE", 2);
  for (char c : text) {
    const char pair[2] = {c, 0};
    out.write(pair, 2);
  }
}

}  // namespace

int FuzzStoredDestination(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string values = input.substr(0, split);
  const std::string array = split == std::string::npos ? std::string() : input.substr(split + 1);

  const ce::TestDeviceRoot root;
  const std::filesystem::path nav = std::filesystem::path(root.HostFolder()) / "Nav";
  std::filesystem::create_directories(nav / "Routing");
  WriteUtf16(nav / "Velomar.reg",
             "KORVEX Veskar\r\n\r\n[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\Wendra_Routing]\r\n" + values + "\r\n");
  if (!array.empty()) std::ofstream(nav / "Routing" / "DestPOIPoiTypeArray", std::ios::binary) << array;

  SettingsStore store(String(u"Velomar"), String(u"\\Nav\\"), nullptr);
  SettingsStoreAccess access(&store);
  FileSystemAdapter storage(&access);
  storage.SetFolder(u"\\Nav\\Routing\\");
  storage.SetSection(u"Wendra_Routing");
  DestinationRecord destination;
  RouteOptions options;
  destination.ReadFromStore(storage);
  options.ReadFromStore(storage);
  destination.WriteToStore(storage);
  options.WriteToStore(storage);
  DestinationRecord again;
  again.ReadFromStore(storage);
  return 0;
}
