// The parts of a later library reach the program through the seams alone: a test registers, in
// the program's composition, a map screen of its own, an element class and an action target. The
// program then runs in this process on the default skin (with a form of the fake screen added):
// the main menu's "Show the map" shows the fake screen, whose form holds the element made by the
// registered maker, and the skin reaches the registered target by its name. The map view's
// catalogues that the composition hands the engine are read from the skin at the start, reach the
// screens' element factory, and their icons are gone when the program has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/frame/AppComponents.h"
#include "app/frame/HmiParts.h"
#include "app/frame/VoiceInputComponent.h"
#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/VoicePrompterMakers.h"
#include "app/frame/standins/LanguageVoicePrompter.h"
#include "app/frame/standins/PlaceholderScreen.h"
#include "app/screen/AppElementFactory.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "foundation/ActionTarget.h"
#include "foundation/SkinManager.h"
#include "mapview/MapViewCatalogues.h"
#include "platform/Script.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "render/RoadIconSet.h"
#include "guidanceui/NavigationMenu.h"
#include "programs/navigator/ProgramComponentFactory.h"
#include "skin/SkinIcon.h"
#include "voice/prompters/EnglishVoicePrompter.h"
#include "voice/prompters/FrenchVoicePrompter.h"
#include "voice/prompters/GermanVoicePrompter.h"
#include "voice/prompters/USEnglishVoicePrompter.h"
#include "voice/prompters/ItalianVoicePrompter.h"
#include "voice/prompters/NetherlandVoicePrompter.h"
#include "voice/prompters/SpanishVoicePrompter.h"
#include "voice/prompters/CzechVoicePrompter.h"
#include "voice/prompters/DanishVoicePrompter.h"
#include "voice/prompters/PolishVoicePrompter.h"
#include "voice/prompters/RussianVoicePrompter.h"
#include "voice/prompters/TurkishVoicePrompter.h"
#include "voice/prompters/FinnishVoicePrompter.h"
#include "voice/prompters/GreekVoicePrompter.h"
#include "voice/prompters/PortugueseVoicePrompter.h"
#include "voice/sound/SpeedVolumeControl.h"
#include "voice/sound/VoiceInputService.h"
#include "support/InProcessProgram.h"

namespace {

// The dynamic type of a made prompter (typeid of a dereferenced smart pointer reads as a call).
const std::type_info& ProgramSeamsTypeOf(const VoicePrompter& prompter) { return typeid(prompter); }

class SeamSteps;
SeamSteps* g_seamSteps = nullptr;
void SeamStep(ce::HWND, ce::UINT, ce::UINT_PTR, ce::DWORD);

// The fake map screen opens the forms "FakeMapPlaceholderMenu" and "FakeMapPlaceholderArea"; it
// runs the user's steps from a timer of the user-interface thread once the program started.
class FakeMapScreen : public PlaceholderScreen {
 public:
  FakeMapScreen() : PlaceholderScreen("FakeMap", "FakeMap") {}
  void Start() override { timer_ = ce::SetTimer(nullptr, 0, 100, SeamStep); }
  void Deactivate() override {
    if (timer_ != 0) ce::KillTimer(nullptr, timer_);
    timer_ = 0;
    PlaceholderScreen::Deactivate();
  }

 private:
  ce::UINT_PTR timer_ = 0;
};

// The element class of a later library.
class FakeGauge : public SkinIcon {
 public:
  explicit FakeGauge(SkinNode* node) : SkinIcon(node, true) {}
};

// Kept by the screen component, which goes when the program ends: its log is the test's.
class RecordingTarget : public ActionTarget {
 public:
  explicit RecordingTarget(std::vector<std::string>& log) : log_(log) {}
  bool OnAction(const char* action, SkinElement*) override {
    log_.push_back(action ? action : "");
    return true;
  }

