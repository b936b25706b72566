// The Bluetooth GPS stream over the loopback back end of the Bluetooth sockets: the stored device
// address, the connection to a test peer, time-outs, the peer's close, a cancel from another
// thread, and the NMEA device reading a drive over it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/position/BluetoothGpsStream.h"
#include "devices/position/NmeaGpsDevice.h"
#include "foundation/String.h"
#include "platform/BluetoothTestPeer.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/TestDeviceRoot.h"
#include "support/NmeaFeeder.h"
#include "support/PositionLog.h"
#include "tools/SharedDataFile.h"

namespace {

using namespace std::chrono_literals;

// The address "00 1A 7D 10 22 3B " stands for: its first number is the lowest byte.
constexpr std::uint64_t kPeerAddress = 0x3B22107D1A00ull;
constexpr const char* kStoredAddress = "00 1A 7D 10 22 3B ";

class BluetoothGpsStreamTest : public testing::Test {
 protected:
  BluetoothGpsStreamTest() { ce::ResetDeviceConfig(); }

  // Stores the settings string of the Bluetooth equipment (null: removes it).
  static void StoreAddress(const char* text) {
    ce::HKEY key = nullptr;
    ASSERT_EQ(ce::RegCreateKeyEx(ce::HKEY_CURRENT_USER, BluetoothGpsStream::kSettingsKey, 0, nullptr, 0,
                                 ce::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ce::ERROR_SUCCESS);
    if (text == nullptr) {
      ce::RegDeleteValue(key, BluetoothGpsStream::kAddressValue);
    } else {
      const std::u16string value(text, text + std::char_traits<char>::length(text));
      ce::RegSetValueEx(key, BluetoothGpsStream::kAddressValue, 0, ce::REG_SZ,
                        reinterpret_cast<const ce::BYTE*>(value.c_str()),
                        static_cast<ce::DWORD>((value.size() + 1) * sizeof(char16_t)));
    }
    ce::RegCloseKey(key);
  }

  ce::TestDeviceRoot root_;
  ce::BluetoothTestPeer peer_{kPeerAddress};
  BluetoothGpsStream stream_;
};

TEST_F(BluetoothGpsStreamTest, TheStoredAddressDecidesWhetherAndWhereItConnects) {
  ASSERT_TRUE(peer_.IsReady());
  struct Case {
    const char* stored;  // null: no value
    int result;
  };
  for (const Case& c : {Case{nullptr, kStreamError}, Case{"00 1A 7D 10 22 ", BluetoothGpsStream::kBadAddress},
                        Case{"0 1A 7D 10 22 3B 4 ", BluetoothGpsStream::kBadAddress},
                        // Seven full parts do not fit into the 40 bytes read: the value cannot be read.
                        Case{"00 1A 7D 10 22 3B 44 ", kStreamError},
                        Case{"00 1A 7D 10 22 3G ", BluetoothGpsStream::kBadAddress},
                        Case{"", BluetoothGpsStream::kBadAddress},
                        Case{"3B 22 10 7D 1A 00 ", kStreamError},  // highest byte first: nobody there
                        Case{kStoredAddress, kStreamOk}, Case{"0 1a 7d 10 22 3b", kStreamOk}}) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "(none)");
    StoreAddress(c.stored);
    EXPECT_EQ(stream_.Open(), c.result);
    EXPECT_EQ(stream_.IsOpen(), c.result == kStreamOk);
    stream_.Close();
    EXPECT_FALSE(stream_.IsOpen());
  }
  EXPECT_TRUE(peer_.WaitConnections(2, 60000));
  EXPECT_EQ(peer_.Connections(), 2);
}

TEST_F(BluetoothGpsStreamTest, OpeningAnOpenStreamFailsAndKeepsTheConnection) {
  StoreAddress(kStoredAddress);
  ASSERT_EQ(stream_.Open(), kStreamOk);
  ASSERT_TRUE(peer_.WaitConnections(1, 60000));
  EXPECT_EQ(stream_.Open(), kStreamError);
  EXPECT_TRUE(stream_.IsOpen());
  EXPECT_EQ(peer_.Connections(), 1);
  // Both ways still work.
  std::uint32_t count = 0;
  EXPECT_EQ(stream_.Write("hello", 5, count), kStreamOk);
  EXPECT_EQ(count, 5u);
  EXPECT_TRUE(peer_.WaitWritten("hello", 1, 60000));
  ASSERT_TRUE(peer_.Send("$GPRMC"));
  stream_.SetTimeout(5000);
  char buffer[16] = {};
  EXPECT_EQ(stream_.Read(buffer, sizeof buffer, count), kStreamOk);
  EXPECT_EQ(std::string(buffer, count), "$GPRMC");
}

