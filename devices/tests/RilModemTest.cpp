// The RIL modem and its binding against our scripted radio interface layer behind
// "\Windows\ril.dll": the answers mapped into modem records, the GPRS context, and a layer that
// errs, refuses, stays silent or answers for the wrong command.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "devices/phone/RilModem.h"
#include "devices/phone/rildll/RilDll.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/TestDeviceRoot.h"

namespace {

// Runs the modem's queries against a scripted radio layer and compares the records they fill, and
// the calls the layer logged, with the script's values. A test puts its answers into a RilScript,
// asks the modem, then reads the record or the log. Script, log and device configuration are
// reached through free functions, not held by the fixture, so each set-up puts them into a known
// state before it opens the modem. The tests for silence and timeouts run the query on a second
// thread and move a test clock by hand, because a waiting request would block the test itself.
class RilModemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRilDll();
    ce::DeviceConfig config;
    config.libraries = {u"ril.dll"};
    ce::SetDeviceConfig(config);
    // Must come before the opening: a script left by an earlier test could make the initialisation
    // fail.
    SetRilScript(RilScript{});
    ASSERT_TRUE(modem_.Open());
    // Cleared after the opening, so that tests expecting an empty or exact call list see their own
    // requests alone.
    ClearRilLog();
  }
  void TearDown() override {
    modem_.Close();
    ce::ResetDeviceConfig();
  }

  // Starts from a default script, not the current one: whatever the change does not set goes back
  // to its default. In a silent test, setting only a delay therefore also makes the layer answer
  // again. Being a plain function pointer, it takes lambdas without captures only.
  void Script(void (*change)(RilScript&)) {
    RilScript script;
    change(script);
    SetRilScript(script);
  }

  ce::TestDeviceRoot root_;
  RilModem modem_;
};

TEST_F(RilModemTest, RegistrationStatesMapToTheRegistrationCodes) {
  struct Case {
    std::uint32_t state;
    int value;
  };
  // The bare 0 and 6 lie outside the named states; both must come out as 4 instead of passing
  // through as numbers.
  for (const Case& c : {Case{RIL_REGSTAT_UNREGISTERED, 0}, Case{RIL_REGSTAT_HOME, 1}, Case{RIL_REGSTAT_ATTEMPTING, 2},
                        Case{RIL_REGSTAT_DENIED, 3}, Case{RIL_REGSTAT_ROAMING, 5}, Case{0, 4}, Case{6, 4}}) {
    SCOPED_TRACE(c.state);
    RilScript script;
    script.registration = c.state;
    SetRilScript(script);
    RegistrationResult record;
    EXPECT_EQ(modem_.QueryRegistration(record), kModemOk);
    EXPECT_EQ(record.value, c.value);
  }
}

TEST_F(RilModemTest, LineStatusAndLockedStateMapToActivityAndPin) {
  struct Case {
    std::uint32_t line;
    int activity;
  };
  // The unnamed states 0 and 9 give 2, which is also what a failed query leaves in the record. The
  // status tells the two apart: here it is kModemOk.
  for (const Case& c : {Case{RIL_LINESTAT_READY, 0}, Case{RIL_LINESTAT_UNAVAILABLE, 1}, Case{RIL_LINESTAT_RINGING, 3},
                        Case{RIL_LINESTAT_CALLINPROGRESS, 4}, Case{RIL_LINESTAT_ASLEEP, 5}, Case{0, 2},
                        Case{9, 2}}) {
    SCOPED_TRACE(c.line);
    RilScript script;
    script.lineStatus = c.line;
    SetRilScript(script);
    ActivityResult record;
    EXPECT_EQ(modem_.QueryActivity(record), kModemOk);
    EXPECT_EQ(record.value, c.activity);
  }
  struct PinCase {
    std::uint32_t locked;
    int ready;
  };
  for (const PinCase& c : {PinCase{RIL_LOCKEDSTATE_READY, 1}, PinCase{2, 0}, PinCase{0, 0}}) {
    SCOPED_TRACE(c.locked);
    RilScript script;
    script.lockedState = c.locked;
    SetRilScript(script);
    PinResult record;
    // Preset to a value no case expects, so that a 0 afterwards was written by the query and is
    // not just the initial value.
    record.value = 7;
    EXPECT_EQ(modem_.QueryPin(record), kModemOk);
    EXPECT_EQ(record.value, c.ready);
  }
}

