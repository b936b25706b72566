// The shell's editor of the navigator's settings file over any file content: the reads, then an
// edit of each kind. A value that was set reads back, whatever the rest of the file holds.
#include <cstdlib>
#include <string>

#include "foundation/File.h"
#include "fuzz/FuzzTargets.h"
#include "platform/TestDeviceRoot.h"
#include "programs/shell/RegFile.h"

int FuzzRegFile(const std::uint8_t* data, std::size_t size) {
  const ce::TestDeviceRoot root;  // a file and a registry of its own
  const String path(u"\\velomar.reg");
  {
    File file(path);
    std::uint32_t written = 0;
    if (file.Open() != kStreamOk || (size > 0 && file.Write(data, static_cast<std::uint32_t>(size), written) != kStreamOk)) {
      return 0;
    }
  }
  const String common(u"CommonSettings");
  String text;
  std::uint32_t number = 0;
  RegFile::ReadValue(path, common, String(u"TimeZone"), text);
  RegFile::ReadString(path, String(u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings"),
                      String(u"CurrentPsf"), text);
  RegFile::ReadDword(path, common, String(u"LangID"), number);
  RegFile::DeleteValue(path, common, String(u"AllowMP3Popup"));
  if (RegFile::FormatDword(path, common, String(u"LangID"), 0x1234abcd) &&
      (!RegFile::ReadDword(path, common, String(u"LangID"), number) || number != 0x1234abcd)) {
    std::abort();
  }
  if (RegFile::FormatString(path, String(u"PowerManagement\\Backlight"), String(u"Level"), String(u"x y")) &&
      (!RegFile::ReadString(path, String(u"PowerManagement\\Backlight"), String(u"Level"), text) || text != u"x y")) {
    std::abort();
  }
  return 0;
}
