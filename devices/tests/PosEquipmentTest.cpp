// The position equipment: which entries exist and which is activated, where each keeps its values,
// what each provider does to its device and stream (COM port names and rates, the GPS driver's
// mode, the track path), and that a switch stops the running device before the next is wired.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/TrackReplay.h"
#include "devices/position/ComPortProvider.h"
#include "devices/position/MultiGpsProvider.h"
#include "devices/position/PosEquipment.h"
#include "devices/position/PosEquipmentManager.h"
#include "devices/position/PosProvider.h"
#include "devices/position/TrackFileProvider.h"
#include "foundation/File.h"
#include "foundation/SerialPort.h"
#include "foundation/String.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/GpsDriver.h"
#include "platform/Paths.h"
#include "platform/SerialTestPort.h"
#include "platform/TestDeviceRoot.h"
#include "app/frame/tests/support/ClosedStream.h"
#include "app/tests/support/MemorySettings.h"
#include "support/EquipmentOwner.h"

namespace {

// Holds the number of the chosen entry and the values of entries 0, 1 and 5.
constexpr const char16_t* kEquipmentSection = u"PosEquipmentConfig";
// Holds the values of entries 2 and 3, the two that use the GPS driver.
constexpr const char16_t* kDriverSection = u"HKLM,Drivers\\GPS\\MultiGPS1";

// What the fake devices were asked, in order, across devices: "<id> start", "<id> stop",
// "<id> attach".
using EventLog = std::vector<std::string>;

// Writes each start, stop and attach to a log shared with the other fakes, so that a test can
// check the order of calls between devices and not just within one.
class FakeDevice : public PositionDevice {
 public:
  FakeDevice(int id, EventLog& log) : id_(id), log_(log) {}
  // The listener is ignored: the fake delivers no positions, it only shows that it was started.
  void Start(PositionListener*) override { log_.push_back(std::to_string(id_) + " start"); }
  int Stop() override {
    log_.push_back(std::to_string(id_) + " stop");
    return 0;
  }
  int AttachStream(DeviceStream* stream) override {
    log_.push_back(std::to_string(id_) + " attach");
    // Kept so that a test can compare the stream a device was wired to with the one its entry
    // should use.
    stream_ = stream;
    return 0;
  }
  void GetName(String& name) override { name = String("fake"); }
  DeviceStream* GetStream() const { return stream_; }

 private:
  int id_;
  // A reference, so the log must outlive the device; the fixture declares events_ ahead of the
  // fakes for this reason.
  EventLog& log_;
  DeviceStream* stream_ = nullptr;
};

// Stands in for the track player. Start, stop and attach go to an inner FakeDevice with id 2, so
// they appear in the same log, while the track path and the number of times one was given are kept
// here.
class FakeReplay : public TrackReplay {
 public:
  explicit FakeReplay(EventLog& log) : device_(2, log) {}
  void Start(PositionListener* listener) override { device_.Start(listener); }
  int Stop() override { return device_.Stop(); }
  int AttachStream(DeviceStream* stream) override { return device_.AttachStream(stream); }
  void GetName(String& name) override { name = String("replay"); }
  // Only notes the path and opens nothing, so a path without a file behind it can be given too.
  void SetTrackFile(const char* path) override {
    track = path;
    ++given;
  }
  // Returns the path given last, whether it came from the provider or straight from a test.
  std::string GetTrackName() override { return track; }
  void SetInterval(int) override {}
  int GetInterval() override { return 0; }
  void Rewind() override {}
  DeviceStream* GetStream() const { return device_.GetStream(); }

  std::string track;
  int given = 0;  // SetTrackFile calls: each starts the track over

