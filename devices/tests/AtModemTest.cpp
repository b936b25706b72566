// The AT modem on a simulated modem behind a pseudo-terminal, on the test clock: the commands it
// sends byte for byte, its time-outs, retries, abort and write failures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

#include "devices/phone/AtModem.h"
#include "foundation/SerialPort.h"
#include "foundation/String.h"
#include "platform/Clock.h"
#include "platform/ModemSimulator.h"
#include "platform/TestDeviceRoot.h"

namespace {

using Reply = ce::ModemSimulator::Reply;
using ce::ModemSimulator;

constexpr int kPort = 7;

class AtModemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(modem_.IsReady());
    at_.SetStream(&port_);
  }
  void TearDown() override { at_.CloseStream(); }

  // Runs the operation on a thread of its own and moves the test clock on only while that thread
  // waits on it, and the modem too when it is busy with an answer (its delays are on the test
  // clock as well): neither ever sees time pass that the other did not wait through. Returns the
  // test time that passed.
  std::uint64_t Run(const std::function<void()>& operation) {
    std::atomic<bool> done{false};
    const std::uint64_t start = clock_.Now();
    std::thread worker([&] {
      operation();
      done = true;
    });
    while (!done) {
      if (!clock_.WaitForPendingWaiters(1, 10)) continue;
      // Counted before the modem is asked: a busy modem cannot stop waiting meanwhile, as only
      // this thread moves the clock, so a count of one then is the operation's thread.
      const std::size_t waiting = clock_.PendingWaiters();
      if (waiting >= (modem_.Busy() ? 2u : 1u)) {
        clock_.Advance(10);
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(100));  // the modem is about to wait
      }
    }
    worker.join();
    return clock_.Now() - start;
  }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  ModemSimulator modem_{u"COM7:"};
  SerialPort port_{kPort, String()};
  AtModem at_;
};

TEST_F(AtModemTest, ResetWithoutAStreamOrPortGivesPortFailure) {
  AtModem unset;
  ResultStatus record;
  EXPECT_EQ(unset.Reset(record), kModemPortFailed);
  EXPECT_EQ(record.status, kModemPortFailed);

  SerialPort missing(9, String());
  AtModem noPort;
  noPort.SetStream(&missing);
  ResultStatus other;
  EXPECT_EQ(noPort.Reset(other), kModemPortFailed);
  EXPECT_EQ(modem_.Received(), "");
}

TEST_F(AtModemTest, PrepareSequenceIsByteExact) {
  modem_.Add({"ATZE1", ModemSimulator::Ok()});
  modem_.Add({"AT+CPIN?", ModemSimulator::Line("+CPIN: READY") + ModemSimulator::Ok()});
  modem_.Add({"AT+CPAS", ModemSimulator::Line("+CPAS: 0") + ModemSimulator::Ok()});
  modem_.Add({"AT+CREG?", ModemSimulator::Line("+CREG: 0,5") + ModemSimulator::Ok()});
  modem_.Add({"AT+CGDCONT=1,\"IP\",\"internet\"", ModemSimulator::Ok()});
  modem_.Add({"AT+CGATT=1", ModemSimulator::Ok()});
  ResultStatus reset, gprs;
  PinResult pin;
  ActivityResult activity;
  RegistrationResult registration;
  Run([&] {
    at_.Reset(reset);
    at_.QueryPin(pin);
    at_.QueryActivity(activity);
    at_.QueryRegistration(registration);
    at_.InitGprs("+CGDCONT=1,\"IP\",\"internet\"", gprs);
  });
  EXPECT_EQ(modem_.Received(),
            "ATZE1\rAT+CPIN?\rAT+CPAS\rAT+CREG?\rAT+CGDCONT=1,\"IP\",\"internet\"\rAT+CGATT=1\r");
  using Records = std::initializer_list<const ResultStatus*>;
  for (const ResultStatus* record : Records{&reset, &pin, &activity, &registration, &gprs}) {
    EXPECT_EQ(record->status, kModemOk);
  }
  EXPECT_EQ(pin.value, 1);
  EXPECT_EQ(activity.value, 0);
  EXPECT_EQ(registration.value, 5);
}

