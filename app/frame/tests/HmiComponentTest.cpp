// The screen component in the whole program, in this process, on the default skin at 480 x 272
// with the program's own navigation, GPS, position, TMC and voice-input components: a fix of the
// position manager reaches the engine and the status monitor, the connection settings report to
// the monitor, the status table is the global one, the navigation component holds the voice
// prompter skin text 7000 names, and the open-file screen lists the tracks and hands the chosen
// one to the GPS simulation. Once the screen component is destroyed none of it is wired any more.
// The open-file screen's picture is kept in the build folder (hmi-screens/) for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/NavEngineHost.h"
#include "app/frame/AppCore.h"
#include "app/frame/DevicePositionComponent.h"
#include "app/frame/EngineNavigationComponent.h"
#include "app/frame/GpsComponent.h"
#include "app/frame/HmiComponentImpl.h"
#include "app/frame/NavApp.h"
#include "app/frame/OpenFileForm.h"
#include "app/frame/RadioTmcComponent.h"
#include "app/frame/StandInComponents.h"
#include "app/frame/UnitManager.h"
#include "app/frame/VoiceInputComponent.h"
#include "app/frame/standins/LanguageVoicePrompter.h"
#include "app/frame/standins/PlaceholderScreen.h"
#include "app/screen/AppElementFactory.h"
#include "app/screen/IScreenManager.h"
#include "engine/PositionDispatcher.h"
#include "navengine/NavEngine.h"
#include "render/IconRegistry.h"
#include "foundation/ActionTarget.h"
#include "foundation/AppServices.h"
#include "foundation/CommSettings.h"
#include "foundation/ModemStatusListener.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/SkinManager.h"
#include "foundation/tests/support/FakeSoundManager.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "skin/PriorityStateTable.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinToolkitImpl.h"
#include "skin/TextListBox.h"
#include "skin/ValueListener.h"
#include "support/RecordingTrackReplay.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The device services' connection settings as the status monitor meets them: they keep the
// listeners they are given, so that the test can report modem statuses and connection states.
class ListeningCommSettings : public CommSettings {
 public:
  void AddModemStatusListener(ModemStatusListener* listener) override { states.push_back(listener); }
  void RemoveModemStatusListener(ModemStatusListener* listener) override { std::erase(states, listener); }
  void AddConnectionStateListener(ValueListener* listener) override { events.push_back(listener); }
  void RemoveConnectionStateListener(ValueListener* listener) override { std::erase(events, listener); }

  std::vector<ModemStatusListener*> states;
  std::vector<ValueListener*> events;
};

ListeningCommSettings* g_settings = nullptr;
CommSettings* MakeListeningCommSettings() { return g_settings = new ListeningCommSettings; }

// Without a valid course: the position manager hands the position on as it is (no lag shift).
PositionRecord Fix(int status, double latitude, double longitude, std::uint32_t tick) {
  PositionRecord record;
  record.fixStatus = status;
  record.latitude = latitude;
  record.latitudeValid = 1;
  record.longitude = longitude;
  record.longitudeValid = 1;
  record.SetSpeed(30);
  record.satellites = 7;
  record.satellitesValid = 1;
  record.tick = tick;
  return record;
}

// The engine's current position, read under the engine's lock.
GeoCoord EnginePosition(NavEngineHost& host) {
  host.GetSharedLock().Lock();
  const GeoCoord position = host.GetEngine()->GetPositionDispatcher()->GetCurrentPosition()->position;
  host.GetSharedLock().Unlock();
  return position;
}

bool Near(const GeoCoord& a, double latitude, double longitude) {
  return std::fabs(a.latitude - latitude) < 1e-5 && std::fabs(a.longitude - longitude) < 1e-5;
}

// What the position component saw when its Destroy ran: right after the screen component's,
// before the engine ends.
struct AfterScreens {
  bool ran = false;
  bool engineMoved = true;
  std::uint16_t fixSlot = 99;
  bool tableIsGlobal = true;
  std::size_t stateListeners = 99;
  std::size_t eventListeners = 99;
};

