/*
 * Drives a serial port object against a simulated line, and a port list against driver entries
 * written to a private registry. The port tests first cover naming, the default line set-up and
 * the answers of a port that is not open. The fixture then opens COM3 on a simulated line, so that
 * a test can act on one end and check the other: bytes, modem status, output lines and event
 * waits. The port list test writes active driver entries, refreshes the list and checks which
 * slots hold a name.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "foundation/PortList.h"
#include "foundation/SerialPort.h"
#include "foundation/String.h"
#include "platform/Registry.h"
#include "platform/SerialTestPort.h"
#include "platform/TestDeviceRoot.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest a read may take beyond its time-out on a busy machine; one that ignored the time-out
// would wait for bytes that never come.
constexpr long long kSerialPortPromptMs = 5000;

// The cast drops fractions, so 25.9 ms counts as 25.
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Narrows each UTF-16 unit with a plain cast, which keeps the text right for ASCII names such as
// those used here.
std::string NameOf(SerialPort& port) {
  String name;
  port.GetName(name);
  std::string out;
  for (const char16_t* p = name.GetWide(); *p != 0; ++p) out += static_cast<char>(*p);
  return out;
}

TEST(SerialPortTest, NamesAndLineSetUp) {
  struct Case {
    int number;
    const char* prefix;
    const char* name;
  };
  // An empty prefix gives COM, and a colon follows the number. The last case would need 16
  // characters with its colon; the name stops at 15, so the colon is lost.
  const Case cases[] = {{7, "", "COM7:"}, {7, "BSP", "BSP7:"}, {12, "", "COM12:"}, {3, "VERYLONGPREFIX", "VERYLONGPREFIX3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SerialPort port(c.number, String(c.prefix));
    EXPECT_EQ(NameOf(port), c.name);
  }
  SerialPort port(1, String(""));
  ce::DCB dcb{};
  port.GetDcb(dcb);
  EXPECT_EQ(dcb.DCBlength, 28u);
  EXPECT_EQ(dcb.BaudRate, 9600u);
  EXPECT_EQ(dcb.fBinary, 1u);
  EXPECT_EQ(dcb.fDtrControl, ce::DTR_CONTROL_ENABLE);
  EXPECT_EQ(dcb.fRtsControl, ce::RTS_CONTROL_DISABLE);
  EXPECT_EQ(dcb.fTXContinueOnXoff, 1u);
  // None of these flag fields can be negative, so a sum of zero proves that all five are off.
  EXPECT_EQ(dcb.fOutxCtsFlow + dcb.fOutxDsrFlow + dcb.fOutX + dcb.fInX + dcb.fParity, 0u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, ce::NOPARITY);
  EXPECT_EQ(dcb.StopBits, ce::ONESTOPBIT);
}

TEST(SerialPortTest, ClosedPortAnswersNotOpen) {
  ce::TestDeviceRoot root;
  SerialPort port(5, String(""));
  EXPECT_EQ(port.Open(), kStreamOpenFailed);  // no such port on the device
  EXPECT_FALSE(port.IsOpen());
  char buffer[4];
  // Starts at 9 so that the zero checked after the failed read must come from Read itself.
  std::uint32_t count = 9;
  std::uint32_t value = 0;
  EXPECT_EQ(port.Read(buffer, 4, count), kStreamNotOpen);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(port.Write("x", 1, count), kStreamNotOpen);
  EXPECT_EQ(port.SetEventMask(1), kStreamNotOpen);
  EXPECT_EQ(port.GetEventMask(value), kStreamNotOpen);
  EXPECT_EQ(port.WaitEvent(value), kStreamNotOpen);
  EXPECT_EQ(port.GetModemStatus(value), kStreamNotOpen);
  EXPECT_EQ(port.SetRts(true), kStreamNotOpen);
  EXPECT_EQ(port.SetDtr(true), kStreamNotOpen);
  EXPECT_EQ(port.IoControl(1, nullptr, 0, nullptr, 0, value), kStreamNotOpen);
  EXPECT_EQ(port.Close(), kStreamNotOpen);
}

// The members are built in the order they are declared and destroyed in reverse: the line exists
// before the port is opened, and the port goes away before the line and the device root do.
class OpenSerialPortTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on an open port.
  void SetUp() override {
    ASSERT_TRUE(line_.IsReady());
    ASSERT_EQ(port_.Open(), kStreamOk);
  }

  ce::TestDeviceRoot root_;
  ce::SerialTestPort line_{u"COM3:"};
  SerialPort port_{3, String("")};
};

TEST_F(OpenSerialPortTest, OpensWithTheFixedSetUp) {
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_EQ(port_.Open(), kStreamAlreadyOpen);
  // Renaming is refused while the port is open, and the name stays COM3. The same call succeeds at
  // the end of the test, once the port is closed.
  EXPECT_FALSE(port_.BuildPortName(4, String(""), 4800));
  EXPECT_EQ(NameOf(port_), "COM3:");
  // DTR on, RTS off.
  EXPECT_TRUE(line_.OutputLines().dtr);
  EXPECT_FALSE(line_.OutputLines().rts);
  EXPECT_EQ(port_.GetTimeout(), 0u);
  EXPECT_EQ(port_.Reserved(42), 42);
  EXPECT_GT(port_.Close(), 0);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_TRUE(port_.BuildPortName(4, String(""), 4800));
}

TEST_F(OpenSerialPortTest, ReadsAndWritesWithShortTimeOuts) {
  char buffer[64];
  std::uint32_t count = 9;
  const auto start = Clock::now();
  EXPECT_EQ(port_.Read(buffer, sizeof buffer, count), kStreamTimeout);
  EXPECT_EQ(count, 0u);
  // The lower bound shows that the read waited for bytes instead of returning at once; the upper
  // bound catches one that does not honour its time-out.
  EXPECT_GE(MsSince(start), 25);
  EXPECT_LT(MsSince(start), kSerialPortPromptMs);

  ASSERT_TRUE(line_.Send("$GPGGA,1*00\r\n"));
  std::string got;
  // A read may hand over part of the sentence, so the parts are joined until all 13 bytes are
  // there, the line end included.
  while (got.size() < 13) {
    ASSERT_EQ(port_.Read(buffer, sizeof buffer, count), kStreamOk);
    got.append(buffer, count);
  }
  EXPECT_EQ(got, "$GPGGA,1*00\r\n");

  EXPECT_EQ(port_.Write("ATZ\r", 4, count), kStreamOk);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(line_.Receive(4, 1000), "ATZ\r");
}

TEST_F(OpenSerialPortTest, DataEventWaitIsReleasedFromAnotherThread) {
  ASSERT_EQ(port_.ArmDataEvent(), kStreamOk);
  std::uint32_t mask = 0;
  // Arming shows up as an event mask that holds nothing but the received-character event.
  ASSERT_EQ(port_.GetEventMask(mask), kStreamOk);
  EXPECT_EQ(mask, ce::EV_RXCHAR);
  // Holds -1 while the worker is still waiting. It is atomic because the worker writes it while
  // this thread reads it.
  std::atomic<int> result{-1};
  std::thread worker([&] { result = port_.WaitDataEvent(); });
  // Gives the worker time to enter the wait; a wait that returned at once would have replaced the
  // -1 by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(result.load(), -1);
  ASSERT_EQ(port_.DisarmDataEvent(), kStreamOk);
  worker.join();
  // A wait released by disarming reports success although no byte arrived.
  EXPECT_EQ(result.load(), kStreamOk);

  // Armed again, arriving bytes end the wait.
  ASSERT_EQ(port_.ArmDataEvent(), kStreamOk);
  // The delay lets the wait below normally begin before the byte arrives.
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line_.Send("!");
  });
  std::uint32_t events = 0;
  EXPECT_EQ(port_.WaitEvent(events), kStreamOk);
  sender.join();
  EXPECT_EQ(events, ce::EV_RXCHAR);

  // A device that goes away fails the wait.
  port_.SetEventMask(ce::EV_RXCHAR);
  // Takes out the byte left over from the previous step, so that no input is pending when the line
  // hangs up.
  char drain[8];
  std::uint32_t count = 0;
  port_.Read(drain, sizeof drain, count);
  line_.HangUp();
  EXPECT_EQ(port_.WaitEvent(events), kStreamEventWaitFailed);
  EXPECT_EQ(port_.Read(drain, sizeof drain, count), kStreamError);
}

TEST_F(OpenSerialPortTest, ModemStatusAndLines) {
  std::uint32_t status = 99;
  ASSERT_EQ(port_.GetModemStatus(status), kStreamOk);
  EXPECT_EQ(status, 0u);
  line_.SetModemStatus(ce::MS_RLSD_ON | ce::MS_RING_ON);
  ASSERT_EQ(port_.GetModemStatus(status), kStreamOk);
  EXPECT_EQ(status, ce::MS_RLSD_ON | ce::MS_RING_ON);

  EXPECT_EQ(port_.SetRts(true), kStreamOk);
  EXPECT_EQ(port_.SetDtr(false), kStreamOk);
  // SetUp leaves DTR on and RTS off, so both lines must have changed; a call without effect would
  // be noticed.
  EXPECT_TRUE(line_.OutputLines().rts);
  EXPECT_FALSE(line_.OutputLines().dtr);
  std::uint32_t returned = 7;
  // On an open port an unknown control code gives the general error, not the answer of a closed
  // port.
  EXPECT_EQ(port_.IoControl(0x1234, nullptr, 0, nullptr, 0, returned), kStreamError);
}

// Writes an active driver entry; a null name writes none.
void AddDriver(const char16_t* key, const char16_t* name) {
  ce::HKEY entry = nullptr;
  std::u16string path = std::u16string(u"Drivers\\Active\\") + key;
  ASSERT_EQ(ce::RegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, ce::KEY_ALL_ACCESS, nullptr, &entry,
                               nullptr),
            ce::ERROR_SUCCESS);
  if (name != nullptr) {
    // The size is in bytes and includes the terminator: COM1: has 5 characters, which makes (5 +
    // 1) * 2 = 12.
    ce::RegSetValueEx(entry, u"Name", 0, ce::REG_SZ, reinterpret_cast<const ce::BYTE*>(name),
                      static_cast<ce::DWORD>((std::char_traits<char16_t>::length(name) + 1) * 2));
  }
  ce::RegCloseKey(entry);
}

TEST(PortListTest, ListsActiveComPortsFromTheRegistry) {
  ce::TestDeviceRoot root;
  PortList list;
  PtrArray& empty = list.Refresh();
  ASSERT_EQ(empty.GetSize(), PortList::kPortCount);  // no active drivers at all
  for (int i = 0; i < PortList::kPortCount; ++i) EXPECT_EQ(list.GetAt(i)->GetLength(), 0);

  // Of these entries just COM12, COM1 and COM20 are expected in the list. The others have a number
  // outside it, no name, another prefix or an overlong name.
  AddDriver(u"01", u"COM12:");
  AddDriver(u"02", u"COM1:");
  AddDriver(u"03", u"COM0:");
  AddDriver(u"04", u"COM25:");
  AddDriver(u"05", nullptr);
  AddDriver(u"06", u"BSP3:");
  AddDriver(u"07", u"COM-2:");
  AddDriver(u"08", u"COM20:");
  // Begins like a valid COM4 entry but is 105 characters long, and slot 4 has to stay empty.
  const std::u16string tooLong = u"COM4:" + std::u16string(100, u'x');
  AddDriver(u"09", tooLong.c_str());

  PtrArray& ports = list.Refresh();
  ASSERT_EQ(ports.GetSize(), PortList::kPortCount);
  for (int i = 0; i < PortList::kPortCount; ++i) {
    SCOPED_TRACE(i + 1);
    const String* text = list.GetAt(i);
    ASSERT_NE(text, nullptr);
    // Index i stands for port i + 1, so COM12 is found at index 11. The order of the registry
    // entries does not matter, and the listed text has no colon.
    const bool active = i + 1 == 1 || i + 1 == 12 || i + 1 == 20;
    std::string narrow;
    for (const char16_t* p = text->GetWide(); *p != 0; ++p) narrow += static_cast<char>(*p);
    EXPECT_EQ(narrow, active ? "COM" + std::to_string(i + 1) : "");
  }
}

}  // namespace