 private:
  FakeDevice device_;
};

// Maps a null narrow buffer to an empty string, since a std::string must not be built from a null
// pointer.
std::string PosEquipmentNarrow(const String& text) {
  const String narrow(kEncodingNarrow, text);
  return narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "";
}

std::string PortName(SerialPort& port) {
  String name;
  port.GetName(name);
  return PosEquipmentNarrow(name);
}

// Wires a whole set of position equipment from fakes, a real SerialPort and settings in memory.
// Devices 1, 2 and 4 are the GPS driver, the track player and the NMEA receiver. The manager is
// not created here, so that each test can first set names, stored values and the device
// configuration that Create reads.
class PosEquipmentTest : public testing::Test {
 protected:
  PosEquipmentTest() {
    ce::ResetDeviceConfig();
    ce::ResetGpsDriver();
    owner_.settings = &settings_;
    owner_.devices.Add(1, static_cast<PositionDevice*>(&driver_));
    owner_.devices.Add(2, static_cast<PositionDevice*>(&replay_));
    owner_.devices.Add(4, static_cast<PositionDevice*>(&nmea_));
    // Streams 0 and 5 are the same SerialPort object. A name or rate set through the COM-port
    // entry is therefore also what the GPS driver entries find on their stream.
    owner_.streams.Add(0, static_cast<DeviceStream*>(&port_));
    owner_.streams.Add(5, static_cast<DeviceStream*>(&port_));
    owner_.streams.Add(3, static_cast<DeviceStream*>(&bluetooth_));
  }
  ~PosEquipmentTest() override {
    // The manager goes first, while the registry and settings it was created with still exist.
    // Then the position manager lets go of its device and stream before the members behind them
    // are destroyed.
    manager_.Destroy();
    owner_.positions.SetDevice(nullptr, nullptr);
    ce::ResetGpsDriver();
    ce::ResetDeviceConfig();
  }

  // The casts are not checked at run time, so the id must be that of an entry the manager
  // registered.
  PosEquipment* Entry(int id) { return static_cast<PosEquipment*>(static_cast<EquipmentEntry*>(owner_.equipment.Find(id))); }
  // Follows the entry pointer without a null test: call it only after Create and for an entry that
  // exists.
  PosProvider* Provider(int id) { return Entry(id)->GetProvider(); }
  // The chosen entry lies in the equipment section, while the ids of the wired device and stream
  // lie in CommonSettings. A value that was never written reads as 0xDEAD, which equals none of
  // the expected ids.
  std::uint32_t Stored(const char16_t* name) {
    std::uint32_t value = 0;
    settings_.ReadDword(name == std::u16string(u"PosEquipment") ? kEquipmentSection : u"CommonSettings", name, value,
                        0xDEAD);
    return value;
  }