class WatchingPositionComponent : public DevicePositionComponent {
 public:
  explicit WatchingPositionComponent(AfterScreens& after) : DevicePositionComponent(WithReplay()), after_(after) {}
  static DeviceMakers WithReplay() {
    DeviceMakers makers;
    makers.trackReplay = []() -> TrackReplay* { return new RecordingTrackReplay; };
    return makers;
  }
  void Destroy(AppCore& core) override {
    NavigationComponent* navigation = core.GetNavigation();
    NavEngineHost* host = navigation->GetEngineHost();
    PriorityStateTable* table = navigation->GetStatusTable();
    if (host != nullptr && host->GetEngine() != nullptr) {
      after_.ran = true;
      const GeoCoord before = EnginePosition(*host);
      table->SetSlot(2, 0);
      // A fix with no data: the status monitor would show 30 for it; a valid fix 50 m further
      // north five seconds on would move the engine (as the first running check shows).
      GetPositionManager()->OnPosition(Fix(3, 53.55795, 13.2615, 21000));
      after_.fixSlot = table->GetSlot(2);
      GetPositionManager()->OnPosition(Fix(2, 53.55795, 13.2615, 21500));
      after_.engineMoved = !Near(EnginePosition(*host), before.latitude, before.longitude);
      after_.tableIsGlobal = PriorityStateTable::GetInstance() == table;
      if (g_settings != nullptr) {
        after_.stateListeners = g_settings->states.size();
        after_.eventListeners = g_settings->events.size();
      }
    }
    DevicePositionComponent::Destroy(core);
  }

 private:
  AfterScreens& after_;
};

class ProgramFactory : public StandInComponentFactory {
 public:
  explicit ProgramFactory(AfterScreens& after) : StandInComponentFactory(NoWindow()), after_(after) {}
  NavigationComponent* CreateNavigation() override {
    auto* navigation = new EngineNavigationComponent;
    EngineNavigationComponent::Catalogues catalogues;
    catalogues.icons = &icons;
    navigation->SetCatalogues(catalogues);
    return navigation;
  }
  // The destination input's and the map view's stand-ins and the prompters' stand-in, registered
  // as the program registers them; the other screens stay unregistered.
  HmiComponent* CreateHmi() override {
    auto* hmi = new HmiComponentImpl;
    HmiParts& parts = hmi->GetParts();
    destination = parts.Keep(std::make_unique<DestinationStandIn>());
    destination->SetSkinHost(&parts.GetSkinHost());
    for (int screen : {HmiParts::kDestinationScreen, HmiParts::kDestinationListScreen, HmiParts::kTourScreen}) {
      parts.SetScreen(screen, destination);
    }
    parts.SetDestinationController(destination);
    map = parts.Keep(std::make_unique<MapViewStandIn>());
    map->SetSkinHost(&parts.GetSkinHost());
    parts.SetScreen(HmiParts::kMapScreen, map);
    for (const char* name : VoicePrompterChoice::PrompterClasses()) {
      parts.GetPrompterMakers().Add(name, LanguageVoicePrompter::Make);
    }
    return hmi;
  }
  IAppComponent* CreateGps() override { return new GpsComponent; }
  PositionComponent* CreatePosition() override { return new WatchingPositionComponent(after_); }
  TmcComponent* CreateTmc() override { return new RadioTmcComponent(nullptr, nullptr); }
  IAppComponent* CreateVoiceInput() override { return new VoiceInputComponent; }

  // An icon registry handed to the engine (the map view's is not linked here).
  struct NoIcons : IconRegistry {
    const MapIcon* FindIcon(std::int32_t) override { return nullptr; }
    void Lock() override {}
    void Unlock() override {}
  } icons;

 private:
  static StandInBehaviour NoWindow() {
    StandInBehaviour behaviour;
    behaviour.window = false;
    return behaviour;
  }
  AfterScreens& after_;

 public:
  DestinationStandIn* destination = nullptr;
  MapViewStandIn* map = nullptr;
};

class HmiComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::DeviceConfig device;
    device.screenWidth = 480;
    device.screenHeight = 272;
    device.workArea = {0, 0, 480, 272};
    ce::SetDeviceConfig(device);
    ResetPlatformCaches();
    const fs::path program = fs::path(root_.HostFolder()) / "Storage" / "Velomar";
    fs::create_directories(program / "MapRegions");
    fs::create_directories(program / "Tracks");
    std::ofstream(program / "Tracks" / "harbour.trk") << "track\n";
    std::ofstream(program / "Tracks" / "ring-road.trk") << "track\n";
    std::ofstream(program / "Tracks" / "notes.txt") << "not a track\n";
    ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
    ce::AddStorageCard(u"SD");
    skinMade_ = CopyDefaultSkin(program);
    languageTexts_ = program / "res" / "gb" / "VMTexts.skn";
    SkinToolkitImpl::Install();
    ResetSkinFileSearch();
    AppServices::SetCommSettingsFactory(MakeListeningCommSettings);
  }

  void TearDown() override {
    AppServices::SetCommSettingsFactory(nullptr);
    g_settings = nullptr;
    SkinToolkitImpl::Uninstall();
    ResetSkinFileSearch();
    ce::SetModulePath(u"");
    ce::ResetDeviceConfig();
    ResetPlatformCaches();
  }

  // Skin text 7000 of the default skin's language replaced.
  void SetVoicePrompterText(const std::string& text) {
    std::ifstream in(languageTexts_);
    std::stringstream content;
    content << in.rdbuf();
    std::string skin = content.str();
    const std::string line = "7000 : \"EnglishVoicePrompter\";";
    const std::size_t at = skin.find(line);
    ASSERT_NE(at, std::string::npos);
    skin.replace(at, line.size(), "7000 : \"" + text + "\";");
    std::ofstream(languageTexts_) << skin;
  }

  ce::TestDeviceRoot root_;
  fs::path languageTexts_;
  bool skinMade_ = false;
};

// Runs the program's loop until the application core has started every component.
bool RunUntilStarted(AppCore& core) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!core.IsStarted()) {
    if (std::chrono::steady_clock::now() > deadline || !ce::RunFor(50)) return false;
  }
  return ce::RunUntilIdle();
}

TEST_F(HmiComponentTest, FixesConnectionAndPrompterAreWiredUntilTheScreensGo) {
  ASSERT_TRUE(skinMade_) << "the default skin was not made";
  SetVoicePrompterText("EnglishVoicePrompter of the fleet");
  AfterScreens after;
  ProgramFactory factory(after);
  NavApp app(factory);
  ASSERT_EQ(app.InitInstance(), 0);
  AppCore& core = *app.GetCore();
  ASSERT_TRUE(RunUntilStarted(core));
  auto* navigation = static_cast<EngineNavigationComponent*>(core.GetNavigation());
  NavEngineHost& host = *navigation->GetEngineHost();
  PriorityStateTable* table = navigation->GetStatusTable();
  PositionManager* positions = core.GetPosition()->GetPositionManager();

  // A fix of the position manager becomes the engine's position and the status monitor's.
  table->SetSlot(2, 31);
  positions->OnPosition(Fix(2, 53.5575, 13.2615, 5000));
  EXPECT_TRUE(Near(EnginePosition(host), 53.5575, 13.2615));
  EXPECT_EQ(table->GetSlot(2), 0) << "a valid fix";
  positions->OnPosition(Fix(2, 53.55795, 13.2615, 10500));
  EXPECT_TRUE(Near(EnginePosition(host), 53.55795, 13.2615)) << "the engine follows a fix 50 m on";
  positions->OnPosition(Fix(2, 53.5575, 13.2615, 16000));
  ASSERT_TRUE(Near(EnginePosition(host), 53.5575, 13.2615)) << "and comes back";
  positions->OnPosition(Fix(6, 53.5575, 13.2615, 16500));
  EXPECT_EQ(table->GetSlot(1), 110) << "fix status 6";
  EXPECT_EQ(PriorityStateTable::GetInstance(), table);

  // The screens' elements get the engine, the connection settings, the road icon set and the
  // icon registry.
  AppElementFactory& elements = static_cast<HmiComponentImpl*>(core.GetHmi())->GetSkinHost().GetAppElementFactory();
  EXPECT_EQ(elements.GetNavigationSource(), host.GetEngine());
  EXPECT_EQ(elements.GetConnection(), static_cast<void*>(static_cast<CommSettings*>(g_settings)));
  EXPECT_EQ(elements.GetRoadIconSet(), host.GetRoadIconSet());
  EXPECT_EQ(elements.GetIconRegistry(), host.GetIconRegistry());
  EXPECT_NE(host.GetIconRegistry(), nullptr);

  // The connection settings report the modem status and the connection states.
  ASSERT_NE(g_settings, nullptr);
  ASSERT_EQ(g_settings->states.size(), 1u);
  ASSERT_EQ(g_settings->events.size(), 1u);
  g_settings->states[0]->OnModemStatus(4);
  EXPECT_EQ(table->GetSlot(4), 70);
  g_settings->events[0]->OnValue(1, 0);
  EXPECT_EQ(table->GetSlot(5), 51);

  // Skin text 7000 compared over its first seven characters: the English prompter with its voice
  // and the program's unit manager, held by the navigation component.
  auto* prompter = dynamic_cast<LanguageVoicePrompter*>(navigation->GetPowerSaveManager().GetVoicePrompter());
  ASSERT_NE(prompter, nullptr);
  EXPECT_EQ(prompter->GetClassName(), "EnglishVoicePrompter");
  EXPECT_EQ(prompter->GetTtsVoice(), "en-GB");
  EXPECT_EQ(prompter->GetSoundManager(), navigation->GetSoundManager());
  ASSERT_NE(UnitManager::Instance(), nullptr);
  EXPECT_EQ(prompter->GetUnitManager(), UnitManager::Instance());

  app.ExitInstance();
  app.Cleanup();
  ASSERT_TRUE(after.ran);
  EXPECT_FALSE(after.engineMoved) << "the position feed is still on the position manager";
  EXPECT_EQ(after.fixSlot, 0) << "the status monitor still hears the fixes";
  EXPECT_FALSE(after.tableIsGlobal);
  EXPECT_EQ(after.stateListeners, 0u);
  EXPECT_EQ(after.eventListeners, 0u);
  EXPECT_EQ(PriorityStateTable::GetInstance(), nullptr);
}

