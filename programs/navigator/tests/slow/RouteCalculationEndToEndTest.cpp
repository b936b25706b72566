// The route calculation of the destination input in the whole program, in this process, on the
// default skin and the compiled Neubrandenburg map.
// At each screen size: the destination workflow shows the route options screen in its route
// options state; choosing "on foot" there reaches the destination controller's options and the
// registry when the screen goes. A tour of the vehicle's position and the station, started in the
// calculation state, then waits in the request's first step under the progress area until a fix
// handed to the position manager makes the GPS slot usable, and is calculated on foot: the request
// reports its progress, the route is accepted and the map is asked for. The pictures of both
// screens are kept in the build folder (route-calculation-screens/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <vector>
#include <string>

#include "app/NavEngineHost.h"
#include "app/frame/AppCore.h"
#include "app/frame/DevicePositionComponent.h"
#include "app/frame/HmiComponentImpl.h"
#include "app/screen/IScreenManager.h"
#include "destination/controller/DestinationSC.h"
#include "foundation/AppServices.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceInfo.h"
#include "guidanceui/GuidanceViewSwitchHandler.h"
#include "navengine/NavEngine.h"
#include "platform/Device.h"
#include "platform/Png.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "programs/navigator/ProgramComponentFactory.h"
#include "routing/DestinationList.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/NStateIcon.h"
#include "skin/PriorityStateTable.h"
#include "skin/SkinResourcePath.h"
#include "app/frame/standins/PlaceholderScreen.h"
#include "app/frame/PositionManager.h"
#include "destination/tourplan/TourPlanModel.h"
#include "platform/Clock.h"
#include "support/CompiledExtract.h"
#include "support/InProcessProgram.h"
#include "support/SteppingProgram.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr char kRouteCalculationEndToEndExtract[] = "neubrandenburg-2016.osm.bz2";
// Ticks of 100 ms the calculation may take before the test gives up.
constexpr int kCalculationTicks = 600;

class OptionsFactory : public ProgramComponentFactory {
 public:
  NavigationComponent* CreateNavigation() override { return navigation = ProgramComponentFactory::CreateNavigation(); }
  PositionComponent* CreatePosition() override { return position = new SteppingPositionComponent(RunProgramStep); }
  HmiComponent* CreateHmi() override { return hmi = static_cast<HmiComponentImpl*>(ProgramComponentFactory::CreateHmi()); }

  std::atomic<NavigationComponent*> navigation{nullptr};
  std::atomic<DevicePositionComponent*> position{nullptr};
  std::atomic<HmiComponentImpl*> hmi{nullptr};
};

// The status of a request, read under the snapshot's lock.
int RequestState(RouteRequestManager* request, int* percent = nullptr) {
  GuidanceInfo* guidance = request != nullptr ? request->guidance : nullptr;
  if (guidance == nullptr) return -1;
  if (guidance->lock) guidance->lock->Lock();
  int state = -1;
  if (RouteRequestStatus* status = guidance->GetRouteRequestStatus(request->GetId())) {
    state = status->state;
    if (percent != nullptr) *percent = status->progress;
  }
  if (guidance->lock) guidance->lock->Unlock();
  return state;
}

DestinationRecord At(double latitude, double longitude, const char* street) {
  DestinationRecord record;
  record.latitude = latitude;
  record.longitude = longitude;
  record.geocodeType = 1;
  record.SetCity("Neubrandenburg");
  record.SetStreet(street);
  return record;
}

PositionRecord Fix(double latitude, double longitude) {
  PositionRecord record;
  record.fixStatus = PositionRecord::kValidFix;
  record.latitude = latitude;
  record.latitudeValid = 1;
  record.longitude = longitude;
  record.longitudeValid = 1;
  record.SetSpeed(0);
  record.tick = ce::GetTickCount();
  return record;
}

// The user's steps, one a tick once the program's screens are up: "on foot" chosen on the route
// options screen of the destination workflow, then a tour from the vehicle's position to the
// station started in the calculation state. A fix comes only once the request waits for it, then
// one a tick (the status monitor counts a second without one as a lost fix).
class TourSteps : public ProgramSteps {
 public:
  TourSteps(OptionsFactory& factory, std::string optionsPicture, std::string progressPicture)
      : factory_(factory), optionsPicture_(std::move(optionsPicture)), progressPicture_(std::move(progressPicture)) {}

