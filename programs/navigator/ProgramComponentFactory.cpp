#include "programs/navigator/ProgramComponentFactory.h"

#include <memory>
#include <new>
#include <utility>

#include "app/TrackReplay.h"
#include "app/frame/AppCore.h"
#include "app/frame/DevicePositionComponent.h"
#include "app/frame/EngineNavigationComponent.h"
#include "app/frame/GpsComponent.h"
#include "app/frame/HmiComponentImpl.h"
#include "app/frame/HmiParts.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/RadioTmcComponent.h"
#include "app/frame/VoiceInputComponent.h"
#include "app/frame/VoicePrompterChoice.h"
#include "app/SettingsStoreAccess.h"
#include "destination/controller/DestinationSC.h"
#include "destination/screens/SavePositionInput.h"
#include "destination/countries/AliasTables.h"
#include "destination/keyboard/OpenKeyboardAction.h"
#include "destination/stores/CeDatabaseVolume.h"
#include "devices/position/BluetoothGpsStream.h"
#include "devices/position/GpsPortDevice.h"
#include "devices/position/GpsSimulationPlayer.h"
#include "devices/position/NmeaGpsDevice.h"
#include "devices/position/PosEquipmentManager.h"
#include "devices/position/RouteSimulationDevice.h"
#include "devices/gpsscreens/GpsScreenFactory.h"
#include "devices/phone/AtModem.h"
#include "devices/phone/RilModem.h"
#include "devices/tmc/RdsTmcReceiver.h"
#include "devices/tmc/TmcService.h"
#include "foundation/AppServices.h"
#include "guidanceui/GuidanceCommandTargets.h"
#include "guidanceui/GuidanceElementMakers.h"
#include "guidanceui/NavigationMenu.h"
#include "mapview/ElementDataSources.h"
#include "mapview/FastPoiCategory.h"
#include "mapview/MapElementMakers.h"
#include "mapview/MapViewArea.h"
#include "mapview/MapViewCatalogues.h"
#include "programs/navigator/AppCoreEquipmentOwner.h"
#include "programs/navigator/MapCommandsDestinationAdapter.h"
#include "programs/navigator/MapCommandsNavigationAdapter.h"
#include "settings/RdsTmcCommands.h"
#include "settings/SettingSC.h"
#include "voice/prompters/GermanVoicePrompter.h"
#include "voice/prompters/EnglishVoicePrompter.h"
#include "voice/prompters/FrenchVoicePrompter.h"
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
#include "devices/dialer/CallCenterButton.h"
#include "devices/dialer/IvtDialerWrapper.h"
#include "app/frame/DialerComponent.h"

namespace {

// The program's position component, which takes the script commands' reach back before it goes:
// a drive still running would hand its records to a destroyed position manager.
class ScriptedPositionComponent : public DevicePositionComponent {
 public:
  ScriptedPositionComponent(DeviceMakers makers, ProgramScriptCommands& commands)
      : DevicePositionComponent(std::move(makers)), commands_(commands) {
    commands_.SetPositionManager(GetPositionManager());
  }
  void Destroy(AppCore& core) override {
    commands_.Detach();
    DevicePositionComponent::Destroy(core);
  }
  ~ScriptedPositionComponent() override { commands_.Detach(); }

 private:
  ProgramScriptCommands& commands_;
};

// "OpenKeyboard" reaches the screen manager that the skin host makes in its Init, after the
// program registered its targets.
class HostOpenKeyboardAction : public ActionTarget {
 public:
  explicit HostOpenKeyboardAction(ISkinHost& host)
      : host_(host), settings_(AppServices::Get() ? AppServices::Get()->GetSettingsStore() : nullptr) {}
  bool OnAction(const char* action, SkinElement* element) override {
    return OpenKeyboardAction(host_.GetScreenManager(), &settings_).OnAction(action, element);
  }

 private:
  ISkinHost& host_;
  SettingsStoreAccess settings_;
};

}  // namespace

ProgramComponentFactory::ProgramComponentFactory(StandInBehaviour behaviour, std::string logFile)
    : StandInComponentFactory(std::move(behaviour), std::move(logFile)) {}

ProgramComponentFactory::~ProgramComponentFactory() { scriptCommands_->Detach(); }