TEST_F(RilModemTest, SerialNumberComesFromTheEquipmentInformation) {
  SerialNumberResult record;
  EXPECT_EQ(modem_.QuerySerialNumber(record), kModemOk);
  EXPECT_STREQ(record.text, "354019000123456");
}

// The script lines a device's file holds: each good one changes its field alone, a bad one
// changes nothing.
TEST(RilScriptLineTest, EachLineSetsItsFieldAndABadLineNone) {
  struct Case {
    const char* line;
    bool ok;
    // Each row brings its own reader that turns one field into text, so numbers and strings fit
    // the same table.
    std::string (*field)(const RilScript&);
    const char* value;
  };
  auto mode = [](const RilScript& s) { return std::to_string(static_cast<int>(s.mode)); };
  auto registration = [](const RilScript& s) { return std::to_string(s.registration); };
  auto line = [](const RilScript& s) { return std::to_string(s.lineStatus); };
  auto operatorCode = [](const RilScript& s) { return s.operatorNumeric; };
  auto model = [](const RilScript& s) { return s.model; };
  auto delay = [](const RilScript& s) { return std::to_string(s.delayMs); };
  auto fails = [](const RilScript& s) { return std::to_string(s.initializeFails); };
  // Rows with a bad line expect the default of their field: mode 0, registration 2, operator
  // 26201, delay 2. Text after # is dropped, and outer blanks and the carriage return are trimmed
  // while inner blanks stay, so "model  Phone Module 2 \r" gives "Phone Module 2". A line with
  // only a comment counts as good.
  const Case cases[] = {
      {"mode silent", true, mode, "2"},
      {"mode sleepy", false, mode, "0"},
      {"registration roaming  # abroad", true, registration, "5"},
      {"registration", false, registration, "2"},
      {"line call", true, line, "4"},
      {"operator 23415", true, operatorCode, "23415"},
      {"operator 26x01", false, operatorCode, "26201"},
      {"model  Phone Module 2 \r", true, model, "Phone Module 2"},
      {"delay 15", true, delay, "15"},
      {"delay -1", false, delay, "2"},
      {"initialize fails", true, fails, "1"},
      {"# only a comment", true, mode, "0"},
      {"volume 3", false, mode, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RilScript script;
    EXPECT_EQ(ApplyRilScriptLine(c.line, script), c.ok);
    EXPECT_EQ(c.field(script), c.value);
  }
}

// The device's script file is read when the layer is initialised: the modem opened then sees its
// network and registration.
TEST_F(RilModemTest, TheDevicesScriptFileSetsTheLayerAtItsInitialisation) {
  // The set-up has already initialised the layer without a file, so the modem must be closed and
  // opened again for the file to be read.
  modem_.Close();
  {
    // The inner block closes the stream, which writes the text out before the opening reads it.
    std::ofstream file(root_.HostFolder() + "/ril.txt");
    file << "# a phone abroad\noperator 23415\nregistration roaming\nbogus line\n";
  }
  // Changes a copy of the current configuration, which keeps the ril.dll entry; a fresh one would
  // leave nothing to bind to.
  ce::DeviceConfig config = ce::GetDeviceConfig();
  config.rilScript = "ril.txt";
  ce::SetDeviceConfig(config);
  ASSERT_TRUE(modem_.Open());
  RegistrationResult record;
  EXPECT_EQ(modem_.QueryRegistration(record), kModemOk);
  EXPECT_EQ(record.value, 5);
}

TEST_F(RilModemTest, ResultCodesMapToStatuses) {
  struct Case {
    RilScript::Mode mode;
    int status;
    int value;  // an answer that failed leaves the value as it was
  };
  // The value 0 comes from the default script's ready line. An error and a refusal both leave the
  // initial 2 and give the same status.
  for (const Case& c : {Case{RilScript::Mode::kAnswer, kModemOk, 0}, Case{RilScript::Mode::kError, kModemNoAnswer, 2},
                        Case{RilScript::Mode::kRefuse, kModemNoAnswer, 2}}) {
    RilScript script;
    script.mode = c.mode;
    SetRilScript(script);
    ActivityResult activity;
    EXPECT_EQ(modem_.QueryActivity(activity), c.status);
    EXPECT_EQ(activity.value, c.value);
  }
}

TEST_F(RilModemTest, ARegistrationQueryAnsweredWithAnErrorMeansHome) {
  // Denied would read as 3 if the answer were used, so the 1 expected below can only come from the
  // error itself. An activity query under the same error fails instead.
  Script([](RilScript& s) { s.mode = RilScript::Mode::kError; s.registration = RIL_REGSTAT_DENIED; });
  RegistrationResult record;
  EXPECT_EQ(modem_.QueryRegistration(record), kModemOk);
  EXPECT_EQ(record.value, 1);
}

TEST_F(RilModemTest, GprsContextAndAttach) {
  // Longer than the 64 characters the context takes. The name must be cut there, and it is
  // compared by count because all 64 places hold text.
  const std::string longName(80, 'a');
  ResultStatus record;
  modem_.InitGprs(longName.c_str(), record);
  EXPECT_EQ(record.status, kModemOk);
  const RilLog log = GetRilLog();
  EXPECT_EQ(log.lastContext.size, 284u);
  EXPECT_EQ(log.lastContext.params, 7u);
  EXPECT_EQ(log.lastContext.contextId, 1u);
  EXPECT_EQ(log.lastContext.protocolType, 2u);
  EXPECT_EQ(std::u16string(log.lastContext.accessPointName, RIL_MAX_GPRS_APN_CHARS), std::u16string(64, u'a'));
  EXPECT_EQ(log.lastContext.address[0], 0);
  EXPECT_EQ(log.lastAttached, 1);

  // No text: nothing is asked, and no attach is reported.
  ClearRilLog();
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    ResultStatus none;
    modem_.InitGprs(text, none);
    EXPECT_EQ(none.status, kModemError);
  }
  EXPECT_TRUE(GetRilLog().calls.empty());

  // A context the layer does not take stops before the attach.
  Script([](RilScript& s) { s.mode = RilScript::Mode::kError; });
  ResultStatus refused;
  modem_.InitGprs("internet", refused);
  EXPECT_EQ(refused.status, kModemError);
  // Comparing the whole list proves the stop: an attach would appear as a second entry.
  EXPECT_EQ(GetRilLog().calls, std::vector<std::string>{"RIL_SetGPRSContext"});
}