  ce::TestDeviceRoot root_;
  // Members are destroyed in reverse order: the manager first, then the owner, and the devices,
  // streams and settings that the owner points to after them. Keep this order when adding members.
  EventLog events_;
  FakeDevice driver_{1, events_};
  FakeReplay replay_{events_};
  FakeDevice nmea_{4, events_};
  SerialPort port_{1, String("GPS")};
  ClosedStream bluetooth_;
  MemorySettings settings_;
  TestEquipmentOwner owner_;
  PosEquipmentManager manager_;
};

TEST_F(PosEquipmentTest, EntriesExistByTheirNameTextsAndTheStoredChoiceFallsBackToEntryThree) {
  struct Case {
    const char* what;
    bool named;
    std::int64_t stored;  // -2: nothing stored
    std::vector<std::int32_t> entries;
    std::int32_t active;  // the entry whose device and stream end up in the position manager
  };
  // The order in which the manager lists its entries, which is not the numeric one. There is no
  // entry 4, though 4 is a device id.
  const std::vector<std::int32_t> all = {2, 3, 1, 5, 0};
  // Without name texts only entry 3 exists, so even a stored 5 falls back to it. With names, -1
  // and 4 fall back as well, because no entry has those numbers.
  const Case cases[] = {
      {"no names, nothing stored", false, -2, {3}, 3},
      {"no names, entry 4 stored", false, 4, {3}, 3},
      {"no names, entry 5 stored", false, 5, {3}, 3},
      {"names, nothing stored", true, -2, all, 3},
      {"names, -1 stored", true, -1, all, 3},
      {"names, entry 4 stored", true, 4, all, 3},
      {"names, entry 5 stored", true, 5, all, 5},
      {"names, entry 0 stored", true, 0, all, 0},
      {"names, entry 1 stored", true, 1, all, 1},
      {"names, entry 2 stored", true, 2, all, 2},
  };
  struct Wiring {
    PositionDevice* device;
    DeviceStream* stream;
    std::uint32_t deviceId, streamId;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so the entries, settings and texts of the previous case are
    // removed before the next one is set up.
    manager_.Destroy();
    settings_ = MemorySettings();
    owner_.texts.clear();
    if (c.named) owner_.NameEveryEntry();
    // The choice is stored as an unsigned number, so -1 goes in as 0xFFFFFFFF. -2 writes nothing
    // and leaves the value absent.
    if (c.stored != -2) settings_.numbers[{kEquipmentSection, u"PosEquipment"}] = static_cast<std::uint32_t>(c.stored);

    EXPECT_TRUE(manager_.Create(owner_));
    EXPECT_EQ(manager_.GetEquipmentIds(), c.entries);
    for (std::int32_t id : c.entries) EXPECT_NE(Entry(id), nullptr) << id;
    EXPECT_EQ(owner_.equipment.Count(), static_cast<int>(c.entries.size()));

    // Entries 2 and 3 both end in the last branch, the driver device on the serial port. The track
    // entry needs no stream, so its stream is null and the stored stream id is 0xFFFFFFFF.
    const Wiring wiring = c.active == 0   ? Wiring{&nmea_, &bluetooth_, 4, 3}
                          : c.active == 1 ? Wiring{&replay_, nullptr, 2, 0xFFFFFFFF}
                          : c.active == 5 ? Wiring{&nmea_, &port_, 4, 5}
                                          : Wiring{&driver_, &port_, 1, 0};
    EXPECT_EQ(owner_.positions.GetDevice(), wiring.device);
    // The entry that was activated is written back, so after a fallback the stored 4 or -1 has
    // become 3.
    EXPECT_EQ(Stored(u"PosEquipment"), static_cast<std::uint32_t>(c.active));
    EXPECT_EQ(Stored(u"PosDevice"), wiring.deviceId);
    EXPECT_EQ(Stored(u"PosDeviceStream"), wiring.streamId);
    // The stream is read from the fake itself, which shows that it was really attached and not
    // merely noted in the settings.
    const DeviceStream* attached = wiring.device == &nmea_     ? nmea_.GetStream()
                                   : wiring.device == &replay_ ? replay_.GetStream()
                                                               : driver_.GetStream();
    EXPECT_EQ(attached, wiring.stream);
  }
  manager_.Destroy();
  EXPECT_EQ(owner_.equipment.Count(), 0) << "the entries leave the registry with the manager";
}

TEST_F(PosEquipmentTest, EachEntryLoadsItsValuesFromItsOwnPlace) {
  owner_.NameEveryEntry();
  struct Case {
    std::int32_t id;
    const char16_t* section;
    const char16_t* prefix;
  };
  const Case cases[] = {{0, kEquipmentSection, u"00000000-"}, {1, kEquipmentSection, u"00000001-"},
                        {2, kDriverSection, u"00000002-"},    {3, kDriverSection, u"00000003-"},
                        {5, kEquipmentSection, u"00000005-"}};
  for (const Case& c : cases) {
    const std::u16string prefix = c.prefix;
    // The place this entry must not read from, filled below with different values under the same
    // names.
    const std::u16string other = c.section == std::u16string(kDriverSection) ? kEquipmentSection : kDriverSection;
    // Id and name differ from entry to entry, so values loaded into the wrong entry would show:
    // entry 5 gets 7455 and "name 5".
    settings_.numbers[{c.section, prefix + u"Id"}] = 7450 + c.id;
    settings_.texts[{c.section, prefix + u"OptionalName"}] = u"name " + std::u16string(1, u'0' + c.id);
    settings_.texts[{c.section, prefix + u"SettingsString"}] = u"settings";
    // The same names in the other place must not be read.
    settings_.numbers[{other, prefix + u"Id"}] = 1;
    settings_.texts[{other, prefix + u"OptionalName"}] = u"wrong";
  }
  ASSERT_TRUE(manager_.Create(owner_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const PosEquipmentDescriptor& persisted = Entry(c.id)->GetPersisted();
    EXPECT_EQ(persisted.id, 7450 + c.id);
    EXPECT_EQ(PosEquipmentNarrow(persisted.name), "name " + std::to_string(c.id));
    EXPECT_EQ(PosEquipmentNarrow(persisted.settings), "settings");
  }
  // Nothing stored: id -1, empty texts.
  settings_ = MemorySettings();
  // The values are loaded when the manager creates its entries, so it has to be created again to
  // see the emptied settings. The assignment replaced the contents of settings_ in place, so the
  // owner's pointer to it still holds.
  manager_.Destroy();
  ASSERT_TRUE(manager_.Create(owner_));
  EXPECT_EQ(Entry(5)->GetPersisted().id, -1);
  EXPECT_TRUE(Entry(5)->GetPersisted().name.IsEmpty());
  // An entry 5 without a stored id counts as not configured.
  EXPECT_FALSE(Provider(5)->IsConfigured());
  EXPECT_TRUE(Provider(2)->IsConfigured()) << "the GPS driver entries count as configured always";
}

TEST_F(PosEquipmentTest, ConfigureSavesTheThreeValuesAndSaveFailsWhenAnyWriteFails) {
  owner_.NameEveryEntry();
  ASSERT_TRUE(manager_.Create(owner_));
  // Collects the codes so that both their value and their number can be checked.
  struct Listener : PosConfigListener {
    void OnListChanged(int code) override { codes.push_back(code); }
    std::vector<int> codes;
  } listener;
  const PosEquipmentDescriptor chosen(7461, String("COM4 38400"), String("4"));
  EXPECT_TRUE(Provider(5)->Configure(chosen, false, &listener));
  // A successful configure is reported exactly once, with code 2.
  EXPECT_EQ(listener.codes, std::vector<int>{2});
  EXPECT_EQ((settings_.numbers[{kEquipmentSection, u"00000005-Id"}]), 7461u);
  EXPECT_EQ((settings_.texts[{kEquipmentSection, u"00000005-OptionalName"}]), u"COM4 38400");
  EXPECT_EQ((settings_.texts[{kEquipmentSection, u"00000005-SettingsString"}]), u"4");
  EXPECT_EQ(Entry(5)->GetPersisted().id, 7461);

  // Kept persisted: the current values are saved, the persisted ones stay.
  EXPECT_TRUE(Provider(5)->Configure(PosEquipmentDescriptor(7450, String("x"), String("1")), true, nullptr));
  EXPECT_EQ(Entry(5)->GetPersisted().id, 7461);
  // The stored id is now 7450 while the persisted descriptor in memory still says 7461: with the
  // flag set, the two differ on purpose.
  EXPECT_EQ((settings_.numbers[{kEquipmentSection, u"00000005-Id"}]), 7450u);

  // One write fails at a time while the other two succeed, so a Save that looked only at its last
  // write would be caught.
  for (const char16_t* failing : {u"00000005-Id", u"00000005-OptionalName", u"00000005-SettingsString"}) {
    SCOPED_TRACE(PosEquipmentNarrow(String(failing)));
    settings_.failing = {failing};
    EXPECT_FALSE(Provider(5)->Save());
  }
  settings_.failing.clear();
  EXPECT_TRUE(Provider(5)->Save());
  owner_.settings = nullptr;
  EXPECT_FALSE(Provider(5)->Save()) << "without settings nothing is saved";
}

TEST_F(PosEquipmentTest, ComPortIdsNameThePortAndItsRateButAnOpenPortKeepsItsName) {
  owner_.NameEveryEntry();
  ASSERT_TRUE(manager_.Create(owner_));
  struct Case {
    std::int32_t id;
    const char* name;
    std::uint32_t baud;
  };
  // From 7450 to 7476 each port has three ids in a row, for 4800, 9600 and 38400 baud. 7461 is 11
  // past the start: 11 / 3 = 3 gives the fourth port, COM4, and remainder 2 gives 38400. 7449,
  // 7477 and -1 lie outside the range and give COM1 at 9600. 7468 must stay last, because the
  // steps after the loop expect COM7 at 4800.
  for (const Case& c : {Case{7461, "COM4:", 38400}, Case{7451, "COM1:", 9600}, Case{7477, "COM1:", 9600},
                        Case{7450, "COM1:", 4800}, Case{7476, "COM9:", 38400}, Case{7449, "COM1:", 9600},
                        Case{-1, "COM1:", 9600}, Case{7468, "COM7:", 4800}}) {
    SCOPED_TRACE(c.id);
    Provider(5)->Configure(PosEquipmentDescriptor(c.id, String(), String()), false, nullptr);
    EXPECT_EQ(PortName(port_), c.name);
    EXPECT_EQ(port_.GetBaudRate(), c.baud);
  }
  // Now COM7: open it and try to rename it.
  ce::SerialTestPort line(u"COM7:");
  // The test line is the far end of COM7; with it in place, opening the port succeeds.
  ASSERT_TRUE(line.IsReady());
  ASSERT_EQ(port_.Open(), 0);
  Provider(5)->Configure(PosEquipmentDescriptor(7461, String(), String()), false, nullptr);
  EXPECT_EQ(PortName(port_), "COM7:");
  // The rate stays as well: 7461 would otherwise have set COM4 at 38400.
  EXPECT_EQ(port_.GetBaudRate(), 4800u);
  port_.Close();
}

TEST_F(PosEquipmentTest, TheGpsDriverEntriesSendTheirModeOnTheDriversOwnPort) {
  ce::DeviceConfig config;
  // The driver is switched on before Create, because entry 3 is activated there and already uses
  // it.
  config.gpsDriver = true;
  ce::SetDeviceConfig(config);
  owner_.NameEveryEntry();
  ASSERT_TRUE(manager_.Create(owner_));
  struct Case {
    std::int32_t entry;
    const char* settings;
    std::int32_t port;
  };
  // Entry 3 takes its port from a settings string of one or two digits. Three digits, an empty
  // text or a letter give port 1. Entry 2 uses port 1 even when its settings say 12.
  for (const Case& c : {Case{3, "12", 12}, Case{3, "123", 1}, Case{3, "7", 7}, Case{3, "", 1}, Case{3, "x", 1},
                        Case{2, "12", 1}, Case{2, "", 1}}) {
    SCOPED_TRACE(std::to_string(c.entry) + " \"" + c.settings + "\"");
    // The COM-port entry renamed the shared port last: the mode still reaches the driver.
    Provider(5)->Configure(PosEquipmentDescriptor(7461, String(), String()), false, nullptr);
    // Clears what earlier rounds and the activation in Create recorded, so that exactly one mode
    // must be found below.
    ce::ResetGpsDriver();
    EXPECT_TRUE(Provider(c.entry)->Configure(PosEquipmentDescriptor(-1, String(), String(c.settings)), false, nullptr));
    const auto modes = ce::GetGpsDriverModes();
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], (std::pair<std::int32_t, std::int32_t>(1, c.port)));
    // The port was COM4: a moment ago, so the provider must have renamed it to the driver's port.
    EXPECT_EQ(PortName(port_), "GPS1:");
    EXPECT_FALSE(port_.IsOpen()) << "the mode is sent on a port opened for it";
  }
}