NavigationComponent* ProgramComponentFactory::CreateNavigation() {
  auto* navigation = new EngineNavigationComponent;
  // The map view's icon registry, road icon file, traffic event types and POI types, read from
  // the skin at the engine's start.
  if (catalogues_ == nullptr) catalogues_ = std::make_unique<MapViewCatalogues>();
  EngineNavigationComponent::Catalogues catalogues;
  catalogues.icons = catalogues_->GetIconRegistry();
  catalogues.files = catalogues_.get();
  catalogues.ttiEventTypes = catalogues_->GetTtiLayerManager();
  catalogues.poiTypes = &catalogues_->GetPoiLayerManager()->GetTypeTable();
  navigation->SetCatalogues(catalogues);
  // The voice gets louder with the speed: the position manager's fixes and the audio settings go
  // through the control to the sound manager's volume.
  auto speedVolume = std::make_unique<SpeedVolumeControl>();
  LevelSource* levels = speedVolume.get();
  navigation->SetSpeedVolumeControl(std::move(speedVolume), levels);
  scriptCommands_->SetNavigation(navigation);
  return navigation;
}

DialerModule* ProgramComponentFactory::CreateDialer() {
  if (Behaviour().dialerStandIn) return StandInComponentFactory::CreateDialer();
  return new DialerComponent(std::make_unique<IvtDialerWrapper>());
}
IAppComponent* ProgramComponentFactory::CreateGps() { return new GpsComponent(std::make_unique<BluetoothGpsStream>()); }
PositionComponent* ProgramComponentFactory::CreatePosition() {
  return new ScriptedPositionComponent(PositionDevices(), *scriptCommands_);
}
TmcComponent* ProgramComponentFactory::CreateTmc() {
  auto service = std::make_unique<TmcService>();
  service->AddListener(scriptCommands_->GetTmcListener());
  // The receiver reads the map's location tables from the engine, which the navigation component
  // has made by the time the TMC component is created.
  auto* tmc = new RadioTmcComponent(std::move(service), [](AppCore& core) -> TmcReceiver* {
    NavigationComponent* navigation = core.GetNavigation();
    return new RdsTmcReceiver(RdsTmcReceiver::CollectTables(navigation != nullptr ? navigation->GetEngineHost() : nullptr));
  });
  scriptCommands_->SetTmc(tmc);
  return tmc;
}
Modem* ProgramComponentFactory::CreateRilModem() { return new RilModem; }
Modem* ProgramComponentFactory::CreateAtModem() { return new AtModem; }
IAppComponent* ProgramComponentFactory::CreateVoiceInput() {
  return new VoiceInputComponent(std::make_unique<VoiceInputService>());
}
IAppComponent* ProgramComponentFactory::CreatePosEquipmentManager() {
  return new PosEquipmentManager(AppCoreEquipmentOwner::Make);
}

HmiComponent* ProgramComponentFactory::CreateHmi() {
  if (Behaviour().hmiStandIn) return StandInComponentFactory::CreateHmi();
  auto* hmi = new HmiComponentImpl;
  RegisterHmiParts(hmi->GetParts());
  return hmi;
}