TEST_F(RilModemTest, CommandsAreNotSupportedAndResetSendsNothing) {
  ResultStatus command, reset;
  EXPECT_EQ(modem_.SendCommand("AT\r", 1, 400, command), kModemError);
  EXPECT_EQ(modem_.Reset(reset), kModemOk);
  EXPECT_FALSE(modem_.UsesSerialPort());
  EXPECT_EQ(modem_.GetSettleTime(), 5000);
  EXPECT_TRUE(GetRilLog().calls.empty());
}

// A silent layer on the test clock: the request waits until the test moves the clock on.
class SilentRilTest : public RilModemTest {
 protected:
  void SetUp() override {
    // The modem has to be open before the layer falls silent, so the base set-up runs first.
    RilModemTest::SetUp();
    Script([](RilScript& s) { s.mode = RilScript::Mode::kSilent; });
  }
  template <typename Query>
  std::thread Start(Query query) {
    std::thread thread(query);
    // Returns only once the request is waiting on the test clock. Without this, an abort or a
    // clock step could come before the request and miss it.
    EXPECT_TRUE(clock_.WaitForTimedWaiters(1));
    return thread;
  }
  // The request still waits; it fails once the bound has passed.
  void ExpectTimeOut(std::thread& query) {
    // Real time for a wrongly accepted answer to arrive. It does not move the test clock, so the
    // request's own bound is untouched.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(clock_.TimedWaiters(), 1u);
    clock_.Advance(RilSession::kRequestTimeoutMs);
    query.join();
  }
  ce::TestClock clock_;
};

TEST_F(SilentRilTest, AnAbortFailsEveryRequestTheRegistrationQueryIncluded) {
  RegistrationResult registration;
  // This query turns an error answer into "home", so the test makes sure that an abort is not
  // treated the same way.
  std::thread query = Start([&] { modem_.QueryRegistration(registration); });
  modem_.Abort();
  query.join();
  EXPECT_EQ(registration.status, kModemNoAnswer);

  PinResult pin;
  // Assigning to a thread that is still joinable ends the program, so the join above must come
  // first.
  query = Start([&] { modem_.QueryPin(pin); });
  modem_.Abort();
  query.join();
  EXPECT_EQ(pin.status, kModemNoAnswer);
}

