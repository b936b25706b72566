/*
 * Records a drive twice: from the NMEA device into one position manager's track, then from a
 * player reading that track into a second manager's. Both halves share one private device root and
 * use a Tee to log each record on its way to the manager. The first half has a block of its own,
 * so its device, port and manager are gone before the replay starts.
 */
#include "support/TrackRoundTrip.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/frame/PositionManager.h"
#include "devices/position/GpsSimulationPlayer.h"
#include "devices/position/NmeaGpsDevice.h"
#include "foundation/SerialPort.h"
#include "foundation/String.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "support/NmeaFeeder.h"
#include "support/PositionLog.h"

namespace {

// Keeps every record as the device reported it and hands it on to the position manager.
class Tee : public PositionListener {
 public:
  explicit Tee(PositionManager& manager) : manager_(manager) {}
  void OnPosition(const PositionRecord& record) override {
    // Logged first, so a wait on the log can end before the manager has received the last record.
    log.OnPosition(record);
    manager_.OnPosition(record);
  }
  PositionLog log;

 private:
  PositionManager& manager_;
};

std::string FileText(const std::u16string& devicePath) {
  std::ifstream in(ce::MapDevicePath(devicePath), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TrackRoundTrip RunTrackRoundTrip(const std::vector<std::string>& lines) {
  TrackRoundTrip trip;
  ce::TestDeviceRoot root;
  ce::AddStorageCard(u"SD");
  ce::CreateDirectory(u"\\SD\\tracks", nullptr);
  {
    NmeaFeeder feeder(u"COM5:");
    if (!feeder.IsReady()) return trip;
    SerialPort port(5, String(""));
    NmeaGpsDevice device;
    PositionManager manager;
    Tee tee(manager);
    device.AttachStream(&port);
    device.Start(&tee);
    feeder.Play(lines);
    feeder.WaitDone(600000);
    // The device has read everything once no record came for a while.
    for (std::size_t before = 0;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const std::size_t now = tee.log.Records().size();
      // Ends at the first 300 ms without a new record: counts of 150, 200 and 200 take three
      // rounds.
      if (now == before) break;
      before = now;
    }
    feeder.Stop();
    device.Stop();
    trip.device = tee.log.Records();
    trip.firstTrack = FileText(manager.GetTrackPath());
  }

  // The user's copy in the program's track folder, replayed through a running manager.
  ce::CreateDirectory(u"\\Tracks", nullptr);
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the file before the player starts.
  std::ofstream(ce::MapDevicePath(u"\\Tracks\\drive.trk"), std::ios::binary) << trip.firstTrack;
  PositionManager manager;
  Tee tee(manager);
  GpsSimulationPlayer player;
  player.SetInterval(10);
  player.SetTrackFile("\\Tracks\\drive.trk");
  player.Start(&tee);
  // Two passes and the empty record between them: 200 device records make it wait for 401. A
  // timeout shows only in the size of the replay.
  tee.log.WaitFor(2 * trip.device.size() + 1, 600000);
  player.Stop();
  trip.replay = tee.log.Records();
  trip.secondTrack = FileText(manager.GetTrackPath());
  return trip;
}