 private:
  std::vector<std::string>& log_;
};

class SeamsFactory : public ProgramComponentFactory {
 public:
  void RegisterHmiParts(HmiParts& parts) override {
    ProgramComponentFactory::RegisterHmiParts(parts);
    // The guidance screens' unit is screen 3 and the target "NavigationSC".
    auto* navigation = dynamic_cast<NavigationMenu*>(parts.GetScreen(HmiParts::kNavigationScreen));
    navigationRegistered = navigation != nullptr &&
                           parts.GetActionTarget(NavigationMenu::kActionTarget) == static_cast<ActionTarget*>(navigation);
    map = parts.Keep(std::make_unique<FakeMapScreen>());
    map->SetSkinHost(&parts.GetSkinHost());
    parts.SetScreen(HmiParts::kMapScreen, map);
    parts.GetElementFactory().AddElementMaker("FakeGauge", [this](SkinNode* node, AppElementFactory&) {
      ++gaugesMade;
      return new FakeGauge(node);
    });
    parts.SetActionTarget("FakeTarget", parts.Keep(std::make_unique<RecordingTarget>(targetActions)));
    host = &parts.GetSkinHost();
    elements = &parts.GetElementFactory();
  }

  void RegisterScriptCommands() override {
    ProgramComponentFactory::RegisterScriptCommands();
    registered = ce::RegisterScriptCommand("fakeping", [this](const std::vector<std::string>& words, int line,
                                                              std::string& why) {
      scriptCalls.push_back(std::to_string(line) + ":" + words.back());
      if (words.size() != 2) why = "one word wanted";
      return words.size() == 2;
    });
  }

  bool registered = false;
  std::vector<std::string> scriptCalls;

  FakeMapScreen* map = nullptr;
  bool navigationRegistered = false;
  std::vector<std::string> targetActions;
  ISkinHost* host = nullptr;
  AppElementFactory* elements = nullptr;
  std::atomic<int> gaugesMade{0};
};

// The user's steps, one a tick.
class SeamSteps {
 public:
  explicit SeamSteps(SeamsFactory& factory) : factory_(factory) {}

  void Next() {
    SkinManager* skin = SkinManager::Instance();
    IScreenManager* screens = factory_.host != nullptr ? factory_.host->GetScreenManager() : nullptr;
    if (skin == nullptr || screens == nullptr || done) return;
    switch (step_) {
      case 0:
        if (screens->GetCurrentScreen() == nullptr) return;  // the start is not through yet
        startedOnMap = screens->GetCurrentScreen() == factory_.map;
        // "Show the map" of the main menu.
        skin->InvokeAction("MainMenu", "4", nullptr);
        break;
      case 1:
        mapShown = screens->GetCurrentScreen() == factory_.map;
        gaugeFound = dynamic_cast<FakeGauge*>(factory_.host->FindElement("FakeMapPlaceholderArea", 3)) != nullptr;
        targetAnswered = skin->InvokeAction("FakeTarget", "ping", nullptr);
        CheckCatalogues();
        break;
      case 2:
        done = true;
        skin->InvokeAction("MainMenu", "1", nullptr);
        break;
    }
    ++step_;
  }

  // The Bundesstrasse's shield for two characters and the fuel type's icon are in the registry,
  // and the screens' elements have the registry and the shields.
  void CheckCatalogues() {
    MapViewCatalogues* catalogues = factory_.GetMapCatalogues();
    if (catalogues == nullptr || factory_.elements == nullptr) return;
    const RoadIconDef* def = catalogues->GetRoadIconSet()->FindDefinition(4903);
    const RoadIconVariant* two = def != nullptr ? def->FindVariant(2) : nullptr;
    shieldLoaded = two != nullptr && catalogues->GetIconRegistry()->FindIcon(two->imageId) != nullptr;
    // The fuel stations of the map find their type, with its icon, through the POI types.
    const PoiTypeInfo* fuel = catalogues->GetPoiLayerManager()->GetTypeTable().FindByCode(0x03000001, 0);
    poiTypesLoaded = fuel != nullptr && catalogues->GetIconRegistry()->FindIcon(fuel->GetIconId()) != nullptr;
    catalogueHanded = factory_.elements->GetIconRegistry() == catalogues->GetIconRegistry() &&
                      factory_.elements->GetRoadIconSet() == catalogues->GetRoadIconSet();
  }