TEST_F(SilentRilTest, AnAbortWithNothingPendingLeavesTheNextRequestWaiting) {
  modem_.Abort();
  // The delay makes the request really wait, which is when an abort remembered from before would
  // hit it. It runs on the test's own thread, so nobody advances the clock for it.
  Script([](RilScript& s) { s.delayMs = 50; });
  ActivityResult activity;
  modem_.QueryActivity(activity);
  EXPECT_EQ(activity.status, kModemOk);
  EXPECT_EQ(activity.value, 0);
}

TEST_F(SilentRilTest, NoAnswerFailsAfterTheBoundAndALateAnswerCompletesNothing) {
  ActivityResult first;
  std::thread query = Start([&] { modem_.QueryActivity(first); });
  // One millisecond short of the bound must not end the request; the single step below must.
  clock_.Advance(RilSession::kRequestTimeoutMs - 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(clock_.TimedWaiters(), 1u);  // still waiting
  clock_.Advance(1);
  query.join();
  EXPECT_EQ(first.status, kModemNoAnswer);

  // The old answer comes while the next request waits: it must not complete that one.
  RegistrationResult second;
  query = Start([&] { modem_.QueryRegistration(second); });
  // The held answer belongs to the activity request that timed out above, so the registration
  // query has to wait out its own full bound.
  ReleaseOldestHeldRilAnswer();
  ExpectTimeOut(query);
  EXPECT_EQ(second.status, kModemNoAnswer);
}

TEST_F(SilentRilTest, AnAnswerForAnotherCommandIdIsIgnored) {
  Script([](RilScript& s) { s.mode = RilScript::Mode::kWrongId; });
  PinResult pin;
  std::thread query = Start([&] { modem_.QueryPin(pin); });
  ExpectTimeOut(query);
  EXPECT_EQ(pin.status, kModemNoAnswer);
}

TEST_F(RilModemTest, TwoThreadsAskingAtOnceEachGetTheirOwnAnswer) {
  // The delay makes requests overlap. Roaming gives 5 and ringing gives 3, so an answer handed to
  // the wrong thread shows up as a wrong value.
  Script([](RilScript& s) {
    s.delayMs = 5;
    s.registration = RIL_REGSTAT_ROAMING;
    s.lineStatus = RIL_LINESTAT_RINGING;
  });
  // A second binding, as the auto-configuration makes one, must not disturb the first.
  RilSession other;
  HRIL handle = 0;
  ASSERT_TRUE(other.Bind(handle));
  // Both threads count their mismatches here, and the test checks the sum once after the joins.
  std::atomic<int> wrong{0};
  std::thread a([&] {
    for (int i = 0; i < 20; ++i) {
      RegistrationResult record;
      if (modem_.QueryRegistration(record) != kModemOk || record.value != 5) ++wrong;
    }
  });
  std::thread b([&] {
    for (int i = 0; i < 20; ++i) {
      ActivityResult record;
      if (modem_.QueryActivity(record) != kModemOk || record.value != 3) ++wrong;
      if (other.GetCurrentOperator(handle, 2) != RIL_RESULT_OK ||
          std::string(RilSession::Operator().numName) != "26201") {
        ++wrong;
      }
    }
  });
  a.join();
  b.join();
  EXPECT_EQ(wrong, 0);
  // Only after the joins, since the second thread uses this handle up to its last round.
  other.Unbind(handle);
}

TEST(RilBindTest, BindFailsWithoutTheLibraryOrAnyOneName) {
  ce::TestDeviceRoot root;
  RegisterRilDll();
  SetRilScript(RilScript{});
  RilModem absent;
  ce::ResetDeviceConfig();
  EXPECT_FALSE(absent.Open());

  // One missing name is enough to fail, even one such as RIL_Hangup that no query here needs.
  for (const char16_t* name : {u"RIL_Initialize", u"RIL_ReadPhonebookEntries", u"RIL_Hangup"}) {
    ce::DeviceConfig config;
    config.libraries = {u"ril.dll"};
    config.hiddenExports = {name};
    ce::SetDeviceConfig(config);
    RilModem modem;
    EXPECT_FALSE(modem.Open());
  }
  RilScript refusing;
  refusing.initializeFails = true;
  SetRilScript(refusing);
  // A new configuration without hidden names, so that the refused initialisation is the only
  // reason left to fail.
  ce::DeviceConfig config;
  config.libraries = {u"ril.dll"};
  ce::SetDeviceConfig(config);
  RilModem modem;
  EXPECT_FALSE(modem.Open());
  // There is no fixture here to put the configuration back for the tests that follow.
  ce::ResetDeviceConfig();
}

}  // namespace
