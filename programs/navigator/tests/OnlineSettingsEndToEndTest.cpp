// The online settings in the whole program, headless at 480 x 272 on a copy of the default device
// image prepared as set up, whose remote access phone book holds two dial-up and two GPRS entries:
// the connection screen (settings, second page, "Connection") lists them, and the entries chosen
// there are stored when it is left; its buttons lead to the server routes' options, whose values
// reach the settings file, and to the web map service, whose proxy host and port are typed on the
// keyboard, stored and shown. The pictures are compared with reviewed ones and kept in the build
// folder (online-settings-screens/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devices/tests/support/ConnectionFixtures.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

class OnlineSettingsEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = fs::temp_directory_path() / ("velomar-online-" + std::to_string(getpid()));
    fs::remove_all(image_);
    const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
    ok_ = !map.bytes.empty() && MakeDefaultDeviceImage(image_, map.bytes);
    // A device model whose connection entries carry the modem's set-up (platform 7), so that the
    // GPRS entries are told by it, and whose device code is its fixed preset id.
    std::ofstream(image_ / ".device") << "extended platform = 7\n";
    // The phone book: two dial-up entries on the modem and two GPRS entries (their modem set-up
    // defines a packet data context).
    const std::string previous = ce::GetDeviceRoot();
    ce::SetDeviceRoot(image_.string());
    ConnectionBookEntry(u"Home ISP", "ATZ", u"home", u"secret");
    ConnectionBookEntry(u"Office ISP", "ATZ", u"office", u"secret");
    ConnectionBookEntry(u"Web GPRS", "AT+CGDCONT=1,\"IP\",\"web\"", u"", u"");
    ConnectionBookEntry(u"Work GPRS", "AT+CGDCONT=1,\"IP\",\"work\"", u"", u"");
    ce::SetDeviceRoot(previous);
    shots_ = image_ / "shots";
    fs::create_directories(shots_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(image_, ignored);
  }
  std::string Shot(const std::string& name) const { return "shot " + (shots_ / name).string() + "\nidle\n"; }
  static std::string Tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nidle\n"; }

  fs::path image_, shots_;
  bool ok_ = false;
};

// Reads a text value of the image's registry; "(none)" when it is missing.
std::u16string OnlineRegistryText(const fs::path& image, const char16_t* key, const char16_t* name) {
  const std::string previous = ce::GetDeviceRoot();
  ce::SetDeviceRoot(image.string());
  std::u16string value = u"(none)";
  ce::HKEY opened = nullptr;
  if (ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, key, 0, ce::KEY_READ, &opened) == ce::ERROR_SUCCESS) {
    char16_t text[256] = {};
    ce::DWORD type = 0, size = sizeof text - sizeof(char16_t);
    if (ce::RegQueryValueEx(opened, name, nullptr, &type, reinterpret_cast<ce::BYTE*>(text), &size) ==
            ce::ERROR_SUCCESS &&
        type == ce::REG_SZ) {
      value = text;
    }
    ce::RegCloseKey(opened);
  }
  ce::SetDeviceRoot(previous);
  return value;
}

// The default skin at 480 x 272. The settings pages' More and Connection buttons; on the
// connection screen the two lists, the rows of their upward pop-ups and the two buttons; on the
// server routes' screen the "Ferries" toggle and the "POIs on route" box; on the web map service's
// screen the host and port buttons; the keyboard's keys and its OK; the menus' right button.
constexpr int kOnlineMoreX = 416, kOnlineMoreY = 124, kOnlineConnectionX = 180, kOnlineConnectionY = 124;
constexpr int kOnlineListX = 220, kOnlineDialY = 112, kOnlineGprsY = 144, kOnlineSecondDialRowY = 56, kOnlineSecondGprsRowY = 88;
constexpr int kOnlineRoutesX = 391, kOnlineRoutesY = 112, kOnlineWebX = 391, kOnlineWebY = 144;
constexpr int kOnlineFerriesX = 372, kOnlineFerriesY = 39, kOnlinePoisX = 28, kOnlinePoisY = 153;
constexpr int kOnlineHostX = 349, kOnlineHostY = 80, kOnlinePortX = 349, kOnlinePortY = 112;
constexpr int kOnlineOkX = 447, kOnlineOkY = 18, kOnlineDigitsX = 120, kOnlineDigitsY = 198;
constexpr int kOnlineBackX = 420, kOnlineBackY = 191;
struct OnlineKeyAt {
  int x, y;
};
// "Proxy" (the keyboard starts with a capital) and "8080" on the digits.
constexpr OnlineKeyAt kOnlineProxy[] = {{456, 90}, {168, 90}, {408, 90}, {72, 162}, {24, 162}};
constexpr OnlineKeyAt kOnlinePort[] = {{360, 90}, {456, 90}, {360, 90}, {456, 90}};

