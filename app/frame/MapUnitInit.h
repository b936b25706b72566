// How the screen component starts the map screen's unit: once, in its Create, before the unit is
// activated and registered as screen 4, with the objects it works with (none of them owned). The
// map view library implements it on its unit; the program registers it (HmiParts::SetMapUnit).
#pragma once

class DestinationController;
class ISkinHost;
class NavEngineApi;
class PositionManager;
class PriorityStateTable;
class SettingsAccess;
class TmcComponent;
class UnitManager;

struct MapUnitContext {
  NavEngineApi* engine = nullptr;
  ISkinHost* host = nullptr;
  PositionManager* positions = nullptr;  // null without a position component
  PriorityStateTable* statusTable = nullptr;
  DestinationController* destination = nullptr;
  UnitManager* units = nullptr;
  SettingsAccess* settings = nullptr;
  TmcComponent* tmc = nullptr;  // the traffic receiver's status for the map's traffic icons
};

class MapUnitInit {
 public:
  virtual ~MapUnitInit() = default;
  virtual void Init(const MapUnitContext& context) = 0;
};
