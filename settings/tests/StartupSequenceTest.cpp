// The settings unit's start-up sequence on a fixture skin: which start-up screens a start shows
// (or none), the fatal screens of too little memory and unusable map data, the start after a
// region change, the function unit opened at the end, the getting-started question, and the
// first-start date that makes the update reminder due a year later.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/screen/tests/support/FakeEngine.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "devices/position/PosEquipment.h"
#include "devices/tests/support/EquipmentOwner.h"
#include "foundation/CalendarTime.h"
#include "foundation/SettingsStore.h"
#include "guidance/RouteRequestStatus.h"
#include "settings/SettingSC.h"
#include "settings/tests/support/PosEquipmentDoubles.h"
#include "settings/tests/support/RecordingScreens.h"

namespace {

// The block opened by "Skins {" is left open here, because Make adds the notice form and the
// closing brace after it. EulaArea takes its text from 8005, which Make puts in the skin only for
// a device with an agreement. The id 119 is the action the tests send to move on.
constexpr char kStartupSequenceForms[] = R"(
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  QuitNextMenu { B { class : skintext; id : 119; text : next; } }
  EulaArea { T { class : skintext; id : 1; textid : 8005; } }
  HardwareConfigArea { T { class : skintext; id : 1; text : hardware; } }
  UpdateReminderArea { T { class : skintext; id : 10191; text : old; } }
  GettingStartedQuestionForm { T { class : skintext; id : 1; text : help; } }
  FatalErrorArea { Title { class : skintext; id : 1; text : none; } ErrorMessage { class : skintext; id : 2; text : none; } }
)";
// Kept apart from the other forms so that Make can leave it out. With the form in the skin, the
// sequence stops at area 35.
constexpr char kNoticeForm[] = "  StVOArea { T { class : skintext; id : 1; text : notice; } }\n";

// Used both as the key of the registered equipment and as the stored "PosEquipment" value. The two
// must agree, or the stored selection would not name the entry the fixture registered.
constexpr std::int32_t kEntry = 5;

// Records the actions a target receives.
class Target : public ActionTarget {
 public:
  // A null action is recorded as an empty string, since a std::string must not be built from a
  // null pointer.
  bool OnAction(const char* action, SkinElement*) override {
    actions.push_back(action ? action : "");
    return true;
  }
  std::vector<std::string> actions;
};

// A test calls Make, writes the stored flags the case needs, then calls Start on the returned unit
// and looks at the area, step and overlay. The settings stay in the device's folder between two
// Makes of one test, so a second Make acts as the next start of the same device.
class StartupSequenceTest : public SkinHostFixture {
 protected:
  // The unit and host go first, while the base fixture they were built on is still set up.
  void TearDown() override {
    Release();
    SkinHostFixture::TearDown();
  }
  // The unit holds plain pointers to the store and the host, so it is deactivated and destroyed
  // before them. The flush lets the next store that Make opens find the values written so far. The
  // null checks allow a call before the first Make and a second call in a row.
  void Release() {
    if (unit_) unit_->Deactivate();
    unit_.reset();
    if (store_) store_->Flush();
    store_.reset();
    if (host_ && host_->IsInitialised()) host_->Exit();
    host_.reset();
  }