// The default skin: the destination screen first, Back on the empty history goes home to the map
// view; its language's skin text 7000 installs the English prompter, and "NoVoicePrompter" leaves
// the navigation component without one.
TEST_F(HmiComponentTest, TheDefaultSkinStartsOnTheDestinationScreenWithTheEnglishPrompter) {
  ASSERT_TRUE(skinMade_) << "the default skin was not made";
  AfterScreens after;
  ProgramFactory factory(after);
  NavApp app(factory);
  ASSERT_EQ(app.InitInstance(), 0);
  ASSERT_TRUE(RunUntilStarted(*app.GetCore()));
  auto* hmi = static_cast<HmiComponentImpl*>(app.GetCore()->GetHmi());
  IScreenManager* screens = hmi->GetSkinHost().GetScreenManager();
  ASSERT_NE(screens, nullptr);
  EXPECT_EQ(screens->GetCurrentScreen(), factory.destination);
  EXPECT_TRUE(screens->Back(false));
  EXPECT_EQ(screens->GetCurrentScreen(), factory.map);
  auto* navigation = static_cast<EngineNavigationComponent*>(app.GetCore()->GetNavigation());
  auto* prompter = dynamic_cast<LanguageVoicePrompter*>(navigation->GetPowerSaveManager().GetVoicePrompter());
  ASSERT_NE(prompter, nullptr);
  EXPECT_EQ(prompter->GetClassName(), "EnglishVoicePrompter");
  app.ExitInstance();
  app.Cleanup();
}

TEST_F(HmiComponentTest, NoVoicePrompterLeavesTheNavigationWithoutOne) {
  ASSERT_TRUE(skinMade_) << "the default skin was not made";
  SetVoicePrompterText("NoVoicePrompter");
  AfterScreens after;
  ProgramFactory factory(after);
  NavApp app(factory);
  ASSERT_EQ(app.InitInstance(), 0);
  ASSERT_TRUE(RunUntilStarted(*app.GetCore()));
  auto* navigation = static_cast<EngineNavigationComponent*>(app.GetCore()->GetNavigation());
  EXPECT_EQ(navigation->GetPowerSaveManager().GetVoicePrompter(), nullptr);
  app.ExitInstance();
  app.Cleanup();
}