  void Next() override {
    HmiComponentImpl* hmi = factory_.hmi;
    IScreenManager* screens = hmi != nullptr ? hmi->GetSkinHost().GetScreenManager() : nullptr;
    SkinManager* skin = SkinManager::Instance();
    if (screens == nullptr || skin == nullptr || done) return;
    ++ticks_;
    switch (phase_) {
      case kStart: {
        if (screens->GetCurrentScreen() == nullptr) return;  // the start is not through yet
        // The status monitor reports the missing fix after its first seconds; only then does the
        // GPS slot say that there is no usable position.
        PriorityStateTable* table = factory_.navigation.load()->GetStatusTable();
        if (table == nullptr || table->GetSlot(2) == 0) return;
        controller_ = dynamic_cast<DestinationSC*>(static_cast<IFunctionUnit*>(screens->GetObjectById(1)));
        NavEngine* engine = factory_.navigation.load()->GetEngineHost()->GetEngine();
        request_ = engine != nullptr ? engine->GetRouteRequestManager() : nullptr;
        if (controller_ == nullptr || request_ == nullptr) return Finish();
        screens->Activate(controller_, false, true);
        // The route options state of the workflow.
        controller_->GotoState(9, true, false);
        phase_ = kOptions;
        return;
      }
      case kOptions: {
        auto* vehicle = dynamic_cast<DropDown*>(skin->FindElement("VehicleBox"));
        optionsShown = vehicle != nullptr && vehicle->IsVisible() && controller_->GetAreaType() == 18;
        optionsPicture = ce::WriteScreenPng(optionsPicture_);
        if (vehicle == nullptr || vehicle->GetList() == nullptr) return Finish();
        // On foot: the third entry of the vehicle list.
        vehicle->GetList()->Select(2, true);
        phase_ = kLeaveOptions;
        return;
      }
      case kLeaveOptions: {
        // The workflow moves on: the screen stores and goes.
        controller_->GotoState(2, true, false);
        naviMode = controller_->GetRouteOptions().naviMode;
        std::uint32_t value = 99;
        if (SettingsStore* store = AppServices::Get()->GetSettingsStore()) {
          store->ReadDword(String(u"RouteOptions"), String(u"NaviMode"), value, 99);
        }
        storedMode = static_cast<int>(value);
        controller_->SetTourMode(TourPlanModel::kModeSingle, true);
        controller_->GetTourPlan().SetAsPosition(0);
        controller_->GetTourPlan().SetLastElement(At(53.5627, 13.2786, "Bahnhofstrasse"));
        controller_->SelectRequest(request_);
        controller_->GotoState(27, true, false);
        phase_ = kCalculation;
        return;
      }
      case kCalculation:
        break;
    }
    const int state = controller_->GetState();
    if (state == 12 && !fixGiven_) {
      // Waiting in step 1 for a usable fix: the progress area is up, no fix has come yet.
      waitedForFix = RequestState(request_) == 1;
      waitingArea = controller_->GetAreaType();
      progressPicture = ce::WriteScreenPng(progressPicture_);
      fixGiven_ = true;
    }
    if (fixGiven_) factory_.position.load()->GetPositionManager()->OnPosition(Fix(53.5575, 13.2615));
    int percent = 0;
    RequestState(request_, &percent);
    if (percent > highestPercent) highestPercent = percent;
    if (state == 19 || ticks_ > kCalculationTicks) {
      finalState = state;
      requestMode = request_->GetOptions().naviMode;
      auto* toggle = dynamic_cast<GuidanceViewSwitchHandler*>(skin->FindActionTarget("MapTurnToggle"));
      mapView = toggle != nullptr ? toggle->GetLastView() : "";
      // The accepted route asks for the map through a posted action, taken on a later tick.
      if (mapView != "map" && state == 19 && ticks_ <= kCalculationTicks) return;
      Finish();
    }
  }

  std::atomic<bool> done{false};
  bool optionsShown = false;
  bool optionsPicture = false;
  int naviMode = -1;
  int storedMode = -1;
  bool waitedForFix = false;
  int waitingArea = -1;
  bool progressPicture = false;
  int highestPercent = 0;
  int finalState = -1;
  int requestMode = -1;
  std::string mapView;

 private:
  enum Phase { kStart, kOptions, kLeaveOptions, kCalculation };