  // The tests fill this by position, so the order of the fields matters: {true, false, false, ""}
  // is a device with an agreement, no notice and no position settings. An empty {} gives a
  // configured device with an agreement and no notice.
  struct Device {
    bool agreement = true;   // the skin has text 8005
    bool notice = false;     // the skin has "StVOArea"
    bool configured = true;  // the selected equipment has its settings
    std::string strings;     // more skin texts
    const char* helpApp = nullptr;  // the skin value "HelpApp"
  };
  // The unit over a skin and settings store made for the device, its equipment entry registered.
  SettingSC& Make(const Device& device) {
    // Ends the previous unit before its skin is rewritten. A reference returned by an earlier Make
    // is invalid from here on.
    Release();
    std::string forms = std::string("Skins\n{\n") + kStartupSequenceForms + (device.notice ? kNoticeForm : "") + "}\n";
    const std::string agreement = device.agreement ? R"(8005 : "Terms";)" : "";
    WriteSkin(std::string(kAreaTexts) + agreement + device.strings, forms);
    if (device.helpApp) {
      const std::string file = device_.HostFolder() + "/Skins/VMSkin.skn";
      std::ifstream in(file);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The 20 characters replaced are exactly "framename : Velomar;", giving for example
      // "framename : Velomar; HelpApp : Viewer.exe;". If the skin no longer held that text, find
      // would return npos and replace would throw std::out_of_range.
      text.replace(text.find("framename : Velomar;"), 20, std::string("framename : Velomar; HelpApp : ") + device.helpApp + ";");
      std::ofstream(file) << text;
    }
    std::filesystem::create_directories(device_.HostFolder() + "/Settings");
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Settings\\"), nullptr);
    host_ = std::make_unique<SkinHost>(&settings_);
    EXPECT_TRUE(host_->Init());
    // Created once per test and kept over later Makes, because the equipment list holds a plain
    // pointer to it under kEntry.
    if (!equipment_) {
      auto provider = std::make_unique<ScriptedProvider>();
      equipment_ = std::make_unique<PosEquipment>(kEntry, -1, 105, nullptr, std::move(provider));
      owner_.equipment.Add(kEntry, static_cast<EquipmentEntry*>(equipment_.get()));
    }
    // Set on each Make, as the equipment object is shared by the cases of a test. An empty string
    // stands for a device whose position hardware is not yet configured.
    equipment_->GetPersisted().settings = String(device.configured ? "12" : "");
    store_->WriteDword(String(u"PosEquipmentConfig"), String(u"PosEquipment"), kEntry);
    unit_ = std::make_unique<SettingSC>(store_.get());
    unit_->SetSkinHost(host_.get());
    unit_->SetExitHandler([this](int code) { exits_.push_back(code); });
    // The lambda reads the member when it is called, so the value counts at that moment and not at
    // the time of Make.
    unit_->SetRegionListCheck([this] { return regionsChanged_; });
    SettingsUnitContext context;
    context.screens = &screens_;
    context.equipment = &owner_.equipment;
    context.engine = &engine_;
    unit_->Init(context);
    return *unit_;
  }
  // Goes to the store of the latest Make, so a Make must come first. Values written between Make
  // and Start still take part in the start.
  void Write(const char16_t* section, const char16_t* name, std::uint32_t value) {
    store_->WriteDword(String(section), String(name), value);
  }
  // A missing value reads as 0, the same as a stored 0. Use Has where the difference matters.
  std::uint32_t Read(const char16_t* section, const std::u16string& name) {
    std::uint32_t value = 0;
    store_->ReadDword(String(section), String(name.c_str()), value, 0);
    return value;
  }
  bool Has(const char16_t* section, const char16_t* name) {
    std::uint32_t value = 0;
    return store_->ReadDword(String(section), String(name), value, 0);
  }
  int Overlay() { return unit_->GetOverlayInfo().priority; }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingSC> unit_;
  TestEquipmentOwner owner_;
  std::unique_ptr<PosEquipment> equipment_;
  RecordingScreens screens_;
  FakeEngine engine_;
  bool regionsChanged_ = false;
  std::vector<int> exits_;
};

}  // namespace