// Each attempt reads for time-out / 50 polls with 50 ms between them; the serial read itself waits
// in host time, so the test clock only moves in the polls.
TEST_F(AtModemTest, SilenceEndsEachCommandAfterItsTimeOutAndOneRetry) {
  struct Case {
    const char* command;
    int timeoutMs;
  };
  for (const Case& c : {Case{"ATZE1", 400}, Case{"ATX", 2000}, Case{"AT+CGATT=1", 6000}}) {
    SCOPED_TRACE(c.command);
    modem_.Add({c.command, "", ModemSimulator::Echo::kExact, 0, 0, true});
  }
  ResultStatus reset;
  EXPECT_GE(Run([&] { at_.Reset(reset); }), 2 * 350u);  // and the port's line set-up
  EXPECT_EQ(reset.status, kModemNoAnswer);

  ResultStatus gprs;
  const std::uint64_t init = Run([&] { at_.InitGprs("X", gprs); });
  // Two attempts, not three: each the sleeps between its polls, as the clock moves only for them.
  EXPECT_EQ(init, 2 * 1950u);
  EXPECT_EQ(gprs.status, kModemNoAnswer);
  EXPECT_EQ(modem_.Received(), "ATZE1\rATZE1\rATX\rATX\r");  // no attach after a silent init

  modem_.Add({"AT", ModemSimulator::Ok()});
  ResultStatus attach;
  const std::uint64_t attached = Run([&] { at_.InitGprs("", attach); });
  EXPECT_EQ(attached, 2 * 5950u);
  EXPECT_EQ(attach.status, kModemNoAnswer);  // not the OK of the init command
  EXPECT_EQ(modem_.Received(), "ATZE1\rATZE1\rATX\rATX\rAT\rAT+CGATT=1\rAT+CGATT=1\r");
}

TEST_F(AtModemTest, FinalAnswersAndRetries) {
  struct Case {
    const char* name;
    Reply first;  // used once, then the command is answered with OK
    int attempts;
    int status;
  };
  const Case cases[] = {
      {"ok", {"AT", ModemSimulator::Ok()}, 1, kModemOk},
      {"error", {"AT", ModemSimulator::Error()}, 1, kModemError},
      {"cme error", {"AT", ModemSimulator::CmeError(10)}, 1, kModemError},
      {"silence", {"AT", "", ModemSimulator::Echo::kExact, 0, 0, true}, 2, kModemOk},
      {"half written", {"AT", ModemSimulator::Ok(), ModemSimulator::Echo::kExact, 0, 0, false, 3}, 2, kModemOk},
      {"echo with line feed", {"AT", ModemSimulator::Ok(), ModemSimulator::Echo::kCrLf}, 2, kModemOk},
  };
  ResultStatus reset;
  modem_.Add({"ATZE1", ModemSimulator::Ok()});
  Run([&] { at_.Reset(reset); });
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string command = "ATS" + std::to_string(index++);  // one command per case
    Reply first = c.first;
    first.command = command;
    first.times = 1;
    modem_.Add(first);
    modem_.Add({command, ModemSimulator::Ok()});
    ResultStatus record;
    int attempts = 0;
    const std::string text = command + "\r";
    Run([&] { attempts = at_.SendCommand(text.c_str(), 1, 400, record); });
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(record.status, c.status);
  }
}

TEST_F(AtModemTest, TimeOutBoundsTheSilenceBeforeEachByteNotTheWholeAnswer) {
  modem_.Add({"ATZE1", ModemSimulator::Ok()});
  ResultStatus reset;
  Run([&] { at_.Reset(reset); });
  struct Case {
    ce::DWORD gapMs;
    int status;
  };
  for (const Case& c : {Case{300, kModemOk}, Case{600, kModemNoAnswer}}) {
    SCOPED_TRACE(c.gapMs);
    modem_.Add({"AT", ModemSimulator::Ok(), ModemSimulator::Echo::kExact, 0, c.gapMs, false, std::string::npos, 1});
    ResultStatus record;
    Run([&] { at_.SendCommand("AT\r", 0, 400, record); });
    EXPECT_EQ(record.status, c.status);
    Run([] { ce::Sleep(5000); });  // the rest of a slow answer, before the next case
  }
}

TEST_F(AtModemTest, AbortCutsTheAnswerOff) {
  modem_.Add({"ATZE1", ModemSimulator::Ok()});
  modem_.Add({"AT+CPAS", "", ModemSimulator::Echo::kExact, 0, 0, true});
  ResultStatus reset;
  Run([&] { at_.Reset(reset); });
  ActivityResult activity;
  std::thread query([&] { at_.QueryActivity(activity); });
  ASSERT_TRUE(modem_.WaitForReceived("AT+CPAS\r"));
  at_.Abort();
  query.join();
  EXPECT_EQ(activity.status, kModemAborted);
  EXPECT_EQ(modem_.Received(), "ATZE1\rAT+CPAS\r");  // no retry after an abort
}

TEST_F(AtModemTest, AWriteThatFailsGivesWriteFailure) {
  modem_.Add({"ATZE1", ModemSimulator::Ok()});
  ResultStatus reset;
  Run([&] { at_.Reset(reset); });
  modem_.HangUp();
  PinResult pin;
  EXPECT_EQ(at_.QueryPin(pin), kModemWriteFailed);
}

TEST_F(AtModemTest, SerialNumberAndFixedAnswers) {
  SerialNumberResult serial;
  EXPECT_EQ(at_.QuerySerialNumber(serial), kModemOk);
  EXPECT_STREQ(serial.text, "0000");
  EXPECT_TRUE(at_.UsesSerialPort());
  EXPECT_TRUE(at_.Open());
  EXPECT_EQ(at_.GetSettleTime(), 4000);
  EXPECT_EQ(modem_.Received(), "");
}

}  // namespace