  std::atomic<bool> done{false};
  bool shieldLoaded = false;
  bool catalogueHanded = false;
  bool poiTypesLoaded = false;
  bool startedOnMap = true;
  bool mapShown = false;
  bool gaugeFound = false;
  bool targetAnswered = false;

 private:
  SeamsFactory& factory_;
  int step_ = 0;
};

void SeamStep(ce::HWND, ce::UINT, ce::UINT_PTR, ce::DWORD) {
  if (g_seamSteps != nullptr) g_seamSteps->Next();
}

// The default skin's forms with the fake screen's two forms added; the area holds the gauge.
bool AddFakeForms(const std::string& formsFile) {
  std::ifstream in(formsFile);
  std::stringstream content;
  content << in.rdbuf();
  std::string forms = content.str();
  const std::string anchor = "  MapMenu\n";
  const std::size_t at = forms.find(anchor);
  if (at == std::string::npos) return false;
  forms.insert(at, R"(  FakeMapPlaceholderMenu
  {
    FakeMenuTitle { class : skintext; id : 1; coordinates : $mbTitle$; text : "fake"; font : 1; }
  }
  FakeMapPlaceholderArea
  {
    FakeTitle { class : skintext; id : 1; coordinates : $aTitle$; text : "fake map"; font : 3; }
    FakeText { class : skintext; id : 2; coordinates : $aBody$; text : "fake"; font : 0; }
    Gauge { class : fakegauge; id : 3; coordinates : 0,0,16,16; }
  }
)");
  std::ofstream(formsFile) << forms;
  return true;
}

TEST(ProgramSeamsTest, AScreenAnElementClassAndATargetRegisteredThroughTheSeamsReachTheProgram) {
  ce::TestDeviceRoot root;
  const std::string program = MakeDefaultProgramFolder();
  ASSERT_FALSE(program.empty()) << "the skin generator failed";
  ASSERT_TRUE(AddFakeForms(program + "/VMForms.skn"));

  SeamsFactory factory;
  SeamSteps steps(factory);
  g_seamSteps = &steps;
  const int code = RunProgramInProcess(factory);
  g_seamSteps = nullptr;

  EXPECT_EQ(code, 0);
  ASSERT_TRUE(steps.done) << "the program's main menu never came up";
  EXPECT_FALSE(steps.startedOnMap) << "the program starts on the destination screen";
  EXPECT_TRUE(steps.mapShown) << "\"Show the map\" did not show the registered map screen";
  EXPECT_TRUE(steps.gaugeFound) << "the fake screen's form holds no element of the registered class";
  EXPECT_GE(factory.gaugesMade.load(), 1);
  EXPECT_TRUE(steps.targetAnswered);
  EXPECT_TRUE(factory.navigationRegistered) << "the guidance screens' unit is not screen 3 and \"NavigationSC\"";
  EXPECT_EQ(factory.targetActions, std::vector<std::string>{"ping"});
  EXPECT_TRUE(steps.shieldLoaded) << "the road icon file of the skin was not read at the start";
  EXPECT_TRUE(steps.catalogueHanded) << "the screens' elements lack the icon registry or the shields";
  EXPECT_TRUE(steps.poiTypesLoaded) << "the POI category file of the skin was not read at the start";
  ASSERT_NE(factory.GetMapCatalogues(), nullptr);
  EXPECT_EQ(factory.GetMapCatalogues()->GetIconRegistry()->GetCount(), 0u) << "the icons outlived the program";
}

// The program's script commands go through the same composition: the command a factory registers
// is a line the script reader knows, and its handler gets the line's words and number.
TEST(ProgramSeamsTest, AScriptCommandRegisteredThroughTheFactoryRunsFromAScript) {
  SeamsFactory factory;
  factory.RegisterScriptCommands();
  ASSERT_TRUE(factory.registered);

  std::vector<ce::ScriptCommand> commands;
  ce::ScriptError error;
  ASSERT_TRUE(ce::ParseScript("wait 10\nfakeping \"two words\"\nfakeping a b\n", commands, error)) << error.message;
  ASSERT_EQ(commands.size(), 3u);
  std::vector<bool> results;
  for (const ce::ScriptCommand& command : commands) {
    if (command.kind != ce::ScriptCommand::Kind::Registered) continue;
    std::string why;
    results.push_back(command.handler(command.words, command.line, why));
  }
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  EXPECT_EQ(factory.scriptCalls, (std::vector<std::string>{"2:two words", "3:b"}));

  // An unknown word still ends the script before it starts, naming its line.
  EXPECT_FALSE(ce::ParseScript("wait 10\nfakepong\n", commands, error));
  EXPECT_EQ(error.line, 2);
}

// The program's voice-input component holds the voice output's service, which passes a
// recogniser's events to the listeners registered with it.
TEST(ProgramSeamsTest, TheVoiceInputComponentHoldsTheVoiceInputService) {
  ProgramComponentFactory factory;
  std::unique_ptr<IAppComponent> component(factory.CreateVoiceInput());
  auto* voice = dynamic_cast<VoiceInputComponent*>(component.get());
  ASSERT_NE(voice, nullptr);
  auto* service = dynamic_cast<VoiceInputService*>(voice->GetService());
  ASSERT_NE(service, nullptr);
  struct Listener : VoiceInputListener {
    void OnVoiceInputEvent(std::int32_t code) override { codes.push_back(code); }
    std::vector<std::int32_t> codes;
  } listener;
  EXPECT_TRUE(service->AddListener(&listener));
  service->OnVoiceInputEvent(5);
  EXPECT_EQ(listener.codes, std::vector<std::int32_t>{5});
}

// The program makes the German prompter for an unset or unknown skin text 7000, with the traffic
// event types it hands the engine, and the English and French ones; every prompter class a skin
// can name is one of its own, none a stand-in.
TEST(ProgramSeamsTest, TheProgramMakesAPrompterOfItsOwnForEveryClass) {
  ProgramComponentFactory factory;
  std::unique_ptr<NavigationComponent> navigation(factory.CreateNavigation());
  VoicePrompterMakers makers;
  factory.RegisterPrompterMakers(makers);
  for (const char* name : VoicePrompterChoice::PrompterClasses()) {
    SCOPED_TRACE(name);
    ASSERT_NE(makers.Find(name), nullptr);
    std::unique_ptr<VoicePrompter> made(VoicePrompterChoice::ForSkinText(name).Create(makers, nullptr, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dynamic_cast<LanguageVoicePrompter*>(made.get()), nullptr);
  }
  for (const char* text : {static_cast<const char*>(nullptr), "KlingonVoicePrompter", "GermanVoicePrompter"}) {
    SCOPED_TRACE(text != nullptr ? text : "unset");
    std::unique_ptr<VoicePrompter> made(VoicePrompterChoice::ForSkinText(text).Create(makers, nullptr, nullptr));
    auto* german = dynamic_cast<GermanVoicePrompter*>(made.get());
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->GetEventTypes(), factory.GetMapCatalogues()->GetTtiLayerManager());
  }
  // The English and French prompters are the program's own, the English ones with the unit manager.
  alignas(8) static char unitsObject;
  auto* units = reinterpret_cast<UnitManager*>(&unitsObject);
  for (const char* text : {"EnglishVoicePrompter", "USEnglishVoicePrompter"}) {
    SCOPED_TRACE(text);
    std::unique_ptr<VoicePrompter> made(VoicePrompterChoice::ForSkinText(text).Create(makers, nullptr, units));
    auto* english = dynamic_cast<EnglishVoicePrompter*>(made.get());
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->GetUnitManager(), units);
    EXPECT_EQ(dynamic_cast<USEnglishVoicePrompter*>(made.get()) != nullptr, text[0] == 'U');
  }
  std::unique_ptr<VoicePrompter> french(VoicePrompterChoice::ForSkinText("FrenchVoicePrompter").Create(makers, nullptr, nullptr));
  EXPECT_NE(dynamic_cast<FrenchVoicePrompter*>(french.get()), nullptr);
  // The Italian and Spanish prompters are handed the unit manager, the Dutch one is not.
  std::unique_ptr<VoicePrompter> italian(VoicePrompterChoice::ForSkinText("ItalianVoicePrompter").Create(makers, nullptr, units));
  ASSERT_EQ(ProgramSeamsTypeOf(*italian), typeid(ItalianVoicePrompter));
  EXPECT_EQ(static_cast<ItalianVoicePrompter&>(*italian).GetUnitManager(), units);
  std::unique_ptr<VoicePrompter> spanish(VoicePrompterChoice::ForSkinText("SpanishVoicePrompter").Create(makers, nullptr, units));
  ASSERT_EQ(ProgramSeamsTypeOf(*spanish), typeid(SpanishVoicePrompter));
  EXPECT_EQ(static_cast<SpanishVoicePrompter&>(*spanish).GetUnitManager(), units);
  std::unique_ptr<VoicePrompter> dutch(VoicePrompterChoice::ForSkinText("NetherlandVoicePrompter").Create(makers, nullptr, units));
  EXPECT_EQ(ProgramSeamsTypeOf(*dutch), typeid(NetherlandVoicePrompter));
  EXPECT_EQ(VoicePrompterChoice::ForSkinText("NoVoicePrompter").Create(makers, nullptr, nullptr), nullptr);
}