TEST_F(StartupSequenceTest, TheFlagsDecideBetweenNoScreenAndTheFirstScreenDue) {
  struct Case {
    const char* name;
    Device device;
    bool accepted;      // AcceptedEula 1
    bool updateDue;     // ShowUpdateScreen 1
    bool regionsDue;
    int area;           // the first screen; 17 (the settings' default) when none
  };
  // Most rows change one thing against "set up". Without text 8005 the agreement is skipped
  // although it was not accepted. The last row has several screens due at once and shows that the
  // agreement comes first.
  const Case cases[] = {
      {"set up", {}, true, false, false, 17},
      {"no agreement in the skin", {false, false, true, ""}, false, false, false, 17},
      {"agreement", {}, false, false, false, 34},
      {"notice", {true, true, true, ""}, true, false, false, 35},
      {"no position", {true, false, false, ""}, true, false, false, 14},
      {"regions", {}, true, false, true, 44},
      {"update", {}, true, true, false, 40},
      {"agreement before all", {true, true, false, ""}, false, true, true, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    regionsChanged_ = c.regionsDue;
    SettingSC& unit = Make(c.device);
    // Both flags are written even when 0, because the values of the case before are still in the
    // settings.
    Write(u"CommonSettings", u"AcceptedEula", c.accepted ? 1 : 0);
    Write(u"CommonSettings", u"ShowUpdateScreen", c.updateDue ? 1 : 0);
    unit.Start();
    EXPECT_EQ(unit.GetAreaType(), c.area);
    const bool none = c.area == 17;
    EXPECT_EQ(unit.IsStartupFinished(), none);
    // Only a start without a screen is held to a step, 9, where the sequence has ended.
    EXPECT_EQ(unit.GetStartupStep(), none ? 9 : unit.GetStartupStep());
    EXPECT_EQ(Overlay(), none ? 0 : SettingSC::kOverlayPriority);
    if (!none) {
      EXPECT_EQ(unit.GetMenuType(), 7);
    }
  }
}

TEST_F(StartupSequenceTest, NextWalksThroughTheScreensDueAndTheEndReleasesTheOverlay) {
  // Keeps the region screen, area 44, out of the expected walk.
  regionsChanged_ = false;
  SettingSC& unit = Make({true, true, false, ""});
  Write(u"CommonSettings", u"ShowUpdateScreen", 1);
  unit.Start();
  ASSERT_EQ(unit.GetAreaType(), 34);
  // Agreement, notice, position hardware, update reminder, then the end.
  for (int area : {35, 14, 40, 17}) {
    // Each press leaves the current screen and shows the next one due: 34 to 35, 14, 40 and then
    // 17, the end.
    EXPECT_TRUE(unit.OnAction("119", nullptr));
    EXPECT_EQ(unit.GetAreaType(), area);
  }
  EXPECT_EQ(Read(u"CommonSettings", u"AcceptedEula"), 1u);
  // The device was made without position settings, so passing the hardware screen is what has set
  // this.
  EXPECT_TRUE(unit.IsPositionConfigured());
  EXPECT_TRUE(unit.IsStartupFinished());
  EXPECT_EQ(Overlay(), 0);
}

TEST_F(StartupSequenceTest, TooLittleMemoryEndsOnTheFatalScreen) {
  struct Case {
    ce::DWORD available;
    const char* limit;  // text 8007; null: none
    int area;           // 36: fatal; 17: started
  };
  // The start passes when the available memory is at least the limit. A missing or empty text 8007
  // falls back to 4145152, so 4145152 starts and 4145151, one byte less, is fatal.
  const Case cases[] = {
      {5000000, "5000000", 17},  // equal to the limit passes
      {4999999, "5000000", 36},
      {4145152, nullptr, 17},
      {4145151, nullptr, 36},
      {4145151, "", 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.available) + " " + (c.limit ? c.limit : "(none)"));
    ce::DeviceConfig device;
    device.screenWidth = 320;
    device.screenHeight = 240;
    device.workArea = {0, 0, 320, 240};
    device.availablePhysical = c.available;
    // Has to come before Start, which judges the memory. The config begins as a new DeviceConfig,
    // so the screen size and work area are given along with the memory.
    ce::SetDeviceConfig(device);
    // A null limit leaves text 8007 out of the skin, while "" puts it in with no content. Both
    // cases are needed.
    const std::string limit = c.limit ? std::string("8007 : \"") + c.limit + "\";" : "";
    SettingSC& unit = Make({true, false, true, limit});
    Write(u"CommonSettings", u"AcceptedEula", 1);
    unit.Start();
    EXPECT_EQ(unit.GetAreaType(), c.area);
    EXPECT_EQ(unit.IsMemoryOk(), c.area == 17);
    if (c.area == 36) {
      EXPECT_EQ(unit.GetMenuType(), 12);
      EXPECT_EQ(Overlay(), SettingSC::kOverlayPriority);
      EXPECT_FALSE(unit.IsStartupFinished());
    }
  }
}

