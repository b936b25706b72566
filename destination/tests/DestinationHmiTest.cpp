// The destination controller in the screen component, in this process, on the default skin at
// 480 x 272 with the program's own navigation and position components: the alias tables are made
// once and go once, fixes that another thread reports become the application's active
// destination, nothing of the controller is still registered once the screen component is gone,
// and calls queued for it after its deactivation never run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/AppCore.h"
#include "app/frame/DevicePositionComponent.h"
#include "app/frame/EngineNavigationComponent.h"
#include "app/frame/HmiComponentImpl.h"
#include "app/frame/NavApp.h"
#include "app/frame/StandInComponents.h"
#include "destination/controller/DestinationSC.h"
#include "destination/countries/AliasTables.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/MainThreadInvoker.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "render/IconRegistry.h"
#include "skin/PriorityStateTable.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinToolkitImpl.h"

namespace {

namespace fs = std::filesystem;

// Both validity flags and the fix status are set along with the coordinates, so the record counts
// as a full fix; callers vary only the position and the tick.
PositionRecord Fix(double latitude, double longitude, std::uint32_t tick) {
  PositionRecord record;
  record.fixStatus = PositionRecord::kValidFix;
  record.latitude = latitude;
  record.latitudeValid = 1;
  record.longitude = longitude;
  record.longitudeValid = 1;
  record.SetSpeed(30);
  record.tick = tick;
  return record;
}

// The real alias tables with counters around them, so that the test can tell one creation and one
// removal from repeated calls.
class CountingTables : public AliasTables {
 public:
  bool CreateTables() override {
    ++creates;
    return AliasTables::CreateTables();
  }
  void DestroyTables() override {
    // Counted before the base call, while the country table can still be seen. A call that finds
    // no tables is not counted, so repeated clean-up leaves the count at 1.
    if (GetCountryTable() != nullptr) ++destroys;
    AliasTables::DestroyTables();
  }
  int creates = 0;
  int destroys = 0;
};

// What the position component finds when its Destroy runs, right after the screen component's.
struct AfterScreens {
  bool ran = false;
  // Both findings start as true, the failing value, so a probe that never ran cannot pass for a
  // good result.
  bool destinationMoved = true;
  bool controllerObserves = true;
};

class WatchingPositionComponent : public DevicePositionComponent {
 public:
  // The controller is taken as a reference to the factory's pointer, which stays null until
  // CreateHmi fills it. The component therefore sees the controller whichever of the two is
  // created first.
  WatchingPositionComponent(AfterScreens& after, DestinationSC*& controller)
      : DevicePositionComponent(DeviceMakers()), after_(after), controller_(controller) {}
  // Probes the controller first and hands over to the base class last, because the probe still
  // needs this component's position manager.
  void Destroy(AppCore& core) override {
    if (controller_ != nullptr) {
      after_.ran = true;
      PositionRecord before;
      controller_->GetActiveDestination(before);
      // The latitude 53.60 differs from the test's last fix (about 53.558), so a fix that still
      // got through would show as a changed latitude.
      GetPositionManager()->OnPosition(Fix(53.60, 13.30, 90000));
      PositionRecord now;
      controller_->GetActiveDestination(now);
      after_.destinationMoved = now.latitude != before.latitude;
      controller_->ClearRecordedCalls();
      if (PriorityStateTable* table = core.GetNavigation()->GetStatusTable()) table->SetSlot(0, 7);
      // A slot change can reach the controller as a queued call. Without running the queue here,
      // an empty call list would prove nothing.
      MainThreadInvoker::Instance()->RunQueued();
      after_.controllerObserves = !controller_->GetRecordedCalls().empty();
    }
    DevicePositionComponent::Destroy(core);
  }

 private:
  AfterScreens& after_;
  DestinationSC*& controller_;
};

// Supplies the program's own navigation, screen and position components. The components keep
// pointers and references to members of this factory and to the caller's AfterScreens, so both
// must outlive the application.
class Factory : public StandInComponentFactory {
 public:
  explicit Factory(AfterScreens& after) : StandInComponentFactory(NoWindow()), after_(after) {}
  NavigationComponent* CreateNavigation() override {
    auto* navigation = new EngineNavigationComponent;
    EngineNavigationComponent::Catalogues catalogues;
    catalogues.icons = &icons;
    navigation->SetCatalogues(catalogues);
    return navigation;
  }
  HmiComponent* CreateHmi() override {
    auto* hmi = new HmiComponentImpl;
    HmiParts& parts = hmi->GetParts();
    parts.SetAliasTables(&tables);
    // The screen component's parts take ownership; the raw pointer kept here is for the test and
    // the position component.
    destination = parts.Keep(std::make_unique<DestinationSC>());
    // One controller instance serves all three screens.
    for (int screen : {HmiParts::kDestinationScreen, HmiParts::kDestinationListScreen, HmiParts::kTourScreen}) {
      parts.SetScreen(screen, destination);
    }
    parts.SetDestinationController(destination);
    parts.SetDestinationUnit(destination);
    parts.SetActionTarget("DestinationSC", destination);
    return hmi;
  }
  PositionComponent* CreatePosition() override { return new WatchingPositionComponent(after_, destination); }

