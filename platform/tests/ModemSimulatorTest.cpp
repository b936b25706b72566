// The simulated modem on its pseudo-terminal, driven through the device's serial port: echoes,
// the data mode and its escape between guard times, and the log of what it received.
#include <gtest/gtest.h>

#include <string>

#include "platform/Clock.h"
#include "platform/ModemSimulator.h"
#include "platform/Serial.h"
#include "platform/Files.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"

namespace {

using ce::ModemSimulator;

// The port is closed in TearDown, before the members go; the modem is then destroyed before the
// device root, which is declared ahead of it.
class ModemSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(modem_.IsReady());
    port_ = ce::CreateCommFile(u"COM6:", ce::GENERIC_READ | ce::GENERIC_WRITE, 0, ce::OPEN_EXISTING);
    ASSERT_NE(port_, ce::INVALID_HANDLE_VALUE);
    ce::COMMTIMEOUTS timeouts{};
    // Bounds each read to 3 seconds, so a missing answer shows up as a short string instead of a
    // test that hangs.
    timeouts.ReadTotalTimeoutConstant = 3000;
    ce::SetCommTimeouts(port_, &timeouts);
  }
  void TearDown() override { ce::CloseHandle(port_); }

  void Send(const std::string& text) {
    ce::DWORD written = 0;
    ASSERT_TRUE(ce::WriteComm(port_, text.data(), static_cast<ce::DWORD>(text.size()), &written));
  }
  // Callers pass the length of the expected answer, so the read can end as soon as it is complete.
  // Surplus bytes are not seen here but would spoil the next comparison.
  std::string Receive(std::size_t count) {
    std::string out(count, '\0');
    ce::DWORD read = 0;
    ce::ReadComm(port_, out.data(), static_cast<ce::DWORD>(count), &read);
    out.resize(read);
    return out;
  }

  ce::TestDeviceRoot root_;
  ModemSimulator modem_{u"COM6:"};
  ce::HANDLE port_ = ce::INVALID_HANDLE_VALUE;
};

TEST_F(ModemSimulatorTest, AnswersAsScriptedAndLogsEveryByte) {
  // The default echo repeats the command with its "\r"; kCrLf adds "\n" to that, and kNone sends
  // the answer alone.
  modem_.Add({"AT+CPIN?", ModemSimulator::Line("+CPIN: SIM PIN") + ModemSimulator::Ok()});
  modem_.Add({"AT+CREG?", ModemSimulator::Line("+CREG: 0,1") + ModemSimulator::Ok(), ModemSimulator::Echo::kCrLf});
  modem_.Add({"AT+CPAS", ModemSimulator::Ok(), ModemSimulator::Echo::kNone});
  struct Case {
    const char* command;
    std::string answer;
  };
  // The last two commands have no script: an unknown one is answered with ERROR, while ATH gets OK
  // without being added.
  const Case cases[] = {
      {"AT+CPIN?\r", "AT+CPIN?\r\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"},
      {"AT+CREG?\r", "AT+CREG?\r\n\r\n+CREG: 0,1\r\n\r\nOK\r\n"},
      {"AT+CPAS\r", "\r\nOK\r\n"},
      {"AT+XYZ\r", "AT+XYZ\r\r\nERROR\r\n"},
      {"ATH\r", "ATH\r\r\nOK\r\n"},
  };
  std::string sent;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Send(c.command);
    sent += c.command;
    EXPECT_EQ(Receive(c.answer.size()), c.answer);
  }
  EXPECT_EQ(modem_.Received(), sent);
}

TEST_F(ModemSimulatorTest, DataModeEndsOnlyWithTheEscapeBetweenGuardTimes) {
  Send("ATD*99#\r");
  const std::string connect = "ATD*99#\r\r\nCONNECT\r\n";
  EXPECT_EQ(Receive(connect.size()), connect);
  EXPECT_TRUE(modem_.InDataMode());
  // Without the guard time before it, "+++" is data.
  Send("data+++");
  // The pause follows "+++" but "data" came right before it, so the escape does not count. The
  // same pause is the silence needed before the next "+++".
  ce::Sleep(1500);
  EXPECT_TRUE(modem_.InDataMode());
  EXPECT_TRUE(modem_.WaitForReceived("data+++"));
  Send("+++");
  // The escape is not echoed: just the six bytes of the OK answer arrive.
  EXPECT_EQ(Receive(6), "\r\nOK\r\n");
  EXPECT_FALSE(modem_.InDataMode());
  Send("ATH\r");
  // Four echoed bytes and six of the answer show that commands are echoed and answered again.
  EXPECT_EQ(Receive(10), "ATH\r\r\nOK\r\n");
}

}  // namespace
