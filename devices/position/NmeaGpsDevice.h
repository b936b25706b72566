// The position device of GPS receivers that send NMEA 0183 text over a byte stream (a serial port
// or a Bluetooth link): it opens the stream, asks the receiver for its sentences with SiRF rate
// commands, assembles lines and turns GGA and RMC sentences into one PositionRecord per RMC,
// reported to its listener on its own worker thread. It reads the talkers of every satellite
// system ("$GPRMC", "$GNRMC", "$GLRMC", ...) alike, and RMC sentences up to NMEA 4.1.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "app/PositionDevice.h"
#include "foundation/Runnable.h"

class BufferedStreamReader;
class StreamWriter;
class Thread;

class NmeaGpsDevice : public PositionDevice, private Runnable {
 public:
  static constexpr std::uint32_t kLineBytes = 100;
  static constexpr std::uint32_t kRingBytes = 1024;
  static constexpr std::uint32_t kReadTimeoutMs = 2000;
  static constexpr std::uint32_t kIdleMs = 100;
  static constexpr std::uint32_t kRetryMs = 3000;
  // Without an RMC for longer than this while the reads time out, the link counts as lost.
  static constexpr std::uint32_t kLinkLossMs = 5000;
  // Failed opens in a row before one record reports them.
  static constexpr int kFailuresBeforeReport = 10;
  static constexpr int kReported = -1000;
  static constexpr int kOpenConfigurationError = 10;
  static constexpr int kStopped = 8;
  static constexpr int kThreadPriority = 2;
  // Plausible limits of what a receiver reports; values beyond them are not valid
  // (nmea::WithinLimit).
  static constexpr double kMaxLatitude = 90.0;
  static constexpr double kMaxLongitude = 180.0;
  static constexpr double kMaxCourse = 360.0;
  static constexpr double kMaxSpeedKmh = 2000.0;
  static constexpr double kMaxHdop = 1000.0;
  static constexpr int kMaxSatellites = 99;
  static constexpr int kMaxAltitudeMetres = 100000;
  static constexpr int kMinDateYear = 2005;

  // The six start sentences with their checksums, as one write.
  static const char kStartCommands[];

  NmeaGpsDevice();
  ~NmeaGpsDevice() override;
  NmeaGpsDevice(const NmeaGpsDevice&) = delete;
  NmeaGpsDevice& operator=(const NmeaGpsDevice&) = delete;

  // PositionDevice.
  void Start(PositionListener* listener) override;
  int Stop() override;
  int AttachStream(DeviceStream* stream) override;
  void GetName(String& name) override;

  // Line assembly: takes one received byte; true when it completed an RMC line that filled the
  // record. A line of 100 bytes without line feed is dropped.
  bool TakeByte(char byte, PositionRecord& record);
  // Parses one line (up to and including its line feed; changed in place). True for an RMC that
  // filled the record; a GGA is held for the next RMC of any talker. An RMC that repeats the fix
  // just reported under another talker (a receiver sending "$GPRMC" and "$GNRMC" each second)
  // gives no second record.
  bool ParseSentence(PositionRecord& record, char* line);

  bool HasThread() const { return thread_ != nullptr; }

 private:
  void Step(Thread* thread) override;
  // Opens the stream when needed, sends the start commands and reads: true with a new fix.
  bool ReadPosition(PositionRecord& record);
  // Writes the start commands in one write: 0, or the write's error (the stream is then closed).
  int SendStartCommands();
  // Reads bytes until a fix (0), a failed read or a stop (the read's result or 8).
  int ReadBytes(PositionRecord& record);
  bool ExtractLine(PositionRecord& record);
  // Counts a failed open; reports `status` once after kFailuresBeforeReport in a row.
  void CountFailure(int& counter, std::int32_t status);
  bool Stopping() const;
  void ClearHeldGga();
  // True when an RMC of this talker, time and date fields repeats the last reported fix, which
  // came whole under another talker.
  bool RepeatsReportedFix(const char* talker, const char* time, const char* date) const;
  void RememberReportedFix(const PositionRecord& record, const char* talker, const char* time, const char* date);

  PositionListener* listener_ = nullptr;
  char line_[kLineBytes] = {};
  std::uint32_t lineLength_ = 0;
  int openFailures_ = kFailuresBeforeReport;
  int configurationFailures_ = kFailuresBeforeReport;
  // Held from the last GGA until the next RMC.
  std::int32_t heldSatellites_ = 0;
  bool heldSatellitesValid_ = false;
  float heldHdop_ = 0.0f;
  bool heldHdopValid_ = false;
  double heldAltitude_ = 0.0;
  bool heldAltitudeValid_ = false;
  // The last reported RMC: its talker, its time and date fields as sent, and whether its record
  // lacked nothing.
  char lastFixTalker_[3] = {};
  std::string lastFixTime_;
  std::string lastFixDate_;
  bool lastFixWhole_ = false;
  Thread* thread_ = nullptr;
  DeviceStream* stream_ = nullptr;
  StreamWriter* writer_ = nullptr;
  BufferedStreamReader* reader_ = nullptr;
};
