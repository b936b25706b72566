// The NMEA device on its worker thread: on a pseudo-terminal that it opens as a serial port, and on
// scripted streams for failing opens and silent sources.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/position/NmeaGpsDevice.h"
#include "foundation/DeviceStreamBase.h"
#include "foundation/SerialPort.h"
#include "foundation/String.h"
#include "platform/Clock.h"
#include "platform/TestDeviceRoot.h"
#include "support/NmeaFeeder.h"
#include "support/NmeaText.h"
#include "support/PositionLog.h"
#include "tools/SharedDataFile.h"

namespace {

using namespace std::chrono_literals;

// Passes everything to the serial port and counts the writes.
class SpyStream : public DeviceStreamBase {
 public:
  explicit SpyStream(SerialPort& port) : port_(port) {}
  int Open() override {
    ++openCalls;
    return port_.Open();
  }
  int Close() override { return port_.Close(); }
  bool IsOpen() override { return port_.IsOpen(); }
  void GetName(String& name) override { port_.GetName(name); }
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override {
    return port_.Read(buffer, length, count);
  }
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override {
    std::lock_guard<std::mutex> lock(mutex_);
    writes.push_back(std::string(static_cast<const char*>(buffer), length));
    return port_.Write(buffer, length, count);
  }
  std::vector<std::string> Writes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes;
  }

  std::atomic<int> openCalls{0};

 private:
  SerialPort& port_;
  std::mutex mutex_;
  std::vector<std::string> writes;
};

// A stream whose opens answer from a script (then 0), whose reads wait a little and deliver no
// bytes with the given result, and which counts what is done to it.
class ScriptedStream : public DeviceStreamBase {
 public:
  ScriptedStream(std::deque<int> opens, int readResult) : opens_(std::move(opens)), readResult_(readResult) {}
  int Open() override {
    ++openCalls;
    int result = kStreamOk;
    if (!opens_.empty()) {
      result = opens_.front();
      opens_.pop_front();
    }
    open_ = result == kStreamOk;
    return result;
  }
  int Close() override {
    ++closeCalls;
    open_ = false;
    return kStreamOk;
  }
  bool IsOpen() override { return open_; }
  void GetName(String&) override {}
  int Read(void*, std::uint32_t, std::uint32_t& count) override {
    count = 0;
    std::this_thread::sleep_for(20ms);
    return readResult_;
  }
  int Write(const void*, std::uint32_t length, std::uint32_t& count) override {
    ++writeCalls;
    count = length;
    return kStreamOk;
  }

  std::atomic<int> openCalls{0};
  std::atomic<int> closeCalls{0};
  std::atomic<int> writeCalls{0};

 private:
  std::deque<int> opens_;
  int readResult_;
  std::atomic<bool> open_{false};
};

class NmeaOnLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(feeder_.IsReady());
    device_.AttachStream(&port_);
  }
  void TearDown() override {
    feeder_.Stop();
    device_.Stop();
  }

  ce::TestDeviceRoot root_;
  NmeaFeeder feeder_{u"COM5:"};
  SerialPort port_{5, String("")};
  NmeaGpsDevice device_;
  PositionLog log_;
};

TEST_F(NmeaOnLineTest, StartCommandsGoOutByteExactInOneWrite) {
  SpyStream spy(port_);
  device_.AttachStream(&spy);
  device_.Start(&log_);
  for (int i = 0; i < 6000 && feeder_.StartCommandCount() == 0; ++i) std::this_thread::sleep_for(10ms);
  std::string expected;
  for (const char* body : {"PSRF103,00,00,01,01", "PSRF103,01,00,00,01", "PSRF103,02,00,00,01",
                           "PSRF103,03,00,05,01", "PSRF103,04,00,01,01", "PSRF103,05,00,01,01"}) {
    expected += Sentence(body);
  }
  EXPECT_EQ(feeder_.Written(), expected);
  EXPECT_EQ(spy.Writes(), std::vector<std::string>{expected});
  EXPECT_NE(expected.find("*25\r\n$PSRF103,01,00,00,01*25\r\n$PSRF103,02,00,00,01*26\r\n$PSRF103,03,00,05,01*22"),
            std::string::npos);
  device_.Stop();
}

TEST_F(NmeaOnLineTest, ASecondStartMakesNoSecondThreadAndKeepsTheListener) {
  PositionLog other;
  device_.Start(&log_);
  device_.Start(&other);
  feeder_.Play({Sentence("GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")});
  ASSERT_TRUE(log_.WaitFor(1, 60000));
  EXPECT_TRUE(other.Records().empty());
  device_.Stop();
  EXPECT_FALSE(device_.HasThread());
  EXPECT_EQ(device_.Stop(), 0) << "nothing to stop";
}

