// Test helper and tool core: plays an NMEA log into a pseudo-terminal that the device sees as a
// serial port ("COMn:"), the way a receiver would, and keeps what the device writes to it.
//
// Playing starts once the device has sent its start commands; "#" lines of the log are skipped.
// The log goes out as fast as the device reads it, or with a pause after every line; a garbling
// option flips bytes. The pseudo-terminal outlives the device's closing and reopening the port.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/PositionRecord.h"
#include "platform/SerialTestPort.h"

class NmeaFeeder {
 public:
  struct Options {
    bool waitForStartCommands = true;
    int pauseMs = 0;         // after every `burstLines` lines
    std::size_t burstLines = 1;
    std::size_t garbleEveryNthByte = 0;  // 0: none
  };

  // The port (for example u"COM5:") in the current device root's registry.
  explicit NmeaFeeder(const std::u16string& portName);
  ~NmeaFeeder();
  NmeaFeeder(const NmeaFeeder&) = delete;
  NmeaFeeder& operator=(const NmeaFeeder&) = delete;

  bool IsReady() const { return line_.IsReady(); }

  // The lines of a log, without "#" lines and empty lines, each ended by CR LF.
  static std::vector<std::string> ReadLog(const std::string& path);

  // Plays the lines on a thread of the feeder's own.
  void Play(std::vector<std::string> lines, Options options);
  void Play(std::vector<std::string> lines) { Play(std::move(lines), Options()); }
  // Waits until every line went out (false after timeoutMs).
  bool WaitDone(int timeoutMs);
  // Ends playing at once (the rest of the log is not sent).
  void Stop();
  // Everything the device wrote so far.
  std::string Written();
  // How often the device's start commands have arrived so far.
  int StartCommandCount();
  // Closes the line, as when the receiver is unplugged.
  void HangUp() { line_.HangUp(); }

 private:
  void Collect(int waitMs);

  ce::SerialTestPort line_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{true};
  std::mutex mutex_;
  std::string written_;
};

// Plays the lines into a fresh NMEA device on a pseudo-terminal ("COM5:" of a private device root)
// as fast as it reads them, and answers every record it reported, in order. Empty when no
// pseudo-terminal could be made.
std::vector<PositionRecord> PlayThroughNmeaDevice(const std::vector<std::string>& lines,
                                                  const NmeaFeeder::Options& options = NmeaFeeder::Options());
