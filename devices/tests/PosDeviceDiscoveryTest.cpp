// The discoveries of the position equipment: the skin's port texts, the device's active COM ports,
// the recorded tracks on the storage cards and in the program folder, and the Bluetooth devices in
// reach, whose inquiry reports on its own thread while the listener hears on the user-interface
// thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/position/BluetoothDeviceDiscovery.h"
#include "devices/position/ComPortDiscovery.h"
#include "devices/position/PortListDiscovery.h"
#include "devices/position/TrackFileDiscovery.h"
#include "foundation/File.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/PortList.h"
#include "foundation/String.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/SerialTestPort.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "platform/Winsock.h"
#include "support/EquipmentOwner.h"

namespace {

using namespace std::chrono_literals;

// A descriptor as the tests compare it.
struct Item {
  std::int32_t id;
  std::string name;
  std::string settings;
  bool operator==(const Item&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "{" << item.id << ", \"" << item.name << "\", \"" << item.settings << "\"}";
}

// A null narrow buffer becomes an empty string, because building a std::string from a null pointer
// is undefined behaviour.
std::string PosDeviceDiscoveryNarrow(const String& text) {
  const String narrow(kEncodingNarrow, text);
  return narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "";
}

// Reads the list and the done flag in one GetList call, and turns the descriptors into plain
// strings, so that a failed comparison prints readable values. GetList writes the flag, so its
// value before the call does not matter.
std::vector<Item> Items(PosDeviceDiscovery& discovery, bool& done) {
  std::vector<Item> items;
  for (const PosEquipmentDescriptor& d : discovery.GetList(done)) {
    items.push_back({d.id, PosDeviceDiscoveryNarrow(d.name), PosDeviceDiscoveryNarrow(d.settings)});
  }
  return items;
}

// Counts the notices and the threads they came on.
class CountingListener : public PosDiscoveryListener {
 public:
  void OnListChanged() override {
    ++notices;
    // Counts apart the notices that came on another thread than the one that built the listener.
    // This is how a call made straight from the inquiry's thread would show.
    if (ce::GetCurrentThreadId() != thread) ++foreignNotices;
  }
  int notices = 0;
  int foreignNotices = 0;
  ce::DWORD thread = ce::GetCurrentThreadId();
};

class PosDeviceDiscoveryTest : public testing::Test {
 protected:
  // Reset before and after, so that a configuration set by one test, such as the one without
  // Bluetooth, does not reach the next.
  PosDeviceDiscoveryTest() { ce::ResetDeviceConfig(); }
  ~PosDeviceDiscoveryTest() override { ce::ResetDeviceConfig(); }