// The recordings-only prompters are the program's own: Czech, and one Danish prompter for Danish,
// Swedish and Norwegian with the table of the language, the sound manager and the unit manager;
// Finnish, Greek and Portuguese.
TEST(ProgramSeamsTest, TheProgramMakesTheRecordingOnlyPrompters) {
  ProgramComponentFactory factory;
  VoicePrompterMakers makers;
  factory.RegisterPrompterMakers(makers);
  alignas(8) static char soundObject;
  alignas(8) static char unitsObject;
  auto* sound = reinterpret_cast<SoundService*>(&soundObject);
  auto* units = reinterpret_cast<UnitManager*>(&unitsObject);
  std::unique_ptr<VoicePrompter> czech(VoicePrompterChoice::ForSkinText("CzechVoicePrompter").Create(makers, sound, units));
  auto* made = dynamic_cast<CzechVoicePrompter*>(czech.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetSoundManager(), sound);
  const struct {
    const char* text;
    const char* row14;
  } nordic[] = {{"DanishVoicePrompter", "Audio\\ta.wav"}, {"SwedishVoicePrompter", "Audio\\ta.wav"},
                {"NorwegianVoicePrompter", "Audio\\taden.wav"}};
  for (const auto& language : nordic) {
    SCOPED_TRACE(language.text);
    std::unique_ptr<VoicePrompter> prompter(VoicePrompterChoice::ForSkinText(language.text).Create(makers, sound, units));
    auto* danish = dynamic_cast<DanishVoicePrompter*>(prompter.get());
    ASSERT_NE(danish, nullptr);
    EXPECT_EQ(danish->GetSoundManager(), sound);
    EXPECT_EQ(danish->GetUnitManager(), units);
    EXPECT_STREQ(danish->GetWav(14), language.row14);
  }
  std::unique_ptr<VoicePrompter> swedish(VoicePrompterChoice::ForSkinText("SwedishVoicePrompter").Create(makers, sound, units));
  EXPECT_STREQ(dynamic_cast<DanishVoicePrompter&>(*swedish).GetWav(41), "Audio\\1stFrak\xf8rsel.wav");
  // Finnish, Greek and Portuguese: each its own class with the sound manager.
  std::unique_ptr<VoicePrompter> finnish(VoicePrompterChoice::ForSkinText("FinnishVoicePrompter").Create(makers, sound, units));
  ASSERT_EQ(ProgramSeamsTypeOf(*finnish), typeid(FinnishVoicePrompter));
  EXPECT_EQ(static_cast<FinnishVoicePrompter&>(*finnish).GetSoundManager(), sound);
  std::unique_ptr<VoicePrompter> greek(VoicePrompterChoice::ForSkinText("GreekVoicePrompter").Create(makers, sound, units));
  ASSERT_EQ(ProgramSeamsTypeOf(*greek), typeid(GreekVoicePrompter));
  EXPECT_EQ(static_cast<GreekVoicePrompter&>(*greek).GetSoundManager(), sound);
  std::unique_ptr<VoicePrompter> portuguese(
      VoicePrompterChoice::ForSkinText("PortugueseVoicePrompter").Create(makers, sound, units));
  ASSERT_EQ(ProgramSeamsTypeOf(*portuguese), typeid(PortugueseVoicePrompter));
  EXPECT_EQ(static_cast<PortugueseVoicePrompter&>(*portuguese).GetSoundManager(), sound);
}

