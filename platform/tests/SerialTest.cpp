#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/Device.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Serial.h"
#include "platform/SerialTestPort.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"

namespace ce {
namespace {

using Clock = std::chrono::steady_clock;

// The longest a read may take beyond its own time-out, or a wait to end after the close that ends
// it, scheduling delays of a busy machine included; a read that ignored its time-outs would wait
// for bytes that never come.
constexpr long long kSerialPromptMs = 5000;

long long SerialMsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class SerialTest : public ::testing::Test {
 protected:
  HANDLE OpenPort(const char16_t* name = u"COM4:") {
    return CreateCommFile(name, 0xC0000000u, 0, 3);
  }
  void SetReadTimeouts(HANDLE port, DWORD interval, DWORD multiplier, DWORD constant) {
    COMMTIMEOUTS timeouts{interval, multiplier, constant, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
  }

  TestDeviceRoot root_;
  SerialTestPort line_{u"COM4:"};
};

TEST_F(SerialTest, PortsComeFromTheActiveDriverEntries) {
  ASSERT_TRUE(line_.IsReady());
  EXPECT_EQ(FindSerialHostDevice(u"COM4:"), line_.HostDevice());
  EXPECT_EQ(FindSerialHostDevice(u"com4"), line_.HostDevice());
  EXPECT_EQ(FindSerialHostDevice(u"COM5:"), "");

  HKEY active = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"drivers\\active", 0, KEY_READ, &active), ERROR_SUCCESS);
  DWORD subKeys = 0;
  RegQueryInfoKey(active, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr);
  EXPECT_EQ(subKeys, 1u);
  RegCloseKey(active);

