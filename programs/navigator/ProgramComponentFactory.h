// The composition root of the navigation program: makes the application core's components and
// hands each the parts of the libraries below it; the one place that names them all. Every
// component is the program's own; the behaviour (VELOMAR_STANDIN) can put the recording stand-ins
// of app/frame/StandInComponents.h in place of the screen component or the dialer for tests, and
// tells components to fail a step.
#pragma once

#include <memory>
#include <string>

#include "app/frame/DevicePositionComponent.h"
#include "app/frame/StandInComponents.h"
#include "programs/navigator/ProgramScriptCommands.h"

class ElementDataSources;
class HmiParts;
class MapViewCatalogues;
class PositionDevice;
class VoicePrompterMakers;

class ProgramComponentFactory : public StandInComponentFactory {
 public:
  explicit ProgramComponentFactory(StandInBehaviour behaviour = {}, std::string logFile = {});
  // The script commands no longer reach the components this factory made.
  ~ProgramComponentFactory() override;

  // The navigation component with the map view's catalogues (the icon registry and the road
  // icon file; made on the first call, kept by the factory, which outlives the components).
  NavigationComponent* CreateNavigation() override;
  // The GPS component with the Bluetooth GPS stream of devices/.
  IAppComponent* CreateGps() override;
  DialerModule* CreateDialer() override;
  PositionComponent* CreatePosition() override;
  TmcComponent* CreateTmc() override;
  IAppComponent* CreateVoiceInput() override;
  // The position equipment of devices/ on the application core.
  IAppComponent* CreatePosEquipmentManager() override;
  // The screen component (the stand-in when the behaviour asks for it) with the parts that
  // RegisterHmiParts hands it.
  HmiComponent* CreateHmi() override;
  // The phone modems of devices/phone: the RIL one, and the AT one when that cannot be opened.
  Modem* CreateRilModem() override;
  Modem* CreateAtModem() override;

  // The screen component's parts: the screens of the destination input, the navigation menu, the
  // map view and the settings with their controllers and action targets, the action targets of
  // later screens, the element classes of the program's forms and the voice prompters' makers.
  // Each line is one registration: a library that arrives replaces its stand-in's line.
  virtual void RegisterHmiParts(HmiParts& parts);
  // The voice prompters' makers by class name, part of the screen component's parts.
  void RegisterPrompterMakers(VoicePrompterMakers& makers);

  // The program's own script commands (platform/Script.h), registered before the display reads
  // the script: route, drive and guidance (ProgramScriptCommands.h), which reach the engine and
  // the position manager of the components this factory makes.
  virtual void RegisterScriptCommands();

  // The position component's receiver: the NMEA device of devices/ (null when it cannot be made).
  static PositionDevice* MakeReceiver();
  // The position component's devices: the GPS driver device, that receiver, the track player and
  // the route simulation.
  static DevicePositionComponent::DeviceMakers PositionDevices();

  // Null before the first CreateNavigation.
  MapViewCatalogues* GetMapCatalogues() const { return catalogues_.get(); }
  // The guidance elements' data sources; null before the first RegisterHmiParts.
  ElementDataSources* GetElementDataSources() const { return elementSources_.get(); }

 private:
  std::unique_ptr<MapViewCatalogues> catalogues_;
  // Made with the first screen component's parts and kept by the factory, which outlives the
  // components: the elements of every form use them until their host is gone.
  std::unique_ptr<ElementDataSources> elementSources_;
  std::shared_ptr<ProgramScriptCommands> scriptCommands_ = std::make_shared<ProgramScriptCommands>();
};