TEST_F(PosEquipmentTest, TheTrackPathIsTheNameWhenItExistsElseInTheProgramsTracksFolder) {
  ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  ASSERT_TRUE(ce::AddStorageCard(u"SD"));
  ce::CreateDirectory(u"\\SD\\tracks", nullptr);
  {
    // The only track that really exists here; the first two names below refer to it.
    File track(String(u"\\SD\\tracks\\drive.trk"), ce::GENERIC_WRITE, 0, ce::CREATE_ALWAYS, ce::FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(track.Open(), kStreamOk);
  }
  owner_.NameEveryEntry();
  ASSERT_TRUE(manager_.Create(owner_));
  // Nothing was stored for this entry, so it has no track name yet.
  EXPECT_FALSE(Provider(1)->IsConfigured());
  struct Case {
    const char* name;
    const char* path;
  };
  // The second name differs from the file only in case: it is still found, and is passed on as
  // written. The bare drive.trk does not exist as a path, so it is placed in the Tracks folder
  // beside the program, without asking whether the file is there.
  for (const Case& c : {Case{"\\SD\\tracks\\drive.trk", "\\SD\\tracks\\drive.trk"},
                        Case{"\\sd\\TRACKS\\drive.trk", "\\sd\\TRACKS\\drive.trk"},
                        Case{"drive.trk", "\\Storage\\Velomar\\Tracks\\drive.trk"}}) {
    SCOPED_TRACE(c.name);
    Provider(1)->Configure(PosEquipmentDescriptor(-1, String(c.name), String()), false, nullptr);
    EXPECT_EQ(replay_.track, c.path);
    EXPECT_TRUE(Provider(1)->IsConfigured()) << "a track entry is configured by its name";
  }
}

// The entry starts again before each route calculation. The track chosen last drives: one given to
// the player since (the GPS simulation screen's choice) becomes the entry's choice, saved for the
// next start; a track the player already replays goes on where it is.
TEST_F(PosEquipmentTest, TheTrackChosenLastDrivesWhenTheTrackEntryStartsAgain) {
  ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  owner_.NameEveryEntry();
  // Choice and track name are stored before Create, so that Create itself activates the track
  // entry and hands over the path.
  settings_.numbers[{kEquipmentSection, u"PosEquipment"}] = 1;
  settings_.texts[{kEquipmentSection, u"00000001-OptionalName"}] = u"west.trk";
  ASSERT_TRUE(manager_.Create(owner_));
  ASSERT_EQ(owner_.positions.GetDevice(), &replay_);
  EXPECT_EQ(replay_.track, "\\Storage\\Velomar\\Tracks\\west.trk") << "not a file: a name in the program's tracks folder";
  // Counts how often a path was handed over. Giving the same path again would start the track
  // over, so the count matters as much as the name.
  EXPECT_EQ(replay_.given, 1);

  ASSERT_TRUE(Entry(1)->Activate());
  EXPECT_EQ(replay_.given, 1) << "the same track goes on where it is";

  // The file has to exist, because a full path is taken as it stands only then; otherwise it would
  // be treated as a name inside the Tracks folder.
  for (const char16_t* folder : {u"\\Storage", u"\\Storage\\Velomar", u"\\Storage\\Velomar\\Tracks"}) {
    ce::CreateDirectory(folder, nullptr);
  }
  {
    File east(String(u"\\Storage\\Velomar\\Tracks\\east.trk"), ce::GENERIC_WRITE, 0, ce::CREATE_ALWAYS,
              ce::FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(east.Open(), kStreamOk);
  }
  // Bypasses the provider, so the entry still holds west.trk when it is activated next. This call
  // itself raises the count to 2.
  replay_.SetTrackFile("\\Storage\\Velomar\\Tracks\\east.trk");  // chosen on the simulation screen
  ASSERT_TRUE(Entry(1)->Activate());
  EXPECT_EQ(replay_.track, "\\Storage\\Velomar\\Tracks\\east.trk");
  // Still 2: the entry took over the player's track and did not hand it back, which would have
  // started it over.
  EXPECT_EQ(replay_.given, 2);
  EXPECT_EQ(PosEquipmentNarrow(Entry(1)->GetPersisted().name), "\\Storage\\Velomar\\Tracks\\east.trk");
  // Stored as well, so the next Create would begin with this track.
  EXPECT_EQ((settings_.texts[{kEquipmentSection, u"00000001-OptionalName"}]), u"\\Storage\\Velomar\\Tracks\\east.trk");

  // A track chosen in the settings after that is the last one.
  Provider(1)->Configure(PosEquipmentDescriptor(-1, String("north.trk"), String()), false, nullptr);
  ASSERT_TRUE(Entry(1)->Activate());
  EXPECT_EQ(replay_.track, "\\Storage\\Velomar\\Tracks\\north.trk");
  // Only one more for both calls: Configure hands over the new path, and Activate then finds the
  // player already on it.
  EXPECT_EQ(replay_.given, 3);
}

TEST_F(PosEquipmentTest, ASwitchStopsTheRunningDeviceBeforeTheNextIsConfiguredAndWired) {
  owner_.NameEveryEntry();
  // Stored before Create, so that the NMEA device is already running when the switch begins.
  settings_.numbers[{kEquipmentSection, u"PosEquipment"}] = 5;
  ASSERT_TRUE(manager_.Create(owner_));
  ASSERT_EQ(owner_.positions.GetDevice(), &nmea_);
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back(), "4 start");

  // The screens' way: select, then configure; the NMEA device is stopped before the driver
  // device takes its place, and nothing starts until the manager is told.
  events_.clear();
  EXPECT_EQ(Provider(3)->Select(), 1);
  // The old device stops before the new one gets its stream, and there is no start in the log:
  // Select leaves that to a later step.
  EXPECT_EQ(events_, (EventLog{"4 stop", "1 attach"}));

  // Activate: stop, configure, wire, start.
  events_.clear();
  ASSERT_TRUE(Entry(5)->Activate());
  // The driver device is asked to stop twice although it was not started after Select, so a device
  // must accept a stop while idle. What counts is that both stops come before the NMEA device is
  // attached and started.
  EXPECT_EQ(events_, (EventLog{"1 stop", "1 stop", "4 attach", "4 start"}));
  EXPECT_EQ(Stored(u"PosEquipment"), 5u);
}

}  // namespace
