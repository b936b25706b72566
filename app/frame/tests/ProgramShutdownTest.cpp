// The whole program in this process with its own navigation, GPS, position, TMC and voice-input
// components (the others recording stand-ins): the engine runs on its host, the device components
// publish their objects and feed the engine, and fixes and TMC data keep arriving on their
// threads while the program ends. None may reach the engine once it is being destroyed (the
// sanitizer build catches a use after free).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/NavEngineHost.h"
#include "app/frame/AppCore.h"
#include "app/frame/DevicePositionComponent.h"
#include "app/frame/EngineNavigationComponent.h"
#include "app/frame/GpsComponent.h"
#include "app/frame/NavApp.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/RadioTmcComponent.h"
#include "app/frame/StandInComponents.h"
#include "app/frame/VoiceInputComponent.h"
#include "navengine/NavEngine.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "support/RelayTmc.h"

namespace {

// What the running program showed of its engine while it ran.
struct Seen {
  std::atomic<bool> engineRan{false};
  std::atomic<bool> tmcWired{false};
  std::atomic<int> fixes{0};
  std::atomic<int> tmcValues{0};
};

// The position component that, once started, keeps two device threads handing fixes to its
// position manager and a radio thread handing TMC data and events to the receiver, until it is
// deleted (after every component's Destroy, so also after the engine ended).
class FeedingPositionComponent : public DevicePositionComponent {
 public:
  explicit FeedingPositionComponent(Seen& seen) : seen_(seen) {}
  ~FeedingPositionComponent() override {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  bool Start(AppCore& core) override {
    auto* tmc = static_cast<RadioTmcComponent*>(core.GetTmc());
    auto* receiver = tmc != nullptr ? static_cast<RelayTmcReceiver*>(tmc->GetReceiver()) : nullptr;
    NavigationComponent* navigation = core.GetNavigation();
    NavEngineHost* host = navigation != nullptr ? navigation->GetEngineHost() : nullptr;
    seen_.engineRan = host != nullptr && host->GetEngine() != nullptr;
    for (int i = 0; i < 2; ++i) {
      threads_.emplace_back([this, i] {
        PositionRecord record;
        record.fixStatus = PositionRecord::kValidFix;
        record.latitude = 53.557 + i * 0.001;
        record.latitudeValid = 1;
        record.longitude = 13.261;
        record.longitudeValid = 1;
        record.SetSpeed(30);
        while (!stop_) {
          GetPositionManager()->OnPosition(record);
          ++seen_.fixes;
        }
      });
    }
    if (receiver != nullptr) {
      // The relay outlives the receiver, which the TMC component deletes at its Destroy.
      threads_.emplace_back([this, relay = receiver->GetRelay()] {
        for (std::uint32_t value = 1; !stop_; ++value) {
          TmcRecordList none;  // a delivery without records
          relay->Deliver(&none);
          relay->Raise(value & 7, value & 1 ? value : 0);
          ++seen_.tmcValues;
        }
      });
    }
    return DevicePositionComponent::Start(core);
  }
  // The first Destroy of the shutdown that comes after every Start: the wiring is complete.
  void Destroy(AppCore& core) override {
    auto* tmc = static_cast<RadioTmcComponent*>(core.GetTmc());
    NavEngineHost* host = core.GetNavigation()->GetEngineHost();
    seen_.tmcWired = host != nullptr && host->GetEngine() != nullptr && tmc != nullptr &&
                     host->GetTmcInputAdapter().GetTarget() == host->GetEngine()->GetTmcInput() &&
                     tmc->GetTmcService()->GetListenerCount() == 1 && tmc->IsReceiverOpen();
    DevicePositionComponent::Destroy(core);
  }

 private:
  Seen& seen_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

class ProgramShutdownProgramFactory : public StandInComponentFactory {
 public:
  explicit ProgramShutdownProgramFactory(Seen& seen) : seen_(seen) {}
  NavigationComponent* CreateNavigation() override { return new EngineNavigationComponent; }
  IAppComponent* CreateGps() override { return new GpsComponent; }
  PositionComponent* CreatePosition() override { return new FeedingPositionComponent(seen_); }
  TmcComponent* CreateTmc() override {
    return new RadioTmcComponent(std::make_unique<RelayTmcService>(), [](AppCore&) { return new RelayTmcReceiver; });
  }
  IAppComponent* CreateVoiceInput() override { return new VoiceInputComponent; }

 private:
  Seen& seen_;
};

TEST(ProgramShutdownTest, FixesAndTmcDataArrivingWhileTheProgramEndsNeverReachTheEndedEngine) {
  ce::TestDeviceRoot root;
  ce::CreateDirectory(u"\\Storage", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar\\MapRegions", nullptr);
  ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  ce::AddStorageCard(u"SD");
  ce::DeviceConfig config;
  config.libraries = {u"gpstmc.dll"};
  ce::SetDeviceConfig(config);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Seen seen;
    ProgramShutdownProgramFactory factory(seen);
    NavApp app(factory);
    std::atomic<bool> done{false};
    // Closes the window once the HMI started and both feeds ran for a while, as a user would.
    std::thread closer([&] {
      while (!done) {
        const auto calls = factory.Calls();
        const bool started = std::find(calls.begin(), calls.end(), "hmi start") != calls.end();
        if (started && seen.fixes > 200 && seen.tmcValues > 200) {
          if (ce::HWND window = ce::FindWindow(u"VelomarFrame", nullptr)) {
            ce::PostMessage(window, ce::WM_CLOSE, 0, 0);
            return;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    int code = -1;
    EXPECT_EQ(WinMain(app, nullptr, &code), 0);
    done = true;
    closer.join();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(seen.engineRan);
    EXPECT_TRUE(seen.tmcWired) << "the TMC component feeds the host's TMC input";
    EXPECT_GT(seen.fixes, 200);
  }
  ce::ResetDeviceConfig();
  ce::SetModulePath(u"");
}

}  // namespace