TEST_F(BluetoothGpsStreamTest, AQuietLinkReadsNothingAfterTwiceTheTimeOutAndAClosedOneFails) {
  StoreAddress(kStoredAddress);
  stream_.SetTimeout(150);
  ASSERT_EQ(stream_.Open(), kStreamOk);
  EXPECT_EQ(stream_.GetTimeout(), 150u);
  char buffer[16];
  std::uint32_t count = 99;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(stream_.Read(buffer, sizeof buffer, count), kStreamOk);
  EXPECT_EQ(count, 0u);
  // The socket's own wait runs on the kernel's timer, which can end a hair before the
  // steady clock says; what matters is that two waits passed, not one.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 280ms);

  // The receiver goes away: the read fails instead of succeeding with nothing for ever.
  ASSERT_TRUE(peer_.WaitConnections(1, 60000));
  peer_.CloseConnection();
  EXPECT_EQ(stream_.Read(buffer, sizeof buffer, count), kStreamError);
  EXPECT_EQ(count, 0u);
  stream_.Close();
  // Without a connection every read and write fails.
  EXPECT_EQ(stream_.Read(buffer, sizeof buffer, count), kStreamError);
  EXPECT_EQ(stream_.Write("x", 1, count), kStreamError);
}

TEST_F(BluetoothGpsStreamTest, CancelFromAnotherThreadEndsABlockedConnectAndABlockedReceive) {
  StoreAddress(kStoredAddress);
  struct Case {
    const char* name;
    bool answering;
  };
  for (const Case& c : {Case{"connect to a peer that does not answer", false}, Case{"receive on a quiet link", true}}) {
    SCOPED_TRACE(c.name);
    peer_.SetAnswering(c.answering);
    stream_.SetTimeout(3600000);  // an hour: only the Cancel can end the wait
    const int connections = peer_.Connections();
    std::future<int> blocked = std::async(std::launch::async, [&] {
      int result = stream_.Open();
      if (result != kStreamOk) return result;
      char buffer[16];
      std::uint32_t count = 0;
      return stream_.Read(buffer, sizeof buffer, count);
    });
    ASSERT_TRUE(peer_.WaitConnections(connections + 1, 60000));
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(blocked.wait_for(0s), std::future_status::timeout) << "blocked as it should be";
    const auto before = std::chrono::steady_clock::now();
    stream_.Cancel();
    ASSERT_EQ(blocked.wait_for(60s), std::future_status::ready) << "the Cancel did not end the wait";
    // The receive would wait an hour; the connect ends by itself only at the device layer's fixed
    // 20 s limit, so half of that is the margin a busy machine gets.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    EXPECT_EQ(blocked.get(), kStreamError);
    stream_.Close();
  }
}

std::vector<std::string> BradfordDrive() {
  return NmeaFeeder::ReadLog(FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/bradford-2008-car.nmea"));
}

TEST_F(BluetoothGpsStreamTest, WhenThePeerClosesTheNmeaDeviceReconnectsAndSendsItsStartCommandsAgain) {
  StoreAddress(kStoredAddress);
  std::vector<std::string> lines = BradfordDrive();
  ASSERT_GT(lines.size(), 400u);
  NmeaGpsDevice device;
  PositionLog log;
  device.AttachStream(&stream_);
  peer_.Play(std::vector<std::string>(lines.begin(), lines.begin() + 100), true);
  device.Start(&log);
  ASSERT_TRUE(log.WaitFor(5, 60000));
  ASSERT_TRUE(peer_.WaitPlayed(60000));
  peer_.CloseConnection();
  ASSERT_TRUE(peer_.WaitConnections(2, 60000)) << "the device connects again";
  EXPECT_TRUE(peer_.WaitWritten(NmeaGpsDevice::kStartCommands, 2, 60000));
  // The drive goes on over the new connection.
  const std::size_t atReconnect = log.Records().size();
  peer_.Play(std::vector<std::string>(lines.begin() + 100, lines.begin() + 400), true);
  EXPECT_TRUE(log.WaitFor(atReconnect + 50, 60000));
  device.Stop();
  EXPECT_FALSE(stream_.IsOpen());
}

TEST_F(BluetoothGpsStreamTest, TheBradfordDriveGivesTheSameRecordsAsOverTheSerialLine) {
  const std::vector<std::string> lines = BradfordDrive();
  const std::vector<PositionRecord> serial = PlayThroughNmeaDevice(lines);
  ASSERT_EQ(serial.size(), 1241u);

  StoreAddress(kStoredAddress);
  NmeaGpsDevice device;
  PositionLog log;
  device.AttachStream(&stream_);
  peer_.Play(lines, true);
  device.Start(&log);
  ASSERT_TRUE(log.WaitFor(serial.size(), 120000));
  device.Stop();
  const std::vector<PositionRecord> bluetooth = log.Records();
  ASSERT_EQ(bluetooth.size(), serial.size());
  EXPECT_EQ(peer_.Connections(), 1);
  for (std::size_t i = 0; i < serial.size(); ++i) {
    SCOPED_TRACE(i);
    PositionRecord a = serial[i];
    PositionRecord b = bluetooth[i];
    a.tick = b.tick = 0;
    std::ostringstream left, right;
    left << a;
    right << b;
    ASSERT_EQ(left.str(), right.str());
  }
}

}  // namespace
