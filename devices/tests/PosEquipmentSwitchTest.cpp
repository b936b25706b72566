// Switching the position source at run time with the real devices: the NMEA receiver on a COM
// port (a pseudo-terminal fed with the Bradford drive), the track player, the GPS port driver and
// the NMEA receiver over Bluetooth (a loopback peer found by the discovery). Every source sends
// fixes from a place of its own, since records carry no device name: after each switch only the
// new source's places may reach the position manager's listeners.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "devices/position/BluetoothGpsStream.h"
#include "devices/position/GpsPortDevice.h"
#include "devices/position/GpsSimulationPlayer.h"
#include "devices/position/NmeaGpsDevice.h"
#include "devices/position/PosDeviceDiscovery.h"
#include "devices/position/PosEquipment.h"
#include "devices/position/PosEquipmentManager.h"
#include "devices/position/PosProvider.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SerialPort.h"
#include "foundation/SettingsStore.h"
#include "foundation/String.h"
#include "platform/BluetoothTestPeer.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/GpsDriver.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Winsock.h"
#include "support/EquipmentOwner.h"
#include "support/NmeaFeeder.h"
#include "support/NmeaText.h"
#include "support/PositionLog.h"
#include "tools/SharedDataFile.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kPosEquipmentSwitchPeerAddress = 0x3B22107D1A00ull;

// Where each source's fixes lie.
struct Place {
  const char* source;
  double south, north, west, east;
  bool Holds(const PositionRecord& r) const {
    return r.latitude >= south && r.latitude <= north && r.longitude >= west && r.longitude <= east;
  }
};
constexpr Place kBradford{"the COM port", 53.5, 54.0, -2.0, -1.5};
constexpr Place kTrack{"the track", 49.4, 49.6, 8.4, 8.6};
constexpr Place kDriver{"the GPS driver", 9.9, 10.1, 19.9, 20.1};
constexpr Place kBluetooth{"the Bluetooth receiver", 59.9, 60.1, 24.9, 25.1};

// Waits for `count` valid fixes; then every valid fix so far must lie at the place.
void ExpectOnlyFrom(PositionLog& log, const Place& place, std::size_t count = 10) {
  SCOPED_TRACE(place.source);
  std::vector<PositionRecord> valid;
  for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
    valid.clear();
    for (const PositionRecord& r : log.Records()) {
      if (r.fixStatus == PositionRecord::kValidFix) valid.push_back(r);
    }
    if (valid.size() >= count) break;
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(valid.size(), count) << "too few fixes arrived";
  for (const PositionRecord& r : valid) {
    EXPECT_TRUE(place.Holds(r)) << "a fix of another source: " << r.latitude << ", " << r.longitude;
  }
}

// RMC sentences at 60 N, 25 E, one second apart.
std::vector<std::string> BluetoothLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 600; ++i) {
    char body[96];
    std::snprintf(body, sizeof body, "GPRMC,12%02d%02d.00,A,6000.%04d,N,02500.0000,E,10.0,90.0,010120,,,A", i / 60,
                  i % 60, i);
    lines.push_back(Sentence(body));
  }
  return lines;
}

class PosEquipmentSwitchTest : public testing::Test {
 protected:
  PosEquipmentSwitchTest() {
    ce::DeviceConfig config;
    config.gpsDriver = true;
    ce::SetDeviceConfig(config);
    ce::GpsDriverScript script;
    for (int i = 0; i < 2000; ++i) {
      ce::GpsDriverFix fix;
      fix.second = static_cast<std::int16_t>(i % 60);
      fix.latitude = 10.0;
      fix.latitudeFlag = 1;
      fix.longitude = 20.0;
      fix.longitudeFlag = 1;
      fix.state = 2;
      script.fixes.push_back(fix);
    }
    ce::SetGpsDriverScript(script);
    ce::WSADATA data{};
    winsock_ = ce::WSAStartup(ce::MAKEWORD(1, 1), &data) == 0;
    ce::SetBluetoothInquiryDevices({{u"Receiver", kPosEquipmentSwitchPeerAddress, true}});
    MainThreadInvoker::Instance()->CreateHiddenWindow();
    ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  }
  ~PosEquipmentSwitchTest() override {
    manager_.Destroy();
    owner_.positions.RemoveListener(&log_);
    owner_.positions.StopDevice();
    owner_.positions.SetDevice(nullptr, nullptr);
    MainThreadInvoker::Instance()->Destroy();
    ce::ResetBluetoothInquiryDevices();
    if (winsock_) ce::WSACleanup();
    ce::ResetGpsDriver();
    ce::ResetDeviceConfig();
  }

  PosEquipment* Entry(int id) {
    return static_cast<PosEquipment*>(static_cast<EquipmentEntry*>(owner_.equipment.Find(id)));
  }
  // The screens' way of switching: select, configure, and start the position manager again.
  void Switch(int id, const PosEquipmentDescriptor& descriptor) {
    PosProvider* provider = Entry(id)->GetProvider();
    provider->Select();
    log_.Clear();
    provider->Configure(descriptor, false, nullptr);
    owner_.StartPositions();
  }