TEST_F(StartupSequenceTest, RouteJobStatusesOfUnusableMapsEndOnTheirFatalScreens) {
  GuidanceInfo guidance;
  engine_.guidance = &guidance;
  struct Job {
    std::int32_t id;
    std::int32_t state;
    std::int32_t result;
  };
  struct Case {
    const char* name;
    std::vector<Job> jobs;
    int area;
  };
  // A 901 leads to area 41 only if no job is in a state other than 5: with job 2 in state 1 the
  // unit starts normally. A 900 leads to area 42 even beside such a job. When both codes occur and
  // both jobs are in state 5, 901 wins.
  const Case cases[] = {
      {"all failed, one 901", {{1, 5, 901}, {2, 5, 191}}, 41},
      {"one job in another state", {{1, 5, 901}, {2, 1, 0}}, 17},
      {"900 with another state", {{1, 5, 900}, {2, 1, 0}}, 42},
      {"901 and 900 all failed", {{1, 5, 901}, {2, 5, 900}}, 41},
      {"none failed", {{1, 0, 0}}, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<MessageJob>> jobs;
    engine_.jobs.clear();
    for (const Job& job : c.jobs) {
      jobs.push_back(std::make_unique<MessageJob>(job.id, nullptr));
      // The engine gets plain pointers; the jobs belong to the local vector and end with this pass
      // of the loop.
      engine_.jobs.push_back(jobs.back().get());
      RouteRequestStatus* status = guidance.GetRouteRequestStatus(job.id);
      ASSERT_NE(status, nullptr);
      status->state = job.state;
      status->resultCode = job.result;
    }
    SettingSC& unit = Make({});
    Write(u"CommonSettings", u"AcceptedEula", 1);
    unit.Start();
    EXPECT_EQ(unit.GetAreaType(), c.area);
    if (c.area != 17) {
      EXPECT_EQ(unit.GetMenuType(), 12);
    }
    // Ends the unit while the jobs it can reach through the engine still exist.
    Release();
  }
  // The engine double outlives this test body, so it must not keep pointers to the local jobs and
  // guidance.
  engine_.jobs.clear();
  engine_.guidance = nullptr;
}

TEST_F(StartupSequenceTest, AStartAfterARegionChangeContinuesWithTheRegionsAndCoversOnlyWhenAScreenIsDue) {
  for (bool due : {false, true}) {
    SCOPED_TRACE(due ? "region screen due" : "nothing due");
    regionsChanged_ = due;
    // Neither the agreement nor the position is asked after a region change.
    SettingSC& unit = Make({true, false, false, ""});
    // Written in both passes, since the start removes the flag.
    Write(u"CommonSettings", u"MapRegionRestart", 1);
    unit.Start();
    EXPECT_FALSE(Has(u"CommonSettings", u"MapRegionRestart")) << "read once";
    EXPECT_EQ(unit.GetAreaType(), due ? 44 : 17);
    // Step and area are separate numberings: step 17 goes with the region screen, area 44, whereas
    // area 17 means that no screen is shown.
    EXPECT_EQ(unit.GetStartupStep(), due ? 17 : 9);
    EXPECT_EQ(Overlay(), due ? SettingSC::kOverlayPriority : 0);
  }
}

TEST_F(StartupSequenceTest, TheConfiguredFunctionUnitOpensOnceAndTheQuestionNeedsTheViewer) {
  Target target;
  SettingSC& unit = Make({});
  // Registered before Start, so that the stored name "Probe" finds its target when the sequence
  // ends.
  skin_->RegisterActionTarget("Probe", &target);
  Write(u"CommonSettings", u"AcceptedEula", 1);
  store_->WriteString(String(u"CommonSettings"), String(u"StartupFunctionUnitName"), String(u"Probe"));
  store_->WriteString(String(u"CommonSettings"), String(u"StartupFunctionUnitParams"), String(u"7"));
  unit.Start();
  // The stored parameters arrive as the action. Comparing the whole list also catches a second
  // opening.
  EXPECT_EQ(target.actions, std::vector<std::string>{"7"});
  String left;
  // The start has removed the name, so a later start does not open the function unit again.
  EXPECT_FALSE(store_->ReadString(String(u"CommonSettings"), String(u"StartupFunctionUnitName"), left, String()));

  // The question, after the agreement of a first start: only with "HelpApp" naming a file that is
  // there, and GettingStarted 0.
  std::ofstream(device_.HostFolder() + "/Skins/Viewer.exe") << "x";
  struct Case {
    const char* helpApp;
    std::uint32_t seen;
    bool asked;
  };
  const Case cases[] = {{"Viewer.exe", 0, true}, {"Viewer.exe", 1, false}, {"Missing.exe", 0, false}, {nullptr, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.helpApp ? c.helpApp : "(none)");
    SettingSC& again = Make({true, false, true, "", c.helpApp});
    // Makes the agreement due again in each case, as the question follows a start that showed a
    // screen. Pressing next in the case before had set the flag to 1.
    Write(u"CommonSettings", u"AcceptedEula", 0);
    Write(u"Help", u"GettingStarted", c.seen);
    again.Start();
    ASSERT_EQ(again.GetAreaType(), 34);
    EXPECT_TRUE(again.OnAction("119", nullptr));
    EXPECT_EQ(again.GetAreaType(), c.asked ? 60 : 17);
  }
  skin_->UnregisterActionTarget("Probe");
}

// A device that is set up starts without start-up screens, the getting-started question too, so
// that a declined question (which records nothing) is not asked again at every start, nor after the
// restart of a language change.
TEST_F(StartupSequenceTest, ADeclinedQuestionIsNotAskedAgainOnceTheDeviceIsSetUp) {
  SettingSC& first = Make({true, false, true, "", "Viewer.exe"});
  std::ofstream(device_.HostFolder() + "/Skins/Viewer.exe") << "x";
  first.Start();
  ASSERT_EQ(first.GetAreaType(), 34);
  EXPECT_TRUE(first.OnAction("119", nullptr));
  ASSERT_EQ(first.GetAreaType(), 60);
  // 121 declines the question, which ends the sequence at once.
  EXPECT_TRUE(first.OnAction("121", nullptr));
  EXPECT_EQ(first.GetAreaType(), 17);
  EXPECT_EQ(Read(u"Help", u"GettingStarted"), 0u) << "declining records nothing";
  EXPECT_EQ(Read(u"CommonSettings", u"AcceptedEula"), 1u);

  // Nothing is written before this start: it finds AcceptedEula 1 and GettingStarted 0 as the
  // first one left them, and the viewer is there too. Only the finished set-up keeps the question
  // away.
  SettingSC& next = Make({true, false, true, "", "Viewer.exe"});
  std::ofstream(device_.HostFolder() + "/Skins/Viewer.exe") << "x";
  next.Start();
  EXPECT_EQ(next.GetAreaType(), 17);
  EXPECT_TRUE(next.IsStartupFinished());
  EXPECT_EQ(Overlay(), 0);
}

TEST_F(StartupSequenceTest, TheFirstConfirmedGpsTimeStartsTheYearOfTheUpdateReminder) {
  constexpr std::uint32_t kFirst = 1700000000;
  constexpr std::uint32_t kDay = 86400;
  struct Case {
    const char* name;
    std::uint32_t stored;  // FirstStart before; 0: none
    std::uint32_t gps;
    std::uint32_t first;   // FirstStart after
    std::uint32_t update;  // ShowUpdateScreen after
  };
  // The reminder needs more than 365 days: 365 * 86400 = 31536000 seconds after the first start
  // leave the flag at 0, one day more sets it. A GPS date before the stored one sets it as well.
  // In no case is a stored first start replaced.
  const Case cases[] = {
      {"first confirmation", 0, kFirst, kFirst, 0},
      {"365 days later", kFirst, kFirst + 365 * kDay, kFirst, 0},
      {"366 days later", kFirst, kFirst + 366 * kDay, kFirst, 1},
      {"a GPS date before", kFirst, kFirst - kDay, kFirst, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingSC& unit = Make({});
    if (c.stored != 0) Write(u"CommonSettings", u"FirstStart", c.stored);
    EXPECT_FALSE(unit.CheckFirstStart());
    EXPECT_EQ(unit.GetFirstStartName(), u"FirstStart") << "no map, no suffix";
    // The local time is left at its default; the date that gets stored comes from the second
    // argument.
    unit.OnClockConfirmed(CalendarTime(), CalendarTime::FromSecondsConstruct(c.gps));
    EXPECT_EQ(Read(u"CommonSettings", u"FirstStart"), c.first);
    EXPECT_EQ(Read(u"CommonSettings", u"ShowUpdateScreen"), c.update);
    // The next start shows the reminder.
    Write(u"CommonSettings", u"AcceptedEula", 1);
    SettingSC& next = Make({});
    Write(u"CommonSettings", u"AcceptedEula", 1);
    next.Start();
    EXPECT_EQ(next.GetAreaType(), c.update ? 40 : 17);
    // Clears what this case left in the settings. Otherwise the 1 from "366 days later" would
    // still be there and the last case would pass without its own confirmation setting it.
    Write(u"CommonSettings", u"FirstStart", 0);
    Write(u"CommonSettings", u"ShowUpdateScreen", 0);
  }
}