TEST_F(NmeaOnLineTest, ALongLineIsDroppedAndSilenceReopensTheLine) {
  device_.Start(&log_);
  feeder_.Play({Sentence("GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
                "$GPGSV," + std::string(111, '7') + "\r\n",
                Sentence("GPRMC,123521,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")});
  ASSERT_TRUE(log_.WaitFor(2, 60000));
  const auto silent = std::chrono::steady_clock::now();
  EXPECT_EQ(log_.Records()[1].utc.second, 21);
  // Over 5 s without a fix while the reads time out: closed, reopened, the commands sent again.
  for (int i = 0; i < 6000 && feeder_.StartCommandCount() < 2; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(feeder_.StartCommandCount(), 2);
  EXPECT_GE(std::chrono::steady_clock::now() - silent, 4900ms);
  EXPECT_EQ(log_.Records().size(), 2u);
}

TEST_F(NmeaOnLineTest, AReceiverWithoutRmcGivesNoRecordAndTheLineIsReopenedEveryFiveSeconds) {
  // neo-m8n with its RMC sentences left out (GGA, GSA, GSV, VTG and GLL remain): played in bursts
  // of 20 lines for 6.5 s it gives no record, and the device reopens the line and sends its
  // commands again after 5 s.
  std::vector<std::string> lines;
  for (const std::string& line :
       NmeaFeeder::ReadLog(FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/gpsd/neo-m8n.log"))) {
    if (line.compare(3, 4, "RMC,") != 0) lines.push_back(line);
  }
  ASSERT_GT(lines.size(), 200u);
  device_.Start(&log_);
  NmeaFeeder::Options slow;
  slow.burstLines = 20;
  slow.pauseMs = static_cast<int>(6500 * slow.burstLines / lines.size());
  feeder_.Play(lines, slow);
  ASSERT_TRUE(feeder_.WaitDone(20000));
  EXPECT_TRUE(log_.Records().empty());
  EXPECT_EQ(feeder_.StartCommandCount(), 2);
}

TEST(NmeaDeviceTest, ASourceAnsweringWithoutBytesCountsAsSilent) {
  // A source whose reads succeed with no bytes: after 5 s the stream is closed and reopened and
  // the commands are written again (the loop over empty reads once kept it turning for ever).
  ScriptedStream stream({}, kStreamOk);
  NmeaGpsDevice device;
  PositionLog log;
  device.AttachStream(&stream);
  device.Start(&log);
  for (int i = 0; i < 6000 && stream.writeCalls < 2; ++i) std::this_thread::sleep_for(10ms);
  device.Stop();
  EXPECT_GE(stream.writeCalls, 2);
  EXPECT_GE(stream.openCalls, 2);
  EXPECT_TRUE(log.Records().empty());
}

TEST(NmeaDeviceTest, FailedOpensReportOnceAfterTen) {
  // Opens 3000 ms apart on the test clock. Failure code 1 (port) reports status 4 at the tenth
  // failure in a row, and again after a successful open reset the count; code 10 (configuration)
  // reports status 6 once in the device's life.
  struct Case {
    const char* name;
    std::deque<int> opens;
    std::vector<int> reportsAfterOpen;  // the open count at which each report came
    std::int32_t status;
    bool realPort = false;  // a serial port of the device that has no line behind it
  };
  std::deque<int> twentyPortFailures(20, kStreamError);
  std::deque<int> portWithSuccess(20, kStreamError);
  portWithSuccess.insert(portWithSuccess.begin() + 12, kStreamOk);
  portWithSuccess.insert(portWithSuccess.end(), 3, kStreamError);
  std::deque<int> configurationWithSuccess(12, NmeaGpsDevice::kOpenConfigurationError);
  configurationWithSuccess.push_back(kStreamOk);
  configurationWithSuccess.insert(configurationWithSuccess.end(), 12, NmeaGpsDevice::kOpenConfigurationError);
  const Case cases[] = {
      {"port failures", twentyPortFailures, {10}, PositionRecord::kPortError},
      {"port failures around a success", portWithSuccess, {10, 23}, PositionRecord::kPortError},
      {"configuration failures around a success", configurationWithSuccess, {10},
       PositionRecord::kConfigurationError},
      {"a serial port without its line", twentyPortFailures, {10}, PositionRecord::kPortError, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ce::TestClock clock;
    ce::TestDeviceRoot root;
    ScriptedStream stream(c.opens, kStreamTimeout);
    // The real port counts its opens through a spy around it.
    SerialPort missing(7, String(""));
    SpyStream spy(missing);
    NmeaGpsDevice device;
    PositionLog log;
    device.AttachStream(c.realPort ? static_cast<DeviceStream*>(&spy) : &stream);
    device.Start(&log);
    std::vector<int> reportedAt;
    const int opens = static_cast<int>(c.opens.size());
    auto openCalls = [&] { return c.realPort ? spy.openCalls.load() : stream.openCalls.load(); };
    while (openCalls() < opens) {
      ASSERT_TRUE(clock.WaitForTimedWaiters(1));
      // A report comes before the wait that follows its open.
      if (log.Records().size() > reportedAt.size()) reportedAt.push_back(openCalls());
      std::uint64_t deadline = 0;
      if (clock.NextDeadline(deadline) && deadline > clock.Now()) clock.Advance(deadline - clock.Now());
    }
    ASSERT_TRUE(clock.WaitForTimedWaiters(1));
    device.Stop();
    const std::vector<PositionRecord> records = log.Records();
    ASSERT_EQ(records.size(), c.reportsAfterOpen.size());
    EXPECT_EQ(reportedAt, c.reportsAfterOpen);
    for (const PositionRecord& r : records) {
      EXPECT_EQ(r.fixStatus, c.status);
      EXPECT_FALSE(r.latitudeValid);
    }
  }
}

}  // namespace