  ce::TestDeviceRoot root_;
  bool winsock_ = false;
  GpsPortDevice driver_;
  GpsSimulationPlayer player_;
  NmeaGpsDevice nmea_;
  SerialPort port_{1, String("GPS")};
  BluetoothGpsStream bluetooth_;
  PositionLog log_;
  TestEquipmentOwner owner_;
  PosEquipmentManager manager_;
};

TEST_F(PosEquipmentSwitchTest, EachSwitchHandsOnlyTheNewSourcesFixesToTheListeners) {
  const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/bradford-2008-car.nmea");
  if (drive.empty()) GTEST_SKIP() << "the NMEA drives are missing";
  NmeaFeeder feeder(u"COM4:");
  ASSERT_TRUE(feeder.IsReady());
  ce::BluetoothTestPeer peer(kPosEquipmentSwitchPeerAddress);
  ASSERT_TRUE(peer.IsReady());
  peer.Play(BluetoothLines(), true);

  // The track, in the storage card's tracks folder.
  ASSERT_TRUE(ce::AddStorageCard(u"SD"));
  ce::CreateDirectory(u"\\SD\\tracks", nullptr);
  {
    std::ofstream track(ce::MapDevicePath(u"\\SD\\tracks\\fixture.trk"), std::ios::binary);
    for (int i = 0; i < 2000; ++i) track << 1000 + i * 1000 << ", 1346" << (i % 60 < 10 ? "0" : "") << i % 60 << ", 8.5, 49.5, 90, 50\n";
  }
  player_.SetInterval(5);

  owner_.devices.Add(1, static_cast<PositionDevice*>(&driver_));
  owner_.devices.Add(2, static_cast<PositionDevice*>(&player_));
  owner_.devices.Add(4, static_cast<PositionDevice*>(&nmea_));
  owner_.streams.Add(0, static_cast<DeviceStream*>(&port_));
  owner_.streams.Add(5, static_cast<DeviceStream*>(&port_));
  owner_.streams.Add(3, static_cast<DeviceStream*>(&bluetooth_));
  SettingsStore store(String(u"Velomar"), String(u"\\Storage\\Velomar\\"), nullptr);
  SettingsStoreAccess settings(&store);
  owner_.settings = &settings;
  owner_.NameEveryEntry();
  owner_.positions.AddListener(&log_);
  // Entry 5 was configured for COM4 at 38400 baud and chosen.
  ASSERT_TRUE(settings.WriteDword(u"PosEquipmentConfig", u"00000005-Id", 7461));
  ASSERT_TRUE(settings.WriteDword(u"PosEquipmentConfig", u"PosEquipment", 5));

  feeder.Play(NmeaFeeder::ReadLog(drive), NmeaFeeder::Options{true, 2, 1, 0});
  ASSERT_TRUE(manager_.Create(owner_));
  String name;
  port_.GetName(name);
  EXPECT_STREQ(String(kEncodingNarrow, name).GetNarrow(), "COM4:");
  ExpectOnlyFrom(log_, kBradford);

  Switch(1, PosEquipmentDescriptor(-1, String("\\SD\\tracks\\fixture.trk"), String()));
  ExpectOnlyFrom(log_, kTrack);

  Switch(3, PosEquipmentDescriptor(7450, String(), String("1")));
  ExpectOnlyFrom(log_, kDriver);
  EXPECT_EQ(ce::GetGpsDriverModes().back(), (std::pair<std::int32_t, std::int32_t>(1, 1)));

  // Back to the COM port as stored: it reads COM4 again, not the driver's port.
  const int startCommands = feeder.StartCommandCount();
  ASSERT_TRUE(Entry(5)->Activate());
  log_.Clear();  // the driver device was stopped inside
  ExpectOnlyFrom(log_, kBradford);
  EXPECT_GT(feeder.StartCommandCount(), startCommands);

  // The Bluetooth receiver that its discovery found.
  PosDeviceDiscovery* discovery = Entry(0)->GetDiscovery();
  ASSERT_EQ(discovery->Discover(), 1);
  bool done = false;
  std::vector<PosEquipmentDescriptor> found;
  for (auto until = std::chrono::steady_clock::now() + 60s; !done && std::chrono::steady_clock::now() < until;) {
    ce::RunUntilIdle();
    found = discovery->GetList(done);
    std::this_thread::sleep_for(2ms);
  }
  ce::RunUntilIdle();
  ASSERT_TRUE(done);
  ASSERT_EQ(found.size(), 1u);
  Switch(0, found[0]);
  std::u16string stored;
  settings.ReadString(u"PosEquipmentConfig", u"00000000-SettingsString", stored, u"");
  EXPECT_EQ(stored, u"00 1A 7D 10 22 3B ");
  ExpectOnlyFrom(log_, kBluetooth);
  EXPECT_GE(peer.Connections(), 1);
  feeder.Stop();
}

}  // namespace