  struct NoIcons : IconRegistry {
    const MapIcon* FindIcon(std::int32_t) override { return nullptr; }
    void Lock() override {}
    void Unlock() override {}
  } icons;
  CountingTables tables;
  DestinationSC* destination = nullptr;

 private:
  // Static because it is called for the base class's constructor argument, before this object's
  // own members exist.
  static StandInBehaviour NoWindow() {
    StandInBehaviour behaviour;
    behaviour.window = false;
    return behaviour;
  }
  AfterScreens& after_;
};

class DestinationHmiTest : public ::testing::Test {
 protected:
  // The screen size and module path are process-wide. The module path names the same folder on the
  // device that is filled below the test root on the host, so the skin copied there is the one the
  // program looks for.
  void SetUp() override {
    ce::DeviceConfig device;
    device.screenWidth = 480;
    device.screenHeight = 272;
    device.workArea = {0, 0, 480, 272};
    ce::SetDeviceConfig(device);
    ResetPlatformCaches();
    const fs::path program = fs::path(root_.HostFolder()) / "Storage" / "Velomar";
    fs::create_directories(program / "MapRegions");
    ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
    skinMade_ = CopyDefaultSkin(program);
    SkinToolkitImpl::Install();
    ResetSkinFileSearch();
  }
  // Puts the process-wide settings back, so that later tests in this process do not inherit the
  // screen size, module path or skin toolkit.
  void TearDown() override {
    SkinToolkitImpl::Uninstall();
    ResetSkinFileSearch();
    ce::SetModulePath(u"");
    ce::ResetDeviceConfig();
    ResetPlatformCaches();
  }

  ce::TestDeviceRoot root_;
  bool skinMade_ = false;
};

// Runs the message loop in short slices until the core reports that it has started, then until
// nothing is left to do. Returns false after 60 seconds or as soon as the loop itself returns
// false.
bool RunUntilStarted(AppCore& core) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!core.IsStarted()) {
    if (std::chrono::steady_clock::now() > deadline || !ce::RunFor(50)) return false;
  }
  return ce::RunUntilIdle();
}

TEST_F(DestinationHmiTest, TheControllerFollowsFixesUntilTheScreensGo) {
  ASSERT_TRUE(skinMade_) << "the default skin was not made";
  AfterScreens after;
  // Declared before the application, and so destroyed after it; the counters are still read once
  // the application has cleaned up.
  Factory factory(after);
  NavApp app(factory);
  ASSERT_EQ(app.InitInstance(), 0);
  AppCore& core = *app.GetCore();
  ASSERT_TRUE(RunUntilStarted(core));
  DestinationSC* controller = factory.destination;
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(factory.tables.creates, 1);
  EXPECT_NE(factory.tables.GetProvinceTable(), nullptr);
  EXPECT_EQ(controller->GetState(), 2);

  // No fix yet: no active destination.
  PositionRecord active;
  EXPECT_FALSE(core.GetActiveDestination(active));
  // Fixes of the device's thread: each valid one becomes the last valid position.
  PositionManager* positions = core.GetPosition()->GetPositionManager();
  std::thread device([positions] {
    for (int i = 0; i < 50; ++i) positions->OnPosition(Fix(53.5575 + i * 1e-5, 13.2615, 1000 + i * 1000));
  });
  device.join();
  ASSERT_TRUE(core.GetActiveDestination(active));
  // The last of the 50 fixes has i = 49, which gives 53.5575 + 0.00049 = 53.55799.
  EXPECT_NEAR(active.latitude, 53.5575 + 49 * 1e-5, 1e-9);
  EXPECT_EQ(active.fixStatus, PositionRecord::kValidFix);
  // Empties the queue, since the comparison below expects exactly one recorded call.
  ASSERT_TRUE(ce::RunUntilIdle());

  // A status slot change on another thread reaches the controller on this one...
  controller->ClearRecordedCalls();
  std::thread slot([controller] { controller->OnSlotChanged(5); });
  slot.join();
  ASSERT_TRUE(ce::RunUntilIdle());
  EXPECT_EQ(controller->GetRecordedCalls(), std::vector<std::string>{"posted 32779 5 0"});
  // ...but a call queued for it after its deactivation is dropped.
  controller->ClearRecordedCalls();
  std::thread poster([controller] { controller->OnSlotChanged(4); });
  // Joining before the deactivation ensures that the call was made while the controller was still
  // active; the loop does not run in between, so it is still waiting.
  poster.join();
  controller->Deactivate();
  ASSERT_TRUE(ce::RunUntilIdle());
  const auto& calls = controller->GetRecordedCalls();
  // Looks for this one entry instead of an empty list, so calls recorded by the deactivation
  // itself would not matter.
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "posted 32779 4 0"), calls.end());

  app.ExitInstance();
  app.Cleanup();
  // Without this check the findings below would say nothing about the controller, as the probe is
  // skipped when there is none.
  ASSERT_TRUE(after.ran);
  EXPECT_FALSE(after.destinationMoved) << "the controller still hears the position manager";
  EXPECT_FALSE(after.controllerObserves) << "the controller still observes the status table";
  EXPECT_EQ(factory.tables.destroys, 1);
  EXPECT_EQ(factory.tables.GetCountryTable(), nullptr);
}

}  // namespace