void ProgramComponentFactory::RegisterHmiParts(HmiParts& parts) {
  // The destination stores' volume belongs to this run of the program; kept first, it goes after
  // every screen that may still use a store.
  parts.Keep(std::make_unique<CeDatabaseVolume::RunScope>());
  // The destination input's controller for its screens, with the alias tables it shares.
  parts.SetAliasTables(parts.Keep(std::make_unique<AliasTables>()));
  auto* destination = parts.Keep(std::make_unique<DestinationSC>());
  parts.SetScreen(HmiParts::kDestinationScreen, destination);
  parts.SetScreen(HmiParts::kDestinationListScreen, destination);
  parts.SetScreen(HmiParts::kTourScreen, destination);
  parts.SetDestinationController(destination);
  parts.SetDestinationUnit(destination);
  parts.SetActionTarget("DestinationSC", destination);
  parts.SetActionTarget("OpenKeyboard", parts.Keep(std::make_unique<HostOpenKeyboardAction>(parts.GetSkinHost())));

  // The guidance screens' unit; its turn-by-turn view asks the destination input whether the
  // position is simulated.
  auto* navigation = parts.Keep(std::make_unique<NavigationMenu>());
  navigation->SetSkinHost(&parts.GetSkinHost());
  navigation->SetDestinationController(destination);
  parts.SetScreen(HmiParts::kNavigationScreen, navigation);
  parts.SetActionTarget(NavigationMenu::kActionTarget, navigation);

  // The map view, the home screen.
  auto* map = parts.Keep(std::make_unique<MapViewArea>());
  map->SetSkinHost(&parts.GetSkinHost());
  parts.SetScreen(HmiParts::kMapScreen, map);
  parts.SetMapUnit(map);
  // The map's text entry that saves the position among the destination input's favourites.
  auto* savePosition = parts.Keep(std::make_unique<SavePositionInput>());
  savePosition->SetListMaintenance(&destination->GetListMaintenance());
  map->SetKeyboardEntry(savePosition);

  // The settings unit and controller, started by the screen component.
  AppServices* services = AppServices::Get();
  auto* settings = parts.Keep(std::make_unique<SettingSC>(services ? services->GetSettingsStore() : nullptr));
  settings->SetSkinHost(&parts.GetSkinHost());
  parts.SetScreen(HmiParts::kSettingsScreen, settings);
  parts.SetSettingsController(settings);
  parts.SetSettingsUnit(settings);
  parts.SetActionTarget("SettingSC", settings);

  // The favourites' maintenance, which the destination controller owns.
  parts.SetActionTarget(ListMaintenance::kTargetName, &destination->GetListMaintenance());
  // The RDS-TMC screens: skin buttons open the mode and port lists; the main screen edits the
  // destination input's traffic policy.
  parts.SetActionTarget(RdsTmcCommands::kTargetName, parts.Keep(std::make_unique<RdsTmcCommands>(settings, nullptr)));
  settings->SetRouteOptions(&destination->GetRouteOptions());
  // The map menu commands over the map, navigation, destination and settings units.
  auto* mapCommands = parts.Keep(std::make_unique<MapViewCommands>());
  MapViewCommands::Parts commandParts;
  commandParts.mapUnit = map;
  commandParts.navigationUnit = navigation;
  commandParts.navigation = parts.Keep(std::make_unique<MapCommandsNavigationAdapter>(navigation));
  commandParts.destinationUnit = destination;
  commandParts.destination = destination;
  commandParts.destinationOps = parts.Keep(std::make_unique<MapCommandsDestinationAdapter>(destination));
  commandParts.settingsUnit = settings;
  commandParts.settingsController = settings;
  commandParts.fastCategory = []() -> const PoiCategoryNode* {
    AppCore* core = NavAppObject::Get() != nullptr ? NavAppObject::Get()->GetCore() : nullptr;
    AppServices* services = AppServices::Get();
    return GetFastPoiAmbitSearchCategory(core != nullptr ? core->GetNavigation() : nullptr,
                                         services != nullptr ? services->GetSettingsStore() : nullptr);
  };
  mapCommands->SetParts(commandParts);
  parts.SetActionTarget(MapViewCommands::kTargetName, mapCommands);
  // The call-centre action, through the phone library of devices with a built-in phone.
  parts.SetActionTarget(CallCenterButton::kActionTarget, parts.Keep(std::make_unique<CallCenterButton>()));

  // The element classes of the program's forms come with their screens, each a line
  // parts.GetElementFactory().AddElementMaker(...) or a screen library's Register… call:
  // "IconPanel", "BitmapIconPanel", "BitmapLaneInformation", "ManouevreDistanceElement",
  // "RoadIconElement", "CompassBitmapElement", "CompassPrimitiveElement", "MapView",
  // "DCFreeDestCountryDropDownBox", "VanishingErrorBox", "VanishingCalcProgressBox",
  // "VanishingTTIWarningButton", "ScaleElement", "HorizonElement", "SignPostElement",
  // "StandardKeybdDisplay"; the containers "SignPostContainer" and "DynMapItemDisplay".
  // The guidance elements' data sources follow the factory's engine; the distance box.
  if (elementSources_ == nullptr) elementSources_ = std::make_unique<ElementDataSources>();
  elementSources_->Register(parts.GetElementFactory());
  // The manoeuvre icons, drawn from primitives or composed from skin bitmaps, and the lanes.
  AddGuidanceElementMakers(parts.GetElementFactory(), *elementSources_);
  // The map screen's elements: the map, the scale bar and the compass roses.
  AddMapElementMakers(parts.GetElementFactory());

  RegisterPrompterMakers(parts.GetPrompterMakers());

  // The guidance screens' targets: the prompt repeat, the view switch between the map and the
  // turn-by-turn view, and the guidance commands. The view switch's mode is the settings unit's
  // offboard option, loaded when the unit starts.
  GuidanceCommandTargets::Units guidanceUnits;
  guidanceUnits.navigation = navigation;
  guidanceUnits.map = map;
  guidanceUnits.destination = destination;
  guidanceUnits.switchSettings = &settings->GetOffboardController();
  parts.Keep(std::make_unique<GuidanceCommandTargets>())->Register(parts, guidanceUnits);

  // The GPS status and simulation screens open in the guidance unit's areas; the simulation
  // screen follows the program's track player.
  navigation->SetAreaFactory(parts.Keep(std::make_unique<GpsScreenFactory>([]() -> TrackReplay* {
    AppCore* core = NavAppObject::Get() != nullptr ? NavAppObject::Get()->GetCore() : nullptr;
    if (core == nullptr) return nullptr;
    return dynamic_cast<TrackReplay*>(
        static_cast<PositionDevice*>(core->GetDeviceRegistry().Find(DevicePositionComponent::kSimulationId)));
  })));
  GpsScreenFactory::AddElementMakers(parts.GetElementFactory());
}

