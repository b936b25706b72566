#include "programs/navigator/ProgramComponentFactory.h"

#include <memory>
#include <new>
#include <utility>

#include "app/frame/DevicePositionComponent.h"
#include "app/frame/EngineNavigationComponent.h"
#include "app/frame/GpsComponent.h"
#include "app/frame/HmiComponentImpl.h"
#include "app/frame/HmiParts.h"
#include "app/frame/RadioTmcComponent.h"
#include "app/frame/VoiceInputComponent.h"
#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/standins/LanguageVoicePrompter.h"
#include "app/frame/standins/PlaceholderScreen.h"
#include "devices/position/NmeaGpsDevice.h"
#include "foundation/AppServices.h"
#include "settings/SettingSC.h"

ProgramComponentFactory::ProgramComponentFactory(StandInBehaviour behaviour, std::string logFile)
    : StandInComponentFactory(std::move(behaviour), std::move(logFile)) {}

NavigationComponent* ProgramComponentFactory::CreateNavigation() {
  auto* navigation = new EngineNavigationComponent;
  // The icon registry, the POI types and the traffic event types: none until their libraries
  // arrive.
  navigation->SetCatalogues({});
  return navigation;
}

IAppComponent* ProgramComponentFactory::CreateGps() { return new GpsComponent; }
PositionComponent* ProgramComponentFactory::CreatePosition() { return new DevicePositionComponent(MakeReceiver); }
TmcComponent* ProgramComponentFactory::CreateTmc() { return new RadioTmcComponent; }
IAppComponent* ProgramComponentFactory::CreateVoiceInput() { return new VoiceInputComponent; }

HmiComponent* ProgramComponentFactory::CreateHmi() {
  if (Behaviour().hmiStandIn) return StandInComponentFactory::CreateHmi();
  auto* hmi = new HmiComponentImpl;
  RegisterHmiParts(hmi->GetParts());
  return hmi;
}

void ProgramComponentFactory::RegisterHmiParts(HmiParts& parts) {
  // The destination input's screens and controller: a stand-in.
  auto* destination = parts.Keep(std::make_unique<DestinationSC>());
  destination->SetSkinHost(&parts.GetSkinHost());
  parts.SetScreen(HmiParts::kDestinationScreen, destination);
  parts.SetScreen(HmiParts::kDestinationListScreen, destination);
  parts.SetScreen(HmiParts::kTourScreen, destination);
  parts.SetDestinationController(destination);
  parts.SetActionTarget("DestinationSC", destination);

  // The navigation menu: a stand-in.
  auto* navigation = parts.Keep(std::make_unique<NavigationMenu>());
  navigation->SetSkinHost(&parts.GetSkinHost());
  parts.SetScreen(HmiParts::kNavigationScreen, navigation);
  parts.SetActionTarget("NavigationSC", navigation);

  // The map view, the home screen: a stand-in.
  auto* map = parts.Keep(std::make_unique<MapViewArea>());
  map->SetSkinHost(&parts.GetSkinHost());
  parts.SetScreen(HmiParts::kMapScreen, map);

  // The settings unit and controller, started by the screen component.
  AppServices* services = AppServices::Get();
  auto* settings = parts.Keep(std::make_unique<SettingSC>(services ? services->GetSettingsStore() : nullptr));
  settings->SetSkinHost(&parts.GetSkinHost());
  parts.SetScreen(HmiParts::kSettingsScreen, settings);
  parts.SetSettingsController(settings);
  parts.SetSettingsUnit(settings);
  parts.SetActionTarget("SettingSC", settings);

  // The action targets of later screens, recording what they are asked.
  for (const char* name : {"MapTurnToggle", "CallCenterButton", "OpenKeyboard", "ListMaintenance", "NavigationMenu",
                           "MapMenu", "RdsTmc", "LastPromptRepeat"}) {
    parts.SetActionTarget(name, parts.Keep(std::make_unique<RecordingActionTarget>(name)));
  }

  // The element classes of the program's forms come with their screens, each a line
  // parts.GetElementFactory().AddElementMaker(...) or a screen library's Register… call:
  // "IconPanel", "BitmapIconPanel", "BitmapLaneInformation", "ManouevreDistanceElement",
  // "RoadIconElement", "CompassBitmapElement", "CompassPrimitiveElement", "MapView",
  // "DCFreeDestCountryDropDownBox", "VanishingErrorBox", "VanishingCalcProgressBox",
  // "VanishingTTIWarningButton", "ScaleElement", "HorizonElement", "SignPostElement",
  // "StandardKeybdDisplay"; the containers "SignPostContainer" and "DynMapItemDisplay".

  // The voice output's prompters: the stand-in under every prompter's class name.
  for (const char* name : VoicePrompterChoice::PrompterClasses()) {
    parts.GetPrompterMakers().Add(name, LanguageVoicePrompter::Make);
  }
}

PositionDevice* ProgramComponentFactory::MakeReceiver() { return new (std::nothrow) NmeaGpsDevice; }
