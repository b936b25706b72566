// The device-side components of the application core: what they publish in the core's
// registries, the TMC component's receiver and its wiring to the engine host's TMC input, the
// track replay, and the switch of the outside sound output on the device's port BTU4:.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/TmcInputAdapter.h"
#include "app/frame/AppCore.h"
#include "app/frame/BtuComponent.h"
#include "app/frame/DevicePositionComponent.h"
#include "app/frame/GpsComponent.h"
#include "app/frame/RadioTmcComponent.h"
#include "app/frame/StandInComponents.h"
#include "app/frame/VoiceInputComponent.h"
#include "foundation/DeviceStreamBase.h"
#include "foundation/SerialPort.h"
#include "foundation/String.h"
#include "support/ClosedStream.h"
#include "support/RecordingTrackReplay.h"
#include "support/RelayTmc.h"
#include "platform/Device.h"
#include "platform/TestDeviceRoot.h"

namespace {

// A device that delivers nothing and counts its deletion.
class CountedReceiver : public PositionDevice {
 public:
  explicit CountedReceiver(int& deleted) : deleted_(deleted) {}
  ~CountedReceiver() override { ++deleted_; }
  void Start(PositionListener*) override {}
  int Stop() override { return 0; }
  int AttachStream(DeviceStream*) override { return 0; }
  void GetName(String& name) override { name = String("counted"); }

