#include "DeviceDrive.h"

#include <chrono>
#include <thread>
#include <vector>

#include "devices/position/NmeaGpsDevice.h"
#include "foundation/SerialPort.h"
#include "foundation/String.h"
#include "platform/TestDeviceRoot.h"
#include "support/NmeaFeeder.h"
#include "support/PositionLog.h"
#include "tools/drivelog/DriveTrack.h"

bool ReadDriveThroughDevice(const std::string& path, DriveTrack& track, std::string& error) {
  track.Clear();
  const std::vector<std::string> lines = NmeaFeeder::ReadLog(path);
  if (lines.empty()) {
    error = "cannot read " + path;
    return false;
  }
  std::vector<PositionRecord> records;
  {
    // A private device whose port COM5: is the pseudo-terminal.
    ce::TestDeviceRoot root;
    NmeaFeeder feeder(u"COM5:");
    if (!feeder.IsReady()) {
      error = "no pseudo-terminal for the receiver";
      return false;
    }
    SerialPort port(5, String(""));
    NmeaGpsDevice device;
    PositionLog log;
    device.AttachStream(&port);
    device.Start(&log);
    feeder.Play(lines);
    feeder.WaitDone(600000);
    // Done once no record came for a while.
    for (std::size_t before = 0;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const std::size_t now = log.Records().size();
      if (now == before) break;
      before = now;
    }
    device.Stop();
    records = log.Records();
  }
  for (const PositionRecord& r : records) {
    if (r.fixStatus != PositionRecord::kValidFix || !r.latitudeValid || !r.longitudeValid || !r.dateValid ||
        r.utc.hour < 0 || r.utc.hour > 23 || r.utc.minute < 0 || r.utc.minute > 59 || r.utc.second < 0 ||
        r.utc.second > 60) {
      continue;
    }
    DriveFix fix;
    fix.timeMs = (r.utc.hour * 3600LL + r.utc.minute * 60LL + r.utc.second) * 1000LL;
    fix.position = GeoCoord(r.latitude, r.longitude);
    fix.speedKmh = r.speedValid ? r.speed : 0.0;
    fix.course = r.courseValid && r.course >= 0.0 && r.course < 360.0 ? r.course : 0.0;
    fix.satellites = r.satellitesValid ? r.satellites : 0;
    fix.year = r.utc.year;
    fix.month = r.utc.month;
    fix.day = r.utc.day;
    track.Append(fix);
  }
  if (track.fixes.empty()) {
    error = "no valid fix in the log";
    return false;
  }
  return true;
}