// The screen component hands the language's folder to the sound manager; the start sound is
// then looked for below it, and the navigation component's amplifier switch listens.
TEST_F(HmiComponentTest, TheLanguageFolderIsTheSoundManagersAudioFolder) {
  ASSERT_TRUE(skinMade_) << "the default skin was not made";
  AppServices::SetSoundManagerFactory([]() -> SoundService* { return new FakeSoundManager; });
  AfterScreens after;
  ProgramFactory factory(after);
  NavApp app(factory);
  ASSERT_EQ(app.InitInstance(), 0);
  ASSERT_TRUE(RunUntilStarted(*app.GetCore()));
  auto* sound = dynamic_cast<FakeSoundManager*>(AppServices::Get()->GetSoundManager());
  ASSERT_NE(sound, nullptr);
  const std::vector<std::string> calls = sound->Calls();
  auto at = [&calls](const std::string& call) {
    return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  };
  const std::size_t folder = at("audio folder \\Storage\\Velomar\\res\\gb\\");
  const std::size_t play = at("play Audio\\StartUp.wav 9000 1");
  ASSERT_LT(folder, calls.size()) << ::testing::PrintToString(calls);
  ASSERT_LT(play, calls.size()) << ::testing::PrintToString(calls);
  EXPECT_LT(folder, play);
  EXPECT_LT(at("listener set"), play);
  app.ExitInstance();
  app.Cleanup();
  AppServices::SetSoundManagerFactory(nullptr);
}

// "Open" shows the open-file screen over the destination screen with the tracks of the program
// folder's "Tracks" in the skin's list box; "Open_Ok" hands the chosen one to the GPS simulation
// and shows the destination screen again.
TEST_F(HmiComponentTest, TheOpenFileScreenListsTheTracksAndHandsTheChosenOneToTheSimulation) {
  ASSERT_TRUE(skinMade_) << "the default skin was not made";
  AfterScreens after;
  ProgramFactory factory(after);
  NavApp app(factory);
  ASSERT_EQ(app.InitInstance(), 0);
  AppCore& core = *app.GetCore();
  ASSERT_TRUE(RunUntilStarted(core));
  auto* hmi = static_cast<HmiComponentImpl*>(core.GetHmi());
  IScreenManager* screens = hmi->GetSkinHost().GetScreenManager();
  ASSERT_NE(screens, nullptr);
  EXPECT_EQ(screens->GetCurrentScreen(), factory.destination);
  auto* simulation = dynamic_cast<RecordingTrackReplay*>(
      static_cast<PositionDevice*>(core.GetDeviceRegistry().Find(DevicePositionComponent::kSimulationId)));
  ASSERT_NE(simulation, nullptr);

  ActionTarget* openFile = SkinManager::Instance()->FindActionTarget("OpenFile");
  ASSERT_NE(openFile, nullptr);
  EXPECT_TRUE(openFile->OnAction("Open", nullptr));
  ASSERT_TRUE(ce::RunUntilIdle());
  EXPECT_EQ(screens->GetCurrentScreen(), &hmi->GetOpenFileArea());
  OpenFileForm* form = hmi->GetOpenFileArea().GetCurrentForm();
  ASSERT_NE(form, nullptr);
  TextListBox* list = form->GetListBox();
  ASSERT_NE(list, nullptr) << "the skin's FileListBox";
  ASSERT_EQ(list->GetEntryCount(), 2);
  EXPECT_TRUE(list->Select(1, false));
  ASSERT_TRUE(ce::RunUntilIdle());
  const fs::path kept = BesideTestProgram("hmi-screens");
  fs::create_directories(kept);
  EXPECT_TRUE(ce::WriteScreenPng((kept / "open-file.png").string()));

  std::string chosen;
  ASSERT_TRUE(form->GetSelectedPath(chosen));
  EXPECT_NE(chosen.find("Tracks"), std::string::npos) << chosen;
  EXPECT_TRUE(openFile->OnAction("Open_Ok", nullptr));
  ASSERT_TRUE(ce::RunUntilIdle());
  EXPECT_EQ(simulation->GetTrackName(), chosen);
  EXPECT_EQ(screens->GetCurrentScreen(), factory.destination);

  app.ExitInstance();
  app.Cleanup();
}

}  // namespace
