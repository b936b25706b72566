// From an entered address to a calculated route in the whole program, in this process, on the
// default skin and the compiled Neubrandenburg map, with a fix handed to the position manager
// every tick: the free input holds Neubrandenburg, Greifstrasse 12 (standard input chosen in the
// settings, no assisted search); the next step hands the address to the engine's route request, which resolves it, and
// the destination's information state follows; the next step there puts the destination into the
// tour plan, writes "tourplan.xml" and calculates the route, which is accepted; the destination
// is the newest recent destination and the map is asked for. A second start of the program on
// that "tourplan.xml" offers to continue the route.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/NavEngineHost.h"
#include "app/frame/AppCore.h"
#include "app/frame/HmiComponentImpl.h"
#include "app/frame/PositionManager.h"
#include "app/frame/standins/PlaceholderScreen.h"
#include "app/screen/IScreenManager.h"
#include "destination/controller/DestinationSC.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "destination/tourplan/TourPlanModel.h"
#include "guidanceui/GuidanceViewSwitchHandler.h"
#include "foundation/AppServices.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "navengine/NavEngine.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/SkinResourcePath.h"
#include "support/CompiledExtract.h"
#include "support/InProcessDestination.h"
#include "support/InProcessProgram.h"
#include "support/SettingsFolderVolume.h"
#include "support/SteppingProgram.h"

namespace {

constexpr char kNextStepExtract[] = "neubrandenburg-2016.osm.bz2";
// Ticks of 100 ms the resolution and the calculation may take before the test gives up.
constexpr int kNextStepTicks = 900;

using NextStepFactory = DestinationRunFactory;

PositionRecord NextStepFix() {
  // On the Marktplatz, standing.
  PositionRecord record;
  record.fixStatus = PositionRecord::kValidFix;
  record.latitude = 53.5575;
  record.latitudeValid = 1;
  record.longitude = 13.2615;
  record.longitudeValid = 1;
  record.SetSpeed(0);
  record.tick = ce::GetTickCount();
  return record;
}

DestinationSC* NextStepController(NextStepFactory& factory) { return factory.Controller(); }

// The user's steps, one a tick: the address into the free input, "58" once the program is up,
// "58" again once the destination is resolved, then waiting for the accepted route.
class NextStepSteps : public ProgramSteps {
 public:
  explicit NextStepSteps(NextStepFactory& factory) : factory_(factory) {}

  void Next() override {
    if (done) return;
    DestinationSC* controller = NextStepController(factory_);
    if (controller == nullptr) return;
    factory_.position.load()->GetPositionManager()->OnPosition(NextStepFix());
    ++ticks_;
    switch (phase_) {
      case kEnter: {
        // The standard input, not the assisted one the default image's factory settings choose.
        if (AppServices* services = AppServices::Get()) {
          services->GetSettingsStore()->WriteString(String(u"CommonSettings"), String(u"InputMethod"),
                                                    String(u"standardInput"));
        }
        IScreenManager* screens = factory_.hmi.load()->GetSkinHost().GetScreenManager();
        screens->Activate(controller, false, true);
        // The address goes in before the free input form opens: the form shows the input's fields
        // and hands its own texts back when the destination is built.
        FreeTargetController& input = controller->GetFreeInput();
        input.city.AssignWide(u"Neubrandenburg");
        input.street.AssignWide(u"Greifstra\u00dfe");
        input.houseNumber.AssignWide(u"12");
        input.postcode = String();
        controller->GotoState(3, true, false);
        inputState = controller->GetState();
        controller->OnAction("58", nullptr);
        phase_ = kResolving;
        return;
      }
      case kResolving:
        if (controller->GetState() == 11) {
          if (DestinationRecord* current = controller->GetCurrentRecord()) {
            resolved = current->geocodeType != DestinationRecord::kNoCoordinates;
            resolvedStreet = current->GetStreet();
          }
          controller->OnAction("58", nullptr);
          TourPlanModel& plan = controller->GetTourPlan();
          planElements = plan.GetLastIndex() + 1;
          startIsPosition = plan.IsDummy(0);
          if (DestinationRecord* last = plan.GetElement(plan.GetLastIndex())) planDestination = last->GetStreet();
          planWritten = std::filesystem::exists(PlanFile());
          phase_ = kCalculating;
          return;
        }
        break;
      case kCalculating:
        if (controller->GetState() == 19) {
          accepted = true;
          // The accepted route shows the map: the view switch's last view, once it has run.
          auto* toggle = dynamic_cast<GuidanceViewSwitchHandler*>(SkinManager::Instance()->FindActionTarget("MapTurnToggle"));
          mapView = toggle != nullptr ? toggle->GetLastView() : "";
          if (mapView != "map" && ticks_ <= kNextStepTicks) return;
          return Finish();
        }
        break;
    }
    if (ticks_ > kNextStepTicks) {
      finalState = controller->GetState();
      Finish();
    }
  }