TEST_F(OnlineSettingsEndToEndTest, ConnectionServerRoutesAndWebMapService) {
  ASSERT_TRUE(ok_) << "the device image could not be made";
  std::ostringstream lines;
  lines << "wait 1\nwait 2000\nidle\nkey hk4\nidle\n" << Tap(kOnlineMoreX, kOnlineMoreY) << Tap(kOnlineConnectionX, kOnlineConnectionY)
        << Shot("connection.png")
        // Office ISP and Work GPRS, the second entries of the lists.
        << Tap(kOnlineListX, kOnlineDialY) << Shot("dial-open.png") << Tap(kOnlineListX, kOnlineSecondDialRowY) << Tap(kOnlineListX, kOnlineGprsY)
        << Shot("gprs-open.png") << Tap(kOnlineListX, kOnlineSecondGprsRowY) << Shot("connection-chosen.png")
        // Server routes: no ferries, POIs on the route; back to the settings.
        << Tap(kOnlineRoutesX, kOnlineRoutesY) << Shot("routes.png") << Tap(kOnlineFerriesX, kOnlineFerriesY) << Tap(kOnlinePoisX, kOnlinePoisY)
        << Shot("routes-changed.png") << Tap(kOnlineBackX, kOnlineBackY)
        // The web map service: the host, then the port typed on the keyboard.
        << Tap(kOnlineMoreX, kOnlineMoreY) << Tap(kOnlineConnectionX, kOnlineConnectionY) << Tap(kOnlineWebX, kOnlineWebY) << Shot("web.png")
        << Tap(kOnlineHostX, kOnlineHostY);
  for (const OnlineKeyAt& key : kOnlineProxy) lines << Tap(key.x, key.y);
  lines << Shot("host-typed.png") << Tap(kOnlineOkX, kOnlineOkY) << Tap(kOnlinePortX, kOnlinePortY) << Tap(kOnlineDigitsX, kOnlineDigitsY);
  for (const OnlineKeyAt& key : kOnlinePort) lines << Tap(key.x, key.y);
  lines << Tap(kOnlineOkX, kOnlineOkY) << Shot("web-stored.png") << Tap(kOnlineBackX, kOnlineBackY) << "quit\n";
  const fs::path script = image_ / "online.script";
  std::ofstream(script) << lines.str();
  const int code = RunProgram({(image_ / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                               image_.string(), "--screen", "480x272", "--script", script.string()},
                              {DeviceNamespace("vonline", "run")}, 180, image_ / "errors.txt");
  const std::string errors = FileText(image_ / "errors.txt");
  EXPECT_EQ(code, 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;

  // The entries chosen on the connection screen, where the connection settings keep them: the
  // dial-up entry in the device's registry, the GPRS entry in the program's settings.
  const std::string settings = ImageSettingsFileText(image_);
  EXPECT_TRUE(OnlineRegistryText(image_, u"Software\\KORVEX_ZAM\\Comm", u"ConnectionName") == u"Office ISP");
  EXPECT_NE(settings.find("\"GPRSConnection\"=\"Work GPRS\""), std::string::npos) << settings;
  // The server routes' seven values, in the registry and in the settings file; ferries are kept
  // for the run only.
  const std::string routes = "[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\RouteOptions]\r\n"
                             "\"UseCorridor\"=dword:00000001\r\n\"UseCorridorAbroad\"=dword:00000000\r\n"
                             "\"RequestStartRegionMap\"=dword:00000000\r\n\"RequestDestinationRegionMap\"=dword:00000000\r\n"
                             "\"RequestOverviewMap\"=dword:00000000\r\n\"AutoSwitchToRasterMap\"=dword:00000001\r\n"
                             "\"RequestPOIs\"=dword:00000001\r\n";
  EXPECT_NE(settings.find(routes), std::string::npos) << settings;
  // The proxy as typed.
  EXPECT_NE(settings.find("\"OrbinaProxy\"=\"Proxy\""), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"OrbinaPort\"=\"8080\""), std::string::npos) << settings;

  const fs::path kept = BesideTestProgram("online-settings-screens");
  fs::create_directories(kept);
  for (const auto& shot : fs::directory_iterator(shots_)) {
    fs::copy_file(shot.path(), kept / shot.path().filename(), fs::copy_options::overwrite_existing);
  }
  // The reviewed pictures: both lists with their entries, the chosen ones, the changed server
  // routes, and the web map service with the device code and the stored proxy.
  const struct {
    const char* shot;
    const char* golden;
  } goldens[] = {{"dial-open.png", "online-dial-up-list-480x272.png"},
                 {"gprs-open.png", "online-gprs-list-480x272.png"},
                 {"connection-chosen.png", "online-connection-480x272.png"},
                 {"routes-changed.png", "online-server-routes-480x272.png"},
                 {"web-stored.png", "online-web-map-service-480x272.png"}};
  for (const auto& golden : goldens) {
    EXPECT_EQ(CheckShotAgainstGolden(shots_ / golden.shot, golden.golden, {}), "");
  }
}

}  // namespace
