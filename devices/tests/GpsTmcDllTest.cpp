// Our receiver library behind "gpstmc.dll": the scenario it plays from the device configuration
// reaches the receiver as the library's notices, and malformed scenario lines are refused.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/tmc/GpsTmcLibrary.h"
#include "devices/tmc/GpsTmcMessage.h"
#include "devices/tmc/gpstmcdll/GpsTmcDll.h"
#include "platform/Device.h"
#include "platform/Paths.h"
#include "support/TmcReceiverFixture.h"

namespace {

TEST(GpsTmcScenarioTest, TmcLinesAreParsedAndMalformedOnesRefused) {
  GpsTmcMessage m;
  // Starts at a value other than the 5 in the line, so the check below proves that the field was
  // read.
  int notice = 4;
  ASSERT_TRUE(gpstmcdll::ParseTmcFields(
      "ltc=13 ltn=63 loc=0x3039 ext=2 dir=1 letter=2 dur=3 kind=2 aux=1 notice=5 events=101:3,401:0 "
      "start=12-24-7:45 stop=1-2-9:05",
      m, notice));
  EXPECT_EQ(m.country, 13);
  EXPECT_EQ(m.tableNumber, 63);
  // The line gives the location in hexadecimal: 0x3039 is 3 * 4096 + 3 * 16 + 9 = 12345.
  EXPECT_EQ(m.location, 12345);
  EXPECT_EQ(m.extent, 2);
  EXPECT_EQ(m.direction, 1);
  EXPECT_EQ(m.letterCode, 2);
  EXPECT_EQ(m.durationCode, 3);
  EXPECT_EQ(m.serviceKind, 2);
  EXPECT_EQ(m.auxiliary, 1);
  EXPECT_EQ(notice, 5);
  EXPECT_EQ(m.events[0].code, 101);
  EXPECT_EQ(m.events[0].quantifier, 3);
  EXPECT_EQ(m.events[1].code, 401);
  // Events fill the list from the front, and code 0 marks the first unused place.
  EXPECT_EQ(m.events[2].code, 0);
  EXPECT_EQ(m.start.month, 12);
  EXPECT_EQ(m.stop.minute, 5);
  // In order: a key without a value, an empty value, characters after a number, an unknown key, an
  // event without its quantifier, six events, a code that is no number, a date without a time, and
  // characters after the time.
  for (const char* bad : {"loc", "loc=", "loc=12x", "colour=3", "events=101", "events=1:0,2:0,3:0,4:0,5:0,6:0",
                          "events=a:1", "start=12-24", "start=12-24-7:45x"}) {
    SCOPED_TRACE(bad);
    GpsTmcMessage ignored;
    EXPECT_FALSE(gpstmcdll::ParseTmcFields(bad, ignored, notice));
  }
}

TEST(GpsTmcScenarioTest, StationLinesAreReadFieldByFieldInOrder) {
  struct Case {
    const char* line;
    bool parsed;
    std::uint32_t frequency;
    std::uint16_t tmcHealth;
    std::int32_t rdsHealth;
    const char16_t* name;
  };
  // Both health numbers are required but the name may be empty. Spaces around the name are dropped
  // while those inside it stay, as in "Radio  Eins". Hexadecimal needs its prefix: 0x3e8 is 768 +
  // 224 + 8 = 1000, whereas a bare "f" is refused. The keyword must match as a whole word, so
  // "stations" fails.
  const Case cases[] = {
      // The health digits also occur inside the frequency: the name still starts after them.
      {"station 945 4 5 NDR 2", true, 945, 4, 5, u"NDR 2"},
      {"station 1012 4 5 NDR 2", true, 1012, 4, 5, u"NDR 2"},
      {"station 945 94 45 NDR 2", true, 945, 94, 45, u"NDR 2"},
      {"  station\t877  3 3   Radio  Eins  ", true, 877, 3, 3, u"Radio  Eins"},
      {"station 1000 0 0", true, 1000, 0, 0, u""},
      {"station 0x3e8 1 2 hex", true, 1000, 1, 2, u"hex"},
      {"station 945 4", false, 0, 0, 0, u""},
      {"station 945 4 x NDR", false, 0, 0, 0, u""},
      {"station f 4 5 NDR", false, 0, 0, 0, u""},
      {"stations 945 4 5 NDR", false, 0, 0, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    gpstmcdll::Station station;
    ASSERT_EQ(gpstmcdll::ParseStationLine(c.line, station), c.parsed);
    // The fields of a refused line are not checked, so the zeros in those rows are only fillers.
    if (!c.parsed) continue;
    EXPECT_EQ(station.frequency, c.frequency);
    EXPECT_EQ(station.tmcHealth, c.tmcHealth);
    EXPECT_EQ(station.rdsHealth, c.rdsHealth);
    EXPECT_EQ(station.name, c.name);
  }
}

// A suite name of its own, because GoogleTest does not allow TEST and TEST_F to share one.
class GpsTmcScenarioPlayTest : public TmcReceiverFixture {};

TEST_F(GpsTmcScenarioPlayTest, TheScenarioOfTheDeviceConfigurationReachesTheReceiver) {
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before the receiver opens the library that plays it.
  std::ofstream(ce::GetDeviceRoot() + "/tmc.scn") << "# a drive past one station\n"
                                                     "station 945 4 5 NDR 2\n"
                                                     "ready\n"
                                                     "provider VLM TMC 12345\n"
                                                     "tmc ltc=13 ltn=63 loc=4711 kind=2 events=101:0\n"
                                                     "tmc ltc=13 ltn=63 loc=4712 kind=2 notice=5\n"
                                                     "tmc ltc=13 colour=3\n"
                                                     "cancel 4711\n"
                                                     "devchange 7\n"
                                                     "bogus line\n"
                                                     "lost\n";
  ce::DeviceConfig config;
  config.libraries = {u"gpstmc.dll"};
  config.gpsTmcScenario = "tmc.scn";
  // Must precede the receiver's Open, which needs both the library's name and the scenario from
  // this configuration.
  ce::SetDeviceConfig(config);
  receiver_ = std::make_unique<RdsTmcReceiver>(std::vector<std::uint16_t>{kGermanTable}, store_.get());
  ASSERT_TRUE(receiver_->Open(&listener_));
  // The player runs on its own thread: the notices arrive as it posts them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a hang guard
  // The scenario's last line, "lost", gives notice 8, so its arrival means that all earlier lines
  // have been played. Pump has to be called here because the notices are handled on the test's
  // thread.
  while (listener_.Ids().find('8') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Pump();
  // The search that the ready notice starts reports its station (2) in between, as it happens.
  std::string events;
  for (const TmcNotification& n : listener_.notifications) {
    if (n.id != TmcNotification::kStation) events += std::to_string(n.id);
  }
  // 7 is ready, 4 the message without a notice field, 5 the one with notice=5, and 8 the loss. The
  // provider, cancel and devchange lines and the two malformed ones add nothing here.
  EXPECT_EQ(events, "7458") << "ready, the two messages, lost";
  ASSERT_EQ(receiver_->GetPending().size(), 3u);
  EXPECT_EQ(receiver_->GetPending()[0]->loc, 4711);
  EXPECT_STREQ(receiver_->GetPending()[0]->name, "VLM TMC 1") << "the library's name holds nine characters";
  EXPECT_EQ(receiver_->GetPending()[1]->loc, 4712);
  // The cancel line does not remove the pending message 4711; it queues a third entry marked as
  // withdrawn.
  EXPECT_EQ(receiver_->GetPending()[2]->withdrawn, 1);
  EXPECT_EQ(LogLines("ReInit").size(), 2u) << "the device change and the loss";
  // An unknown key in a tmc line and an unknown command are logged differently. Neither ends the
  // scenario, since the lines after them still took effect.
  EXPECT_EQ(LogLines("bad tmc line").size(), 1u);
  EXPECT_EQ(LogLines("bad scenario line").size(), 1u);
  receiver_->Close();
  std::ifstream log(ce::GetDeviceRoot() + "/tmc.scn.log");
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first, "InitV4 0 38400 0x21800") << "the log is kept beside the scenario";
}

// A receiver that runs for days sets its parameters again and again: the library's log keeps the
// latest lines in order, and no more of them.
TEST_F(GpsTmcScenarioPlayTest, TheLogKeepsOnlyItsLatestLines) {
  ce::DeviceConfig config;
  config.libraries = {u"gpstmc.dll"};
  ce::SetDeviceConfig(config);
  GpsTmcLibrary library;
  ASSERT_TRUE(library.Load());
  ASSERT_NE(library.SetParam, nullptr);
  // Far more calls than the log keeps, and not a multiple of that number, so the cut falls in the
  // middle of a round. If 100 lines were kept, 1003 calls would leave numbers 903 to 1002.
  // Whatever was logged while loading is pushed out as well.
  const int sent = static_cast<int>(10 * gpstmcdll::kKeptLogLines) + 3;
  for (int k = 0; k < sent; ++k) library.SetParam(7, k);
  const std::vector<std::string> log = gpstmcdll::GetLog();
  ASSERT_EQ(log.size(), gpstmcdll::kKeptLogLines);
  EXPECT_EQ(log.front(), "SetParam 7 " + std::to_string(sent - static_cast<int>(gpstmcdll::kKeptLogLines)));
  EXPECT_EQ(log.back(), "SetParam 7 " + std::to_string(sent - 1));
}

}  // namespace