  // The discoveries are locals of the test bodies, so they are gone before the owner and the
  // listener they were given.
  ce::TestDeviceRoot root_;
  TestEquipmentOwner owner_;
  CountingListener listener_;
};

TEST_F(PosDeviceDiscoveryTest, ThePortTextsThatAreNotEmptyAreTheChoices) {
  // 7449 and 7500 lie just outside the accepted range of 7450 to 7499 and must not be listed
  // although they have a text. The settings string is the id less 7449: 7461 gives "12" and 7499
  // gives "50".
  for (int id : {7450, 7452, 7461, 7499, 7500, 7449}) owner_.texts[id] = "text";
  owner_.texts[7451] = "";
  PortListDiscovery discovery(owner_);
  discovery.SetListener(&listener_);
  EXPECT_EQ(discovery.Discover(), 1);
  bool done = false;
  EXPECT_EQ(Items(discovery, done),
            (std::vector<Item>{{7450, "", "1"}, {7452, "", "3"}, {7461, "", "12"}, {7499, "", "50"}}));
  EXPECT_TRUE(done);
  EXPECT_EQ(listener_.notices, 2) << "cleared, then done";
  // A second run starts from an empty list.
  EXPECT_EQ(discovery.Discover(), 1);
  // Still four: a run that appended to the first list would give eight.
  EXPECT_EQ(Items(discovery, done).size(), 4u);
}

TEST_F(PosDeviceDiscoveryTest, TheActiveComPortsAreTheChoicesOfTheDriverEntry) {
  ComPortDiscovery discovery(owner_);
  discovery.SetListener(&listener_);
  EXPECT_EQ(discovery.Discover(), 0) << "without a port list";
  EXPECT_EQ(listener_.notices, 0);

  PortList ports;
  owner_.ports = &ports;
  // Each test port counts as active while its object lives. The id is 7449 plus the port number,
  // so COM2 gives 7451 and COM11 gives 7460, with the bare number as the settings string.
  ce::SerialTestPort com2(u"COM2:");
  ce::SerialTestPort com11(u"COM11:");
  ASSERT_TRUE(com2.IsReady());
  ASSERT_TRUE(com11.IsReady());
  EXPECT_EQ(discovery.Discover(), 1);
  bool done = false;
  EXPECT_EQ(Items(discovery, done), (std::vector<Item>{{7451, "", "2"}, {7460, "", "11"}}));
  EXPECT_TRUE(done);
  {
    // COM4 exists only inside this block, so the run after it must find two ports again.
    ce::SerialTestPort com4(u"COM4:");
    EXPECT_EQ(discovery.Discover(), 1);
    EXPECT_EQ(Items(discovery, done).size(), 3u) << "the list is rebuilt at each run";
  }
  EXPECT_EQ(discovery.Discover(), 1);
  EXPECT_EQ(Items(discovery, done).size(), 2u);
}

TEST_F(PosDeviceDiscoveryTest, TracksComeFromEachStorageCardsTracksFolderThenTheProgramFolder) {
  // The module path decides the program folder, here \Storage\Velomar, whose tracks folder is
  // searched after the cards.
  ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  ASSERT_TRUE(ce::AddStorageCard(u"SD"));
  // CreateDirectory makes only the last folder of a path, so the parents come first.
  ce::CreateDirectory(u"\\Storage", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar", nullptr);
  // old.trk is a folder in spite of its extension and must not be listed as a track.
  for (const char16_t* folder : {u"\\SD\\tracks", u"\\Storage\\Velomar\\tracks", u"\\SD\\tracks\\old.trk",
                                 u"\\SD\\other", u"\\Storage\\Velomar\\tracks\\sub"}) {
    ce::CreateDirectory(folder, nullptr);
  }
  // Only two of these qualify. notes.txt has the wrong extension, x.trk lies outside a tracks
  // folder and deep.trk lies one level too deep, while home.TRK shows that the extension matches
  // in either case.
  for (const char16_t* path : {u"\\SD\\tracks\\drive.trk", u"\\SD\\tracks\\notes.txt", u"\\SD\\other\\x.trk",
                               u"\\Storage\\Velomar\\tracks\\home.TRK", u"\\Storage\\Velomar\\tracks\\sub\\deep.trk"}) {
    File file(String(path), ce::GENERIC_WRITE, 0, ce::CREATE_ALWAYS, ce::FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(file.Open(), kStreamOk);
  }
  TrackFileDiscovery discovery;
  discovery.SetListener(&listener_);
  EXPECT_EQ(discovery.Discover(), 1);
  bool done = false;
  // A track carries its full path as the name, id -1 and no settings. The card's track precedes
  // the one from the program folder.
  EXPECT_EQ(Items(discovery, done), (std::vector<Item>{{-1, "\\SD\\tracks\\drive.trk", ""},
                                                       {-1, "\\Storage\\Velomar\\tracks\\home.TRK", ""}}));
  EXPECT_TRUE(done);
}

class BluetoothDeviceDiscoveryTest : public PosDeviceDiscoveryTest {
 protected:
  // The inquiry uses Winsock lookups, so Winsock is started first. The hidden window is made on
  // the test's thread, the same one that later runs the message loop. The device without a name is
  // there to be left out of the list.
  BluetoothDeviceDiscoveryTest() {
    ce::WSADATA data{};
    started_ = ce::WSAStartup(ce::MAKEWORD(1, 1), &data) == 0;
    MainThreadInvoker::Instance()->CreateHiddenWindow();
    ce::SetBluetoothInquiryDevices({{u"Nav GPS", 0x3B22107D1A00ull, true},
                                    {u"", 0x665544332211ull, true},
                                    {u"Headset", 0x0000000000ABull, true}});
  }
  ~BluetoothDeviceDiscoveryTest() override {
    ce::ResetBluetoothInquiryDevices();
    MainThreadInvoker::Instance()->Destroy();
    // WSACleanup must balance a successful WSAStartup only.
    if (started_) ce::WSACleanup();
  }

  // Runs the user-interface thread's loop until the discovery is done (false after a minute, a
  // guard against a hang).
  static bool RunUntilDone(PosDeviceDiscovery& discovery) {
    for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
      ce::RunUntilIdle();
      bool done = false;
      discovery.GetList(done);
      if (done) {
        // One more pass delivers the calls still queued when the end was seen, so that the caller
        // can count the notices.
        ce::RunUntilIdle();
        return true;
      }
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  bool started_ = false;
};

TEST_F(BluetoothDeviceDiscoveryTest, NamedDevicesAreListedWithTheirAddressAndTheListenerHearsOnItsOwnThread) {
  BluetoothDeviceDiscovery discovery;
  discovery.SetListener(&listener_);
  ASSERT_EQ(discovery.Discover(), 1);
  ASSERT_TRUE(RunUntilDone(discovery));
  bool done = false;
  // The address is written lowest byte first, two hex digits and a space for each byte:
  // 0x3B22107D1A00 becomes "00 1A 7D 10 22 3B ", and 0xAB is filled up with five zero bytes.
  EXPECT_EQ(Items(discovery, done), (std::vector<Item>{{-1, "Nav GPS", "00 1A 7D 10 22 3B "},
                                                       {-1, "Headset", "AB 00 00 00 00 00 "}}));
  EXPECT_TRUE(done);
  // Cleared, each named device, the end.
  EXPECT_EQ(listener_.notices, 4);
  EXPECT_EQ(listener_.foreignNotices, 0) << "the listener is called on the user-interface thread only";
  EXPECT_FALSE(discovery.IsInquiryRunning()) << "the finished inquiry is released";
  EXPECT_EQ(ce::OpenBluetoothLookups(), 0);

  // A new search lists the devices afresh.
  ASSERT_EQ(discovery.Discover(), 1);
  ASSERT_TRUE(RunUntilDone(discovery));
  EXPECT_EQ(Items(discovery, done).size(), 2u);
}

TEST_F(BluetoothDeviceDiscoveryTest, StopEndsTheSearchAndNothingIsHeardAfterIt) {
  BluetoothDeviceDiscovery discovery;
  discovery.SetListener(&listener_);
  ASSERT_EQ(discovery.Discover(), 1);
  // The loop does not run during this sleep, so reports posted to this thread stay queued until
  // after the stop.
  std::this_thread::sleep_for(20ms);  // the first device is reported meanwhile
  discovery.Stop();
  EXPECT_FALSE(discovery.IsInquiryRunning());
  EXPECT_EQ(ce::OpenBluetoothLookups(), 0);
  const int heard = listener_.notices;
  ce::RunUntilIdle();
  EXPECT_EQ(listener_.notices, heard) << "calls queued before the stop are dropped";
  bool done = false;
  discovery.GetList(done);
  // A stopped search does not count as a finished one.
  EXPECT_FALSE(done);
}

TEST_F(BluetoothDeviceDiscoveryTest, WithoutBluetoothTheSearchDoesNotBegin) {
  // Set in the body, after the fixture's constructor has reset the configuration; the destructor
  // resets it again.
  ce::DeviceConfig config;
  config.bluetooth = "none";
  ce::SetDeviceConfig(config);
  BluetoothDeviceDiscovery discovery;
  EXPECT_EQ(discovery.Discover(), 0);
  EXPECT_FALSE(discovery.IsInquiryRunning());
}

}  // namespace