// The Polish, Russian and Turkish prompters are the program's own, with the choice's sound manager.
TEST(ProgramSeamsTest, TheProgramMakesThePolishRussianAndTurkishPrompters) {
  ProgramComponentFactory factory;
  VoicePrompterMakers makers;
  factory.RegisterPrompterMakers(makers);
  alignas(8) static char soundObject;
  auto* sound = reinterpret_cast<SoundService*>(&soundObject);
  const auto make = [&](const char* text) {
    return std::unique_ptr<VoicePrompter>(VoicePrompterChoice::ForSkinText(text).Create(makers, sound, nullptr));
  };
  const std::unique_ptr<VoicePrompter> polish = make("PolishVoicePrompter");
  const std::unique_ptr<VoicePrompter> russian = make("RussianVoicePrompter");
  const std::unique_ptr<VoicePrompter> turkish = make("TurkishVoicePrompter");
  ASSERT_NE(dynamic_cast<PolishVoicePrompter*>(polish.get()), nullptr);
  ASSERT_NE(dynamic_cast<RussianVoicePrompter*>(russian.get()), nullptr);
  ASSERT_NE(dynamic_cast<TurkishVoicePrompter*>(turkish.get()), nullptr);
  EXPECT_EQ(dynamic_cast<PolishVoicePrompter&>(*polish).GetSoundManager(), sound);
  EXPECT_EQ(dynamic_cast<RussianVoicePrompter&>(*russian).GetSoundManager(), sound);
  EXPECT_EQ(dynamic_cast<TurkishVoicePrompter&>(*turkish).GetSoundManager(), sound);
}

// The navigation component holds the program's speed-dependent volume: a position fix through the
// position manager raises the volume the settings set.
TEST(ProgramSeamsTest, TheNavigationComponentsVolumeControlIsTheSpeedDependentOne) {
  ProgramComponentFactory factory;
  std::unique_ptr<NavigationComponent> navigation(factory.CreateNavigation());
  auto* control = dynamic_cast<SpeedVolumeControl*>(navigation->GetSpeedVolumeControl());
  ASSERT_NE(control, nullptr);
  control->SetValue(0, 0x8000);
  PositionRecord fix;
  fix.SetSpeed(75);
  fix.fixStatus = PositionRecord::kValidFix;
  control->OnPosition(fix);
  EXPECT_EQ(control->GetSpeed(), 75);
  EXPECT_EQ(control->GetBase(0), 0x8000);
}

}  // namespace