void ProgramComponentFactory::RegisterPrompterMakers(VoicePrompterMakers& makers) {
  // The German prompter (also for an unset or unknown name) with the engine's traffic event types.
  makers.Add("GermanVoicePrompter", GermanVoicePrompter::Maker([this]() -> TtiEventCatalog* {
    return catalogues_ != nullptr ? catalogues_->GetTtiLayerManager() : nullptr;
  }));
  makers.Add("EnglishVoicePrompter", EnglishVoicePrompter::Maker([this]() -> TtiEventCatalog* {
    return catalogues_ != nullptr ? catalogues_->GetTtiLayerManager() : nullptr;
  }));
  makers.Add("USEnglishVoicePrompter", USEnglishVoicePrompter::Maker());
  makers.Add("FrenchVoicePrompter", FrenchVoicePrompter::Maker([this]() -> TtiEventCatalog* {
    return catalogues_ != nullptr ? catalogues_->GetTtiLayerManager() : nullptr;
  }));
  const auto eventTypes = [this]() -> TtiEventCatalog* {
    return catalogues_ != nullptr ? catalogues_->GetTtiLayerManager() : nullptr;
  };
  makers.Add("ItalianVoicePrompter", ItalianVoicePrompter::Maker(eventTypes));
  makers.Add("SpanishVoicePrompter", SpanishVoicePrompter::Maker(eventTypes));
  makers.Add("NetherlandVoicePrompter", NetherlandVoicePrompter::Maker(eventTypes));
  // The prompters that speak only from recordings; the Danish one also for Swedish and Norwegian.
  makers.Add("CzechVoicePrompter", CzechVoicePrompter::Maker());
  makers.Add("DanishVoicePrompter", DanishVoicePrompter::Maker());
  makers.Add("PolishVoicePrompter", PolishVoicePrompter::Maker());
  makers.Add("RussianVoicePrompter", RussianVoicePrompter::Maker());
  makers.Add("TurkishVoicePrompter", TurkishVoicePrompter::Maker());
  makers.Add("FinnishVoicePrompter", FinnishVoicePrompter::Maker());
  makers.Add("GreekVoicePrompter", GreekVoicePrompter::Maker());
  makers.Add("PortugueseVoicePrompter", PortugueseVoicePrompter::Maker());
}

void ProgramComponentFactory::RegisterScriptCommands() { ProgramScriptCommands::Register(scriptCommands_); }

PositionDevice* ProgramComponentFactory::MakeReceiver() { return new (std::nothrow) NmeaGpsDevice; }

DevicePositionComponent::DeviceMakers ProgramComponentFactory::PositionDevices() {
  DevicePositionComponent::DeviceMakers makers;
  makers.gpsDriver = []() -> PositionDevice* { return new (std::nothrow) GpsPortDevice; };
  makers.receiver = MakeReceiver;
  makers.trackReplay = []() -> TrackReplay* { return new (std::nothrow) GpsSimulationPlayer; };
  makers.routeSimulation = []() -> RouteSimulation* { return new (std::nothrow) RouteSimulationDevice; };
  return makers;
}