  void Finish() {
    done = true;
    SkinManager::Instance()->InvokeAction("MainMenu", "1", nullptr);
  }

  OptionsFactory& factory_;
  std::string optionsPicture_;
  std::string progressPicture_;
  Phase phase_ = kStart;
  int ticks_ = 0;
  bool fixGiven_ = false;
  DestinationSC* controller_ = nullptr;
  RouteRequestManager* request_ = nullptr;
};

struct RouteCalculationEndToEndScreenSize {
  const char* name;
  int width, height;
};

class RouteCalculationEndToEndTest : public ::testing::TestWithParam<RouteCalculationEndToEndScreenSize> {
 protected:
  static void SetUpTestSuite() { map_ = new CompiledExtract(CompileExtract(kRouteCalculationEndToEndExtract)); }
  static void TearDownTestSuite() {
    delete map_;
    map_ = nullptr;
  }
  static CompiledExtract* map_;
};

CompiledExtract* RouteCalculationEndToEndTest::map_ = nullptr;

TEST_P(RouteCalculationEndToEndTest, OnFootChosenOnTheOptionsScreenThenATourWaitsForAFixAndIsCalculatedOnFoot) {
  ASSERT_TRUE(map_->error.empty()) << map_->error;
  const RouteCalculationEndToEndScreenSize& size = GetParam();
  ce::TestDeviceRoot root;
  ce::DeviceConfig device;
  device.screenWidth = size.width;
  device.screenHeight = size.height;
  device.workArea = {0, 0, size.width, size.height};
  ce::SetDeviceConfig(device);
  // The program finds the skin of this screen size.
  ResetPlatformCaches();
  ResetSkinFileSearch();
  ASSERT_FALSE(MakeDefaultProgramFolder().empty()) << "the skin generator failed";
  std::ofstream(ce::MapDevicePath(u"\\Storage\\Velomar\\MapRegions\\neubrandenburg.psf"), std::ios::binary)
      .write(reinterpret_cast<const char*>(map_->bytes.data()), static_cast<std::streamsize>(map_->bytes.size()));

  const fs::path kept = BesideTestProgram("route-calculation-screens");
  fs::create_directories(kept);
  OptionsFactory factory;
  TourSteps steps(factory, (kept / (std::string("route-options-") + size.name + ".png")).string(),
                  (kept / (std::string("progress-waiting-for-gps-") + size.name + ".png")).string());
  g_steps = &steps;
  const int code = RunProgramInProcess(factory);
  g_steps = nullptr;
  ce::ResetDeviceConfig();
  ResetPlatformCaches();
  ResetSkinFileSearch();

  EXPECT_EQ(code, 0);
  ASSERT_TRUE(steps.done) << "the program's screens never came up";
  EXPECT_TRUE(steps.optionsShown) << "the route options area with its vehicle list";
  ASSERT_TRUE(steps.optionsPicture);
  // The screen as reviewed (VELOMAR_UPDATE_GOLDEN=1 takes a new picture as the reference).
  const std::string options = std::string("route-options-") + size.name + ".png";
  EXPECT_EQ(CheckShotAgainstGolden(kept / options, options, {}), "");
  EXPECT_EQ(steps.naviMode, RouteOptions::kPedestrian);
  EXPECT_EQ(steps.storedMode, RouteOptions::kPedestrian);
  EXPECT_TRUE(steps.waitedForFix) << "the request waited in its first step";
  EXPECT_EQ(steps.waitingArea, 14) << "under the progress area";
  EXPECT_TRUE(steps.progressPicture);
  EXPECT_GT(steps.highestPercent, 0) << "the calculation reported its progress";
  EXPECT_EQ(steps.finalState, 19) << "the route was accepted";
  EXPECT_EQ(steps.requestMode, RouteOptions::kPedestrian) << "calculated on foot";
  EXPECT_EQ(steps.mapView, "map") << "the map is shown once the route is accepted";
}

INSTANTIATE_TEST_SUITE_P(Sizes, RouteCalculationEndToEndTest,
                         ::testing::Values(RouteCalculationEndToEndScreenSize{"480x272", 480, 272}, RouteCalculationEndToEndScreenSize{"320x240", 320, 240},
                                           RouteCalculationEndToEndScreenSize{"240x320", 240, 320}),
                         [](const ::testing::TestParamInfo<RouteCalculationEndToEndScreenSize>& info) {
                           return std::string("s") + std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