 private:
  int& deleted_;
};

class DeviceComponentsTest : public testing::Test {
 protected:
  ce::TestDeviceRoot root_;
  StandInComponentFactory factory_;
  AppCore core_{factory_};
};

TEST_F(DeviceComponentsTest, GpsAndPositionComponentsPublishTheirObjectsUnderTheirIds) {
  auto bluetooth = std::make_unique<ClosedStream>();
  DeviceStream* bluetoothStream = bluetooth.get();
  GpsComponent gps(std::move(bluetooth));
  ASSERT_TRUE(gps.Create(core_));
  ServiceRegistry& streams = core_.GetStreamRegistry();
  EXPECT_EQ(streams.Count(), 3);
  DeviceStream* port = &gps.GetGpsPort();
  EXPECT_EQ(streams.Find(0), port);
  EXPECT_EQ(streams.Find(5), port);
  EXPECT_EQ(streams.Find(3), bluetoothStream);
  String name;
  gps.GetGpsPort().GetName(name);
  EXPECT_STREQ(String(kEncodingNarrow, name).GetNarrow(), "GPS1:");
  EXPECT_TRUE(gps.Start(core_));

  // The receiver and the GPS driver device come from the makers the program hands in, once.
  int made = 0;
  int deleted = 0;
  int driverDeleted = 0;
  DevicePositionComponent::DeviceMakers makers;
  makers.receiver = [&]() -> PositionDevice* {
    ++made;
    return new CountedReceiver(deleted);
  };
  makers.gpsDriver = [&]() -> PositionDevice* { return new CountedReceiver(driverDeleted); };
  RecordingTrackReplay* replay = nullptr;
  makers.trackReplay = [&]() -> TrackReplay* { return replay = new RecordingTrackReplay; };
  DevicePositionComponent position(makers);
  ASSERT_TRUE(position.Create(core_));
  ServiceRegistry& devices = core_.GetDeviceRegistry();
  EXPECT_EQ(devices.Count(), 3);
  ASSERT_NE(position.GetGpsDriverDevice(), nullptr);
  EXPECT_EQ(devices.Find(1), position.GetGpsDriverDevice());
  ASSERT_NE(replay, nullptr);
  EXPECT_EQ(devices.Find(2), static_cast<PositionDevice*>(replay));
  ASSERT_NE(position.GetReceiver(), nullptr);
  EXPECT_EQ(devices.Find(4), position.GetReceiver());
  EXPECT_EQ(made, 1);
  EXPECT_NE(position.GetPositionManager(), nullptr);

  // The track replay becomes the position manager's device, started with the manager as its
  // listener after it got the interval and the track.
  position.StartTrackReplay("\\Nav\\Tracks\\a.trk", 7, 500);
  EXPECT_EQ(position.GetPositionManager()->GetDevice(), replay);
  EXPECT_EQ(replay->GetStartCount(), 1);
  EXPECT_EQ(replay->GetListener(), position.GetPositionManager());
  EXPECT_EQ(replay->GetTrackName(), "\\Nav\\Tracks\\a.trk");
  EXPECT_EQ(replay->GetInterval(), 500);

  position.Destroy(core_);
  EXPECT_EQ(position.GetPositionManager()->GetDevice(), nullptr);
  EXPECT_EQ(position.GetTrackReplay(), nullptr);
  EXPECT_EQ(devices.Find(2), nullptr) << "the deleted replay stays out of the registry";
  EXPECT_EQ(position.GetReceiver(), nullptr);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(devices.Find(4), nullptr) << "the deleted receiver stays out of the registry";
  EXPECT_EQ(driverDeleted, 1);
  EXPECT_EQ(devices.Find(1), nullptr) << "the deleted driver device stays out of the registry";
  gps.Destroy(core_);

  // Without makers (or when they make nothing) ids 1, 2 and 4 are published as null, and so is
  // stream 3 without a Bluetooth stream.
  GpsComponent withoutBluetooth;
  ASSERT_TRUE(withoutBluetooth.Create(core_));
  EXPECT_EQ(streams.Find(3), nullptr);
  withoutBluetooth.Destroy(core_);
  DevicePositionComponent withoutReceiver;
  ASSERT_TRUE(withoutReceiver.Create(core_));
  EXPECT_EQ(devices.Count(), 3);
  EXPECT_EQ(devices.Find(1), nullptr);
  EXPECT_EQ(devices.Find(2), nullptr);
  EXPECT_EQ(devices.Find(4), nullptr);
  withoutReceiver.StartTrackReplay("\\Nav\\Tracks\\a.trk", 0, 500);
  EXPECT_EQ(withoutReceiver.GetPositionManager()->GetDevice(), nullptr);
  withoutReceiver.Destroy(core_);
}

TEST_F(DeviceComponentsTest, TmcComponentOpensTheReceiverWhereTheDeviceCarriesItsLibrary) {
  struct Case {
    bool library;
    bool open;
    std::uint32_t state;
  };
  for (const Case& c : {Case{false, false, 0}, Case{true, true, 1}}) {
    SCOPED_TRACE(c.library ? "with gpstmc.dll" : "without gpstmc.dll");
    ce::DeviceConfig config;
    if (c.library) config.libraries = {u"gpstmc.dll"};
    ce::SetDeviceConfig(config);
    RadioTmcComponent tmc(std::make_unique<RelayTmcService>(), [](AppCore&) { return new RelayTmcReceiver; });
    EXPECT_FALSE(tmc.IsReceiverOpen());
    EXPECT_TRUE(tmc.Create(core_)) << "Create succeeds whatever the receiver answers";
    EXPECT_EQ(tmc.IsReceiverOpen(), c.open);
    EXPECT_EQ(tmc.GetReceiverState(), c.state);
    // With a service, traffic is what the receiver behind it gives; the component's own flag
    // does not count.
    tmc.SetTrafficAvailable(true);
    EXPECT_EQ(tmc.IsTrafficAvailable(), c.open);
    tmc.Destroy(core_);
    EXPECT_FALSE(tmc.IsReceiverOpen());
    EXPECT_EQ(tmc.GetReceiverState(), 0u);
    EXPECT_FALSE(tmc.IsTrafficAvailable());
  }
  ce::ResetDeviceConfig();
  // Without a service, the component's own flag answers.
  RadioTmcComponent bare(nullptr, nullptr);
  EXPECT_FALSE(bare.IsTrafficAvailable());
  bare.SetTrafficAvailable(true);
  EXPECT_TRUE(bare.IsTrafficAvailable());
}

// The TMC input adapter the navigation component would give out, recording what reaches it.
class RecordingTmcInput : public TmcInput {
 public:
  void OnData(TmcRecordList* records) override { calls += "d" + std::to_string(records->size()) + " "; }
  void OnEvent(std::uint32_t value) override { calls += "e" + std::to_string(value) + " "; }
  void OnEventWithParam(std::uint32_t value, std::uint32_t param) override {
    calls += "p" + std::to_string(value) + "," + std::to_string(param) + " ";
  }
  std::string calls;
};

TEST_F(DeviceComponentsTest, TmcComponentFeedsTheHostsTmcInputFromStartUntilDestroy) {
  ce::DeviceConfig config;
  config.libraries = {u"gpstmc.dll"};
  ce::SetDeviceConfig(config);
  TmcInputAdapter adapter;
  RecordingTmcInput input;
  adapter.SetTarget(&input);
  RelayTmcReceiver* receiver = nullptr;
  RadioTmcComponent tmc(std::make_unique<RelayTmcService>(), [&](AppCore&) { return receiver = new RelayTmcReceiver; });
  ASSERT_TRUE(tmc.Create(core_));
  ASSERT_NE(receiver, nullptr);
  TmcRecordList none;
  TmcRecordList two(2, nullptr);
  receiver->Deliver(&two);  // no listener yet
  // Start takes the adapter from the core's navigation component (the program's test of the
  // whole core shows that); the stand-in here has none, so the service gets it directly.
  tmc.GetTmcService()->AddListener(&adapter);
  tmc.GetTmcService()->SetStateObserver(&adapter);
  receiver->Deliver(&two);
  receiver->Raise(3, 0);
  receiver->Raise(4, 9);
  EXPECT_EQ(input.calls, "d2 e3 p4,9 ");
  tmc.GetTmcService()->RemoveListener(&adapter);
  tmc.GetTmcService()->SetStateObserver(nullptr);
  receiver->Deliver(&none);
  receiver->Raise(6, 0);
  EXPECT_EQ(input.calls, "d2 e3 p4,9 ");
  tmc.Destroy(core_);
  EXPECT_EQ(tmc.GetReceiver(), nullptr) << "the component deletes its receiver";
  ce::ResetDeviceConfig();
}

// The component holds the service it was given from its making to its deletion, and touches it
// in none of its operations.
TEST_F(DeviceComponentsTest, VoiceInputComponentHoldsItsServiceAndDoesNothingElse) {
  class CountingService : public IVoiceInputService {
   public:
    explicit CountingService(int& deleted) : deleted_(deleted) {}
    ~CountingService() override { ++deleted_; }
    std::int32_t Reserved0() override { return 0; }
    std::int32_t Reserved1(std::int32_t value) override { return value; }
    bool AddListener(VoiceInputListener*) override { return true; }
    bool RemoveListener(VoiceInputListener*) override { return false; }
    void SetEngine(VoiceRecogniser*) override {}
    VoiceRecogniser* GetEngine() override { return nullptr; }

   private:
    int& deleted_;
  };
  int deleted = 0;
  auto service = std::make_unique<CountingService>(deleted);
  IVoiceInputService* held = service.get();
  auto voice = std::make_unique<VoiceInputComponent>(std::move(service));
  EXPECT_EQ(voice->GetService(), held);
  EXPECT_TRUE(voice->Create(core_));
  EXPECT_TRUE(voice->Start(core_));
  voice->Destroy(core_);
  EXPECT_EQ(voice->GetService(), held);
  EXPECT_EQ(deleted, 0);
  voice.reset();
  EXPECT_EQ(deleted, 1);
}

// The switch writes 1 before the sound and 0 after it on BTU4:; disabled, On writes nothing.
TEST_F(DeviceComponentsTest, BtuComponentSwitchesTheOutputOnItsPort) {
  ce::SetDeviceConfig(ce::DeviceConfig{});
  struct Step {
    const char* what;
    int enabled;  // -1: unchanged
    bool on;      // On, else Off
    int result;
    const char* output;  // all bytes so far
  };
  const Step steps[] = {
      {"on", -1, true, 0, "\x01"},
      {"off", -1, false, 0, "\x01\x00"},
      {"disabled on", 0, true, 0, "\x01\x00"},
      {"disabled off", -1, false, 0, "\x01\x00\x00"},
      {"enabled again", 1, true, 0, "\x01\x00\x00\x01"},
  };
  BtuComponent btu;
  EXPECT_TRUE(btu.IsEnabled());
  EXPECT_EQ(btu.On(), 3) << "closed port";
  ASSERT_EQ(btu.Open(), 0);
  std::size_t length = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.enabled >= 0) btu.SetEnabled(static_cast<std::uint8_t>(step.enabled));
    EXPECT_EQ(step.on ? btu.On() : btu.Off(), step.result);
    length += step.on && !btu.IsEnabled() ? 0 : 1;
    EXPECT_EQ(ce::GetDeviceActivity().btuOutput, std::string(step.output, length));
  }
  btu.Close();
  EXPECT_FALSE(btu.IsOpen());
  EXPECT_EQ(ce::GetDeviceActivity().btuOutput, std::string("\x01\x00\x00\x01\x00", 5)) << "Close writes 0";
  ce::ResetDeviceConfig();
}

}  // namespace
