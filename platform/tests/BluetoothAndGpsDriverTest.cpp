// The device's GPS port driver and its Bluetooth sockets and lookup service as the configuration
// describes them: presence, the driver's log decoding and event wait, and the Winsock errors.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "platform/BluetoothTestPeer.h"
#include "platform/Device.h"
#include "platform/GpsDriver.h"
#include "platform/Serial.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Winsock.h"

namespace {

using namespace std::chrono_literals;

// Parses a good configuration first, then feeds bad lines to copies of it. In an address the first
// byte pair is the most significant, the name before the sign may be empty, and the word none
// lists a device that has no address.
TEST(BluetoothAndGpsDriverConfigTest, ConfigurationLinesDescribeTheDriverAndTheBluetoothDevices) {
  ce::DeviceConfig config;
  ce::ParseDeviceConfig(
      "gps driver = 1\n"
      "gps driver log = drive.nmea\n"
      "bluetooth = bluez\n"
      "bluetooth devices = Nav GPS@00:1A:7D:10:22:3B, @11:22:33:44:55:66, Silent@none\n",
      config);
  EXPECT_TRUE(config.gpsDriver);
  EXPECT_EQ(config.gpsDriverLog, "drive.nmea");
  EXPECT_EQ(config.bluetooth, "bluez");
  ASSERT_EQ(config.bluetoothDevices.size(), 3u);
  EXPECT_EQ(config.bluetoothDevices[0].name, u"Nav GPS");
  EXPECT_EQ(config.bluetoothDevices[0].address, 0x001A7D10223Bull);
  EXPECT_EQ(config.bluetoothDevices[1].name, u"");
  EXPECT_EQ(config.bluetoothDevices[1].address, 0x112233445566ull);
  EXPECT_FALSE(config.bluetoothDevices[2].hasAddress);

  // Malformed values keep what was there.
  for (const char* line : {"gps driver log = ../outside.nmea", "bluetooth = radio",
                           "bluetooth devices = Nav@00:1A:7D:10:22", "bluetooth devices = Nav@00:1A:7D:10:22:3G",
                           "bluetooth devices = no address sign"}) {
    SCOPED_TRACE(line);
    // A new copy for each line, so a value changed by one can't show up under the next. The lines
    // hold a path that leaves the folder, an unknown word, five byte pairs, a digit that isn't
    // hexadecimal and a missing @.
    ce::DeviceConfig kept = config;
    ce::ParseDeviceConfig(line, kept);
    EXPECT_EQ(kept.gpsDriverLog, "drive.nmea");
    EXPECT_EQ(kept.bluetooth, "bluez");
    EXPECT_EQ(kept.bluetoothDevices.size(), 3u);
  }
}

class GpsDriverPortTest : public testing::Test {
 protected:
  // Runs before root_ is destroyed, so driver and configuration are reset while the private device
  // root still exists.
  ~GpsDriverPortTest() override {
    ce::ResetGpsDriver();
    ce::ResetDeviceConfig();
  }
  ce::TestDeviceRoot root_;
};

TEST_F(GpsDriverPortTest, ThePortIsThereWhenTheConfigurationSaysSoAndServesTheConfiguredLog) {
  EXPECT_EQ(ce::CreateCommFile(u"GPS1:", 0, 0, 0), ce::INVALID_HANDLE_VALUE) << "no driver by default";
  {
    // The block closes both streams, so their contents are flushed before the port is opened.
    std::ofstream log(root_.HostFolder() + "/drive.nmea");
    // Two moments one second apart: the first has a GGA and two RMC sentences, one with a checksum
    // that doesn't match, and the second a single RMC with status V, meaning no valid position. A
    // sentence without a checksum is accepted.
    log << "$GPGGA,091405.000,5347.4000,N,00145.0000,W,1,05,1.9,120.0,M,,,,0000\r\n"
           "$GPRMC,091405.000,A,5347.4000,N,00145.0000,W,10.00,271.50,150608,,*00\r\n"
           "$GPRMC,091405.000,A,5347.4000,N,00145.0000,W,10.00,271.50,150608,,\r\n"
           "$GPRMC,091406.000,V,,,,,,,150608,,\r\n";
    std::ofstream device(root_.HostFolder() + "/.device");
    device << "gps driver = 1\ngps driver log = drive.nmea\n";
  }
  // Drops the settings of the first open, so that the next one finds the port described in
  // .device.
  ce::ResetDeviceConfig();
  ce::HANDLE port = ce::CreateCommFile(u"GPS1:", 0, 0, 0);
  ASSERT_NE(port, ce::INVALID_HANDLE_VALUE);
  ASSERT_TRUE(ce::SetCommMask(port, ce::EV_RXCHAR));
  std::uint8_t record[ce::kGpsFixRecordBytes] = {};
  ce::DWORD returned = 0;
  ce::DWORD events = 0;
  ASSERT_TRUE(ce::WaitCommEvent(port, &events, nullptr));
  EXPECT_EQ(events, ce::EV_RXCHAR);
  ASSERT_TRUE(ce::CommDeviceIoControl(port, ce::IOCTL_GPS_GET_FIX, nullptr, 0, record, sizeof record, &returned));
  EXPECT_EQ(returned, ce::kGpsFixRecordBytes);
  // A single fix for the first moment, although three sentences carry its time.
  EXPECT_EQ(ce::GpsDriverFixesHandedOut(), 1u);
  EXPECT_EQ(record[0], 9);
  EXPECT_EQ(record[2], 14);
  EXPECT_EQ(record[76], 2) << "a valid fix";
  // A buffer too small for the record and an unknown control fail.
  EXPECT_FALSE(ce::CommDeviceIoControl(port, ce::IOCTL_GPS_GET_FIX, nullptr, 0, record, 100, &returned));
  EXPECT_FALSE(ce::CommDeviceIoControl(port, 0xC1B12010, nullptr, 0, record, sizeof record, &returned));

  // The second fix (the RMC with a wrong checksum was left out), then silence: the wait blocks until the mask is changed.
  ASSERT_TRUE(ce::WaitCommEvent(port, &events, nullptr));
  ASSERT_TRUE(ce::CommDeviceIoControl(port, ce::IOCTL_GPS_GET_FIX, nullptr, 0, record, sizeof record, &returned));
  // Status V shows up as 0 here, where the valid fix gave 2.
  EXPECT_EQ(record[76], 0);
  // The lambda writes events on another thread, so events may be read again only after get() has
  // returned.
  std::future<ce::BOOL> waiting = std::async(std::launch::async, [&] { return ce::WaitCommEvent(port, &events, nullptr); });
  // Still waiting after 100 ms shows that the end of the log raises no further event.
  EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
  ce::SetCommMask(port, 0);
  ASSERT_EQ(waiting.wait_for(60s), std::future_status::ready);  // a hang guard
  // A wait ended by a new mask succeeds and reports no event, which tells it apart from a received
  // character.
  EXPECT_TRUE(waiting.get());
  EXPECT_EQ(events, 0u);
  ce::CloseHandle(port);
}

class BluetoothSocketsTest : public testing::Test {
 protected:
  // ASSERT macros can't be used in a constructor, so the result goes into started_, which a test
  // can check and the destructor uses to pair WSACleanup with a successful start.
  BluetoothSocketsTest() {
    ce::WSADATA data{};
    started_ = ce::WSAStartup(ce::MAKEWORD(1, 1), &data) == 0;
  }
  ~BluetoothSocketsTest() override {
    if (started_) ce::WSACleanup();
    ce::ResetBluetoothInquiryDevices();
    ce::ResetDeviceConfig();
  }
  bool started_ = false;
};

TEST_F(BluetoothSocketsTest, SocketsAreRfcommStreamsOfTheBluetoothFamilyOnly) {
  ASSERT_TRUE(started_);
  struct Case {
    int family, type, protocol, error;
  };
  // Each case has one wrong argument and two right ones, so the error code names the argument that
  // was refused.
  for (const Case& c : {Case{2, ce::WSA_SOCK_STREAM, ce::BTHPROTO_RFCOMM, ce::WSAEAFNOSUPPORT},
                        Case{ce::AF_BTH, 2, ce::BTHPROTO_RFCOMM, ce::WSAESOCKTNOSUPPORT},
                        Case{ce::AF_BTH, ce::WSA_SOCK_STREAM, 0, ce::WSAEPROTONOSUPPORT}}) {
    EXPECT_EQ(ce::socket(c.family, c.type, c.protocol), ce::INVALID_SOCKET);
    EXPECT_EQ(ce::WSAGetLastError(), c.error);
  }
  const ce::SOCKET s = ce::socket(ce::AF_BTH, ce::WSA_SOCK_STREAM, ce::BTHPROTO_RFCOMM);
  ASSERT_NE(s, ce::INVALID_SOCKET);
  // Nobody in reach of the address: the connect fails; a socket without connection cannot receive.
  ce::SOCKADDR_BTH address{};
  address.addressFamily = ce::AF_BTH;
  address.btAddr = 0x123456;
  address.port = 1;
  EXPECT_EQ(ce::connect(s, &address, sizeof address), ce::SOCKET_ERROR);
  EXPECT_EQ(ce::WSAGetLastError(), ce::WSAETIMEDOUT);
  char byte = 0;
  EXPECT_EQ(ce::recv(s, &byte, 1, 0), ce::SOCKET_ERROR);
  EXPECT_EQ(ce::WSAGetLastError(), ce::WSAENOTCONN);
  EXPECT_EQ(ce::closesocket(s), 0);
  // The handle is gone after the first close, and a second close must say so rather than succeed.
  EXPECT_EQ(ce::closesocket(s), ce::SOCKET_ERROR);
  EXPECT_EQ(ce::WSAGetLastError(), ce::WSAENOTSOCK);

  // A device without Bluetooth has no such sockets.
  ce::DeviceConfig none;
  none.bluetooth = "none";
  // The arguments below are the ones that worked above, so the configuration alone makes the call
  // fail.
  ce::SetDeviceConfig(none);
  EXPECT_EQ(ce::socket(ce::AF_BTH, ce::WSA_SOCK_STREAM, ce::BTHPROTO_RFCOMM), ce::INVALID_SOCKET);
}

TEST_F(BluetoothSocketsTest, SelectWaitsForTheTimeOutAndSeesThePeersData) {
  // The peer's address must match btAddr below, and it has to exist before connect.
  ce::BluetoothTestPeer peer(0xABCDEF);
  ASSERT_TRUE(peer.IsReady());
  const ce::SOCKET s = ce::socket(ce::AF_BTH, ce::WSA_SOCK_STREAM, ce::BTHPROTO_RFCOMM);
  ce::SOCKADDR_BTH address{};
  address.addressFamily = ce::AF_BTH;
  address.btAddr = 0xABCDEF;
  ASSERT_EQ(ce::connect(s, &address, sizeof address), 0);
  ce::fd_set readable{};
  readable.fd_count = 1;
  readable.fd_array[0] = s;
  const ce::timeval wait{0, 200000};
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(ce::select(0, &readable, nullptr, nullptr, &wait), 0);
  // The kernel's timer can end the wait a hair before the steady clock says.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 190ms);
  EXPECT_EQ(readable.fd_count, 0u);
  ASSERT_TRUE(peer.WaitConnections(1, 5000));
  ASSERT_TRUE(peer.Send("ok"));
  // The timed-out select emptied the set, so it must be filled again before the next call.
  readable.fd_count = 1;
  readable.fd_array[0] = s;
  const ce::timeval long_wait{5, 0};
  EXPECT_EQ(ce::select(0, &readable, nullptr, nullptr, &long_wait), 1);
  char bytes[4] = {};
  EXPECT_EQ(ce::recv(s, bytes, sizeof bytes, 0), 2);
  EXPECT_EQ(ce::send(s, "hi", 2, 0), 2);
  EXPECT_TRUE(peer.WaitWritten("hi", 1, 60000));
  peer.CloseConnection();
  EXPECT_EQ(ce::recv(s, bytes, sizeof bytes, 0), 0) << "the peer's close reads as the end";
  ce::closesocket(s);
}

TEST_F(BluetoothSocketsTest, TheLookupServiceAnswersEachDeviceThenNoMore) {
  ce::SetBluetoothInquiryDevices({{u"Nav GPS", 0x3B22107D1A00ull, true}});
  ce::WSAQUERYSET query{};
  query.dwSize = sizeof query;
  query.dwNameSpace = 15;
  ce::HANDLE lookup = nullptr;
  EXPECT_EQ(ce::WSALookupServiceBegin(&query, ce::LUP_CONTAINERS, &lookup), ce::SOCKET_ERROR);
  EXPECT_EQ(ce::WSAGetLastError(), ce::WSAEINVAL) << "another name space";
  query.dwNameSpace = ce::NS_BTH;
  ASSERT_EQ(ce::WSALookupServiceBegin(&query, ce::LUP_CONTAINERS, &lookup), 0);
  alignas(8) std::uint8_t buffer[2000];
  auto* result = reinterpret_cast<ce::WSAQUERYSET*>(buffer);
  // Room for the bare structure alone, too little for the name and address data that its pointers
  // lead to.
  ce::DWORD length = sizeof(ce::WSAQUERYSET);
  EXPECT_EQ(ce::WSALookupServiceNext(lookup, ce::LUP_RETURN_NAME | ce::LUP_RETURN_ADDR, &length, result),
            ce::SOCKET_ERROR);
  EXPECT_EQ(ce::WSAGetLastError(), ce::WSAEFAULT);
  EXPECT_GT(length, sizeof(ce::WSAQUERYSET)) << "the length needed";
  // The failed call wrote the needed size into length, so it's set again. The device wasn't used
  // up and comes with the next call.
  length = sizeof buffer;
  ASSERT_EQ(ce::WSALookupServiceNext(lookup, ce::LUP_RETURN_NAME | ce::LUP_RETURN_ADDR, &length, result), 0);
  EXPECT_EQ(std::u16string(result->lpszServiceInstanceName), u"Nav GPS");
  ASSERT_EQ(result->dwNumberOfCsAddrs, 1u);
  EXPECT_EQ(static_cast<ce::SOCKADDR_BTH*>(result->lpcsaBuffer->RemoteAddr.lpSockaddr)->btAddr, 0x3B22107D1A00ull);
  // One device was configured, so the second step ends the list with its own code and not a
  // general failure.
  EXPECT_EQ(ce::WSALookupServiceNext(lookup, ce::LUP_RETURN_NAME | ce::LUP_RETURN_ADDR, &length, result),
            ce::SOCKET_ERROR);
  EXPECT_EQ(ce::WSAGetLastError(), ce::WSA_E_NO_MORE);
  EXPECT_EQ(ce::WSALookupServiceEnd(lookup), 0);
  // Ending a lookup releases its handle, so it can't be ended twice.
  EXPECT_EQ(ce::WSALookupServiceEnd(lookup), ce::SOCKET_ERROR);
}

}  // namespace
