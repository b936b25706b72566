// How the screen component starts the settings unit: once, in its Create, before the unit is
// registered as screen 5, with what the unit binds (and releases in its Deactivate). The settings
// library implements it on its unit; the program registers it with the screen component
// (HmiParts::SetSettingsUnit).
#pragma once

class AppCore;
class CommSettings;
class IScreenManager;
class LanguageSettings;
class NavEngineApi;
class PositionManager;
class ServiceRegistry;
class TmcComponent;
class UnitManager;

struct SettingsUnitContext {
  AppCore* core = nullptr;
  IScreenManager* screens = nullptr;
  ServiceRegistry* devices = nullptr;
  PositionManager* positions = nullptr;  // null without a position component
  ServiceRegistry* streams = nullptr;
  CommSettings* connection = nullptr;
  ServiceRegistry* equipment = nullptr;
  UnitManager* units = nullptr;
  NavEngineApi* engine = nullptr;
  TmcComponent* tmc = nullptr;  // null without a TMC component
  LanguageSettings* language = nullptr;  // the languages the program was started with
};

class SettingsUnitInit {
 public:
  virtual ~SettingsUnitInit() = default;
  virtual void Init(const SettingsUnitContext& context) = 0;
};
