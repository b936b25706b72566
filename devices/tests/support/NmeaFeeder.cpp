/*
 * Sends prepared NMEA lines to a simulated serial port from a thread of its own and gathers what
 * the device writes back. Play starts the thread; Stop and WaitDone deal with it through two
 * atomic flags, and the gathered text is shared under a mutex. PlayThroughNmeaDevice joins the
 * feeder to a device and a listener and uses a marker fix to tell when the log has been read
 * through.
 */
#include "support/NmeaFeeder.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "devices/position/NmeaGpsDevice.h"
#include "foundation/SerialPort.h"
#include "foundation/String.h"
#include "platform/TestDeviceRoot.h"
#include "support/NmeaText.h"
#include "support/PositionLog.h"

NmeaFeeder::NmeaFeeder(const std::u16string& portName) : line_(portName) {}

NmeaFeeder::~NmeaFeeder() { Stop(); }

std::vector<std::string> NmeaFeeder::ReadLog(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Gives every line the same ending, whether the log was saved with LF or CR LF.
    lines.push_back(line + "\r\n");
  }
  return lines;
}

void NmeaFeeder::Collect(int waitMs) {
  // Held while reading, so that two readers never interleave their pieces.
  std::lock_guard<std::mutex> lock(mutex_);
  written_ += line_.Receive(65536, waitMs);
}

std::string NmeaFeeder::Written() {
  // Collect takes the same non-recursive mutex, so it has to return before the lock here is taken.
  Collect(0);
  std::lock_guard<std::mutex> lock(mutex_);
  return written_;
}

// Searches the whole text gathered so far, so commands that arrived in two pieces still count.
int NmeaFeeder::StartCommandCount() {
  const std::string all = Written();
  const std::string commands = NmeaGpsDevice::kStartCommands;
  int count = 0;
  for (std::size_t at = all.find(commands); at != std::string::npos; at = all.find(commands, at + 1)) ++count;
  return count;
}

void NmeaFeeder::Play(std::vector<std::string> lines, Options options) {
  // Comes first because it sets both flags to true, and because assigning to a thread that was not
  // joined would end the program.
  Stop();
  stop_ = false;
  done_ = false;
  thread_ = std::thread([this, lines = std::move(lines), options] {
    if (options.waitForStartCommands) {
      while (!stop_ && StartCommandCount() == 0) Collect(20);
    }
    // Counts bytes across lines: with garbleEveryNthByte 100 and lines of 70 bytes, the first
    // changed byte is the 30th of the second line. Line ends are not spared.
    std::size_t sent = 0;
    std::size_t index = 0;
    for (const std::string& text : lines) {
      if (stop_) break;
      std::string bytes = text;
      if (options.garbleEveryNthByte > 0) {
        for (char& c : bytes) {
          if (++sent % options.garbleEveryNthByte == 0) c = static_cast<char>(c ^ 0x5A);
        }
      }
      if (!line_.Send(bytes)) break;
      Collect(0);
      if (options.pauseMs > 0 && ++index % std::max<std::size_t>(options.burstLines, 1) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.pauseMs));
      }
    }
    // Reached after a stop or a failed send too, so the flag means that the thread has finished
    // sending, not that every line went out.
    done_ = true;
  });
}

bool NmeaFeeder::WaitDone(int timeoutMs) {
  for (int waited = 0; !done_ && waited < timeoutMs; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done_;
}

void NmeaFeeder::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  done_ = true;
}

std::vector<PositionRecord> PlayThroughNmeaDevice(const std::vector<std::string>& lines,
                                                  const NmeaFeeder::Options& options) {
  ce::TestDeviceRoot root;
  NmeaFeeder feeder(u"COM5:");
  if (!feeder.IsReady()) return {};
  SerialPort port(5, String(""));
  NmeaGpsDevice device;
  PositionLog log;
  device.AttachStream(&port);
  device.Start(&log);
  feeder.Play(lines, options);
  feeder.WaitDone(600000);
  // The device reads in order: once a fix sent after the log has come, so has every record of the
  // log, however slowly a busy machine let the device read. Its date is one no receiver log holds;
  // a line end first closes whatever line a garbled last byte left open.
  NmeaFeeder::Options unchanged;
  unchanged.waitForStartCommands = false;
  feeder.Play({"\r\n", Sentence("GPRMC,235959,A,0000.000,N,00000.000,E,0.0,0.0,311299,,")}, unchanged);
  const auto endOfLog = [](const PositionRecord& r) { return r.utc.year == 2099 && r.utc.month == 12 && r.utc.day == 31; };
  const bool ended = log.WaitForRecord(endOfLog, 600000);
  feeder.Stop();
  device.Stop();
  std::vector<PositionRecord> records = log.Records();
  // Drops the marker and whatever follows it. After a timeout there is no marker to find, and the
  // records that did come are returned as they are.
  if (ended) {
    records.erase(std::find_if(records.begin(), records.end(), endOfLog), records.end());
  }
  return records;
}