  SetLastError(0);
  EXPECT_EQ(OpenPort(u"COM5:"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // A second attach of the same name replaces the entry; a detached port cannot be opened.
  ASSERT_TRUE(AttachSerialDevice(u"COM9:", "/nonexistent/tty"));
  ASSERT_TRUE(AttachSerialDevice(u"COM9:", "/dev/null"));
  EXPECT_EQ(FindSerialHostDevice(u"COM9:"), "/dev/null");
  EXPECT_EQ(OpenPort(u"COM9:"), INVALID_HANDLE_VALUE);  // not a terminal
  EXPECT_TRUE(DetachSerialDevice(u"COM9:"));
  EXPECT_EQ(FindSerialHostDevice(u"COM9:"), "");
}

TEST_F(SerialTest, OpensOnceAndMovesBytesBothWays) {
  HANDLE port = OpenPort();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_EQ(OpenPort(u"com4"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  DCB dcb{};
  ASSERT_TRUE(GetCommState(port, &dcb));
  dcb.BaudRate = 4800;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  EXPECT_TRUE(SetCommState(port, &dcb));
  DCB back{};
  ASSERT_TRUE(GetCommState(port, &back));
  EXPECT_EQ(back.BaudRate, 4800u);
  dcb.BaudRate = 12345;
  EXPECT_FALSE(SetCommState(port, &dcb));
  EXPECT_TRUE(SetupComm(port, 4098, 1024));

  SetReadTimeouts(port, 0, 0, 200);
  const std::string sentence = "$GPRMC,123519,A*6A\r\n";
  ASSERT_TRUE(line_.Send(sentence));
  char buffer[64] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadComm(port, buffer, sentence.size(), &read));
  EXPECT_EQ(std::string(buffer, read), sentence);

  DWORD written = 0;
  ASSERT_TRUE(WriteComm(port, "AT\r", 3, &written));
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(line_.Receive(3, 1000), "AT\r");

  EXPECT_TRUE(CloseHandle(port));
  HANDLE again = OpenPort();
  ASSERT_NE(again, INVALID_HANDLE_VALUE);  // closing released the port
  CloseHandle(again);
}

TEST_F(SerialTest, ReadTimeOuts) {
  HANDLE port = OpenPort();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  char buffer[16];
  DWORD read = 99;

  // Total constant: nothing arrives, the read ends after it with no bytes.
  SetReadTimeouts(port, 0, 0, 30);
  auto start = Clock::now();
  ASSERT_TRUE(ReadComm(port, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 0u);
  EXPECT_GE(SerialMsSince(start), 25);
  EXPECT_LT(SerialMsSince(start), kSerialPromptMs);

  // Some bytes: the read returns them when the time is up.
  ASSERT_TRUE(line_.Send("abc"));
  ASSERT_TRUE(ReadComm(port, buffer, sizeof buffer, &read));
  EXPECT_EQ(std::string(buffer, read), "abc");

  // Interval MAXDWORD with no totals: at once, with what is there.
  SetReadTimeouts(port, MAXDWORD, 0, 0);
  start = Clock::now();
  ASSERT_TRUE(ReadComm(port, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 0u);
  EXPECT_LT(SerialMsSince(start), kSerialPromptMs);

  // Interval only: the read ends once a gap follows the first bytes.
  SetReadTimeouts(port, 50, 0, 0);
  ASSERT_TRUE(line_.Send("xy"));
  ASSERT_TRUE(ReadComm(port, buffer, sizeof buffer, &read));
  EXPECT_EQ(std::string(buffer, read), "xy");

  // No time-outs at all: the read waits for every byte asked for.
  SetReadTimeouts(port, 0, 0, 0);
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line_.Send("12");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line_.Send("34");
  });
  ASSERT_TRUE(ReadComm(port, buffer, 4, &read));
  sender.join();
  EXPECT_EQ(std::string(buffer, read), "1234");
  CloseHandle(port);
}

TEST_F(SerialTest, EventWaitsAndTheirRelease) {
  HANDLE port = OpenPort();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DWORD events = 77;
  EXPECT_FALSE(WaitCommEvent(port, &events, nullptr));  // no mask

  // Released from another thread by a new mask: the wait answers 0 events.
  ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
  DWORD mask = 0;
  ASSERT_TRUE(GetCommMask(port, &mask));
  EXPECT_EQ(mask, EV_RXCHAR);
  std::atomic<int> done{0};
  std::thread waiter([&] {
    EXPECT_TRUE(WaitCommEvent(port, &events, nullptr));
    done = 1;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(done.load(), 0);
  SetCommMask(port, 0);
  waiter.join();
  EXPECT_EQ(events, 0u);

  // Arriving input.
  SetCommMask(port, EV_RXCHAR);
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line_.Send("x");
  });
  ASSERT_TRUE(WaitCommEvent(port, &events, nullptr));
  sender.join();
  EXPECT_EQ(events, EV_RXCHAR);

  // Modem lines of a pseudo-terminal are simulated.
  DWORD status = 0;
  ASSERT_TRUE(GetCommModemStatus(port, &status));
  EXPECT_EQ(status, 0u);
  SetCommMask(port, EV_CTS | EV_RING);
  std::thread lines([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line_.SetModemStatus(MS_CTS_ON | MS_DSR_ON);
  });
  ASSERT_TRUE(WaitCommEvent(port, &events, nullptr));
  lines.join();
  EXPECT_EQ(events, EV_CTS);  // DSR changed too, but is not in the mask
  ASSERT_TRUE(GetCommModemStatus(port, &status));
  EXPECT_EQ(status, MS_CTS_ON | MS_DSR_ON);

  ASSERT_TRUE(EscapeCommFunction(port, SETDTR));
  ASSERT_TRUE(EscapeCommFunction(port, CLRRTS));
  EXPECT_TRUE(line_.OutputLines().dtr);
  EXPECT_FALSE(line_.OutputLines().rts);
  ASSERT_TRUE(EscapeCommFunction(port, SETRTS));
  ASSERT_TRUE(EscapeCommFunction(port, CLRDTR));
  EXPECT_FALSE(line_.OutputLines().dtr);
  EXPECT_TRUE(line_.OutputLines().rts);
  EXPECT_FALSE(EscapeCommFunction(port, 77));
  DWORD returned = 5;
  EXPECT_FALSE(CommDeviceIoControl(port, 1, nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(returned, 0u);
  CloseHandle(port);
}

TEST_F(SerialTest, HangUpFailsReadsAndWaits) {
  HANDLE port = OpenPort();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  SetReadTimeouts(port, 0, 0, 30);
  SetCommMask(port, EV_RXCHAR);
  std::atomic<int> waitResult{-1};
  std::thread waiter([&] {
    DWORD events = 0;
    waitResult = WaitCommEvent(port, &events, nullptr);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  line_.HangUp();
  waiter.join();
  EXPECT_EQ(waitResult.load(), FALSE);
  char buffer[4];
  DWORD read = 0;
  EXPECT_FALSE(ReadComm(port, buffer, sizeof buffer, &read));
  CloseHandle(port);
}

TEST_F(SerialTest, ClosingTheHandleEndsAWait) {
  HANDLE port = OpenPort();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  SetCommMask(port, EV_RXCHAR);
  std::atomic<int> waitResult{-1};
  std::thread waiter([&] {
    DWORD events = 0;
    waitResult = WaitCommEvent(port, &events, nullptr);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = Clock::now();
  CloseHandle(port);
  waiter.join();
  EXPECT_LT(SerialMsSince(start), kSerialPromptMs);
  EXPECT_EQ(waitResult.load(), FALSE);
  EXPECT_FALSE(SetCommMask(port, 0));  // stale handle
}

// The device's own status and switch ports need no registry entry: the status port answers its
// control with the configured record, or fails when told to; the switch port keeps what it got.
TEST_F(SerialTest, TheDevicesOwnStatusAndSwitchPorts) {
  DeviceConfig config;
  config.btuStatus = {1, 2, 3, 4, 32, 0, 0, 0};
  SetDeviceConfig(config);
  HANDLE status = OpenPort(u"BTU0:");
  ASSERT_NE(status, INVALID_HANDLE_VALUE);
  BYTE record[8] = {};
  DWORD returned = 0;
  ASSERT_TRUE(CommDeviceIoControl(status, IOCTL_BTU_STATUS, nullptr, 0, record, sizeof record, &returned));
  EXPECT_EQ(returned, 8u);
  EXPECT_EQ(record[4], 32);
  EXPECT_FALSE(CommDeviceIoControl(status, 0x1234, nullptr, 0, record, sizeof record, &returned));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  config.btuStatusAnswers = false;
  SetDeviceConfig(config);
  EXPECT_FALSE(CommDeviceIoControl(status, IOCTL_BTU_STATUS, nullptr, 0, record, sizeof record, &returned));
  EXPECT_EQ(returned, 0u);
  EXPECT_EQ(OpenPort(u"BTU0:"), INVALID_HANDLE_VALUE);  // one handle at a time
  CloseHandle(status);

  HANDLE sw = OpenPort(u"btu4");
  ASSERT_NE(sw, INVALID_HANDLE_VALUE);
  const BYTE bytes[] = {1, 0, 1};
  DWORD written = 0;
  ASSERT_TRUE(WriteComm(sw, bytes, sizeof bytes, &written));
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(GetDeviceActivity().btuOutput, std::string("\x01\x00\x01", 3));
  EXPECT_FALSE(CommDeviceIoControl(sw, IOCTL_BTU_STATUS, nullptr, 0, record, sizeof record, &returned));
  CloseHandle(sw);
  ResetDeviceConfig();
  EXPECT_EQ(OpenPort(u"BTU1:"), INVALID_HANDLE_VALUE);
}

}  // namespace
}  // namespace ce