  static std::filesystem::path PlanFile() {
    return std::filesystem::path(ce::MapDevicePath(u"\\Storage\\Settings\\Navigation")) / "tourplan.xml";
  }

  std::atomic<bool> done{false};
  int inputState = -1;
  bool resolved = false;
  std::string resolvedStreet;
  int planElements = 0;
  bool startIsPosition = false;
  std::string planDestination;
  bool planWritten = false;
  bool accepted = false;
  int finalState = -1;
  std::string mapView;

 private:
  enum Phase { kEnter, kResolving, kCalculating };

  void Finish() {
    done = true;
    SkinManager::Instance()->InvokeAction("MainMenu", "1", nullptr);
  }

  NextStepFactory& factory_;
  Phase phase_ = kEnter;
  int ticks_ = 0;
};

// The second start: the controller's state once the program is up.
class NextStepContinueSteps : public ProgramSteps {
 public:
  explicit NextStepContinueSteps(NextStepFactory& factory) : factory_(factory) {}
  void Next() override {
    if (done) return;
    DestinationSC* controller = NextStepController(factory_);
    if (controller == nullptr) return;
    state = controller->GetState();
    done = true;
    SkinManager::Instance()->InvokeAction("MainMenu", "1", nullptr);
  }
  std::atomic<bool> done{false};
  int state = -1;

 private:
  NextStepFactory& factory_;
};

TEST(DestinationNextStepEndToEndTest, AnEnteredAddressIsResolvedPlannedAndCalculated) {
  const CompiledExtract map = CompileExtract(kNextStepExtract);
  ASSERT_TRUE(map.error.empty()) << map.error;
  ce::TestDeviceRoot root;
  PrepareDestinationDevice(480, 272, map.bytes);
  ASSERT_FALSE(HasFatalFailure());
  {
    // The image's factory settings choose the assisted input; this device types without it.
    SettingsStore store(String(u"Velomar"), String(u"\\Storage\\Settings\\Navigation\\"), nullptr);
    ASSERT_TRUE(store.WriteString(String(u"CommonSettings"), String(u"InputMethod"), String(u"standardInput")));
    store.Flush();
  }

  NextStepFactory factory;
  NextStepSteps steps(factory);
  g_steps = &steps;
  EXPECT_EQ(RunProgramInProcess(factory), 0);
  g_steps = nullptr;

  ASSERT_TRUE(steps.done) << "the program's screens never came up";
  EXPECT_EQ(steps.inputState, 3) << "the free input";
  EXPECT_TRUE(steps.resolved) << "the request resolved the address";
  EXPECT_EQ(steps.resolvedStreet, "Greifstra\xdf" "e");
  EXPECT_EQ(steps.planElements, 2);
  EXPECT_TRUE(steps.startIsPosition) << "the start is the vehicle's position";
  EXPECT_EQ(steps.planDestination, "Greifstra\xdf" "e");
  EXPECT_TRUE(steps.planWritten);
  EXPECT_TRUE(steps.accepted) << "the route was calculated and accepted; the state at the end: " << steps.finalState;
  EXPECT_EQ(steps.mapView, "map") << "the map is shown once the route is accepted";
  {
    // The program's volume went with its run: the test mounts the file of the settings folder.
    SettingsFolderVolume volume;
    RecentDestinationsDatabase recent(nullptr);
    EXPECT_TRUE(recent.Open());
    DestinationRecord newest;
    EXPECT_TRUE(recent.ReadNext(newest));
    EXPECT_STREQ(newest.GetStreet(), "Greifstra\xdf" "e");
    EXPECT_STREQ(newest.GetHouseNumber(), "12");
    recent.Close();
  }

  // A new start on the plan the first one wrote.
  ASSERT_TRUE(std::filesystem::exists(NextStepSteps::PlanFile()));
  ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  NextStepFactory again;
  NextStepContinueSteps continued(again);
  g_steps = &continued;
  EXPECT_EQ(RunProgramInProcess(again), 0);
  g_steps = nullptr;
  EXPECT_EQ(continued.state, 20) << "the stored route is offered to be continued";
  ResetDestinationDevice();
}

}  // namespace
