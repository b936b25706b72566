// What the program hands the screen component: its function units by screen number, the
// destination and settings controllers, the action targets by name, the voice prompters' makers,
// and (through the element factory) the element classes of the program's forms. The program's
// composition root fills it before the components are created; a screen library offers a
// Register… function that takes it. A stand-in is registered like any other part, so replacing it
// is one registration.
//
// The screen component owns what is kept here for its own life, and drives the units in fixed
// orders by screen number (see HmiComponentImpl). User-interface thread.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frame/VoicePrompterMakers.h"

class ActionTarget;
class AliasTableOwner;
class AppElementFactory;
class DestinationController;
class DestinationUnitInit;
class HmiPartStart;
class IFunctionUnit;
class ISkinHost;
class MapUnitInit;
class SettingsController;
class SettingsUnitInit;

class HmiParts {
 public:
  // The screens the screen component drives.
  static constexpr int kDestinationScreen = 2;
  static constexpr int kNavigationScreen = 3;
  static constexpr int kMapScreen = 4;  // the home screen
  static constexpr int kSettingsScreen = 5;
  static constexpr int kTourScreen = 7;
  static constexpr int kDestinationListScreen = 217;

  // The skin host and its element factory stay the screen component's.
  HmiParts(ISkinHost& host, AppElementFactory& elements) : host_(host), elements_(elements) {}
  HmiParts(const HmiParts&) = delete;
  HmiParts& operator=(const HmiParts&) = delete;
  // Deletes the kept parts, the last kept first.
  ~HmiParts();

  // The skin host the units open their forms on.
  ISkinHost& GetSkinHost() const { return host_; }
  // Element classes: AppElementFactory::AddElementMaker / AddContainerMaker.
  AppElementFactory& GetElementFactory() const { return elements_; }
  VoicePrompterMakers& GetPrompterMakers() { return prompters_; }
  const VoicePrompterMakers& GetPrompterMakers() const { return prompters_; }

  // Takes the part over for the screen component's life; returns it for registration.
  template <class T>
  T* Keep(std::unique_ptr<T> part) {
    T* kept = part.get();
    if (kept != nullptr) kept_.emplace_back(std::move(part));
    return kept;
  }

  // The unit shown for the screen number; a later registration replaces an earlier one. Null
  // removes it.
  void SetScreen(int screen, IFunctionUnit* unit);
  IFunctionUnit* GetScreen(int screen) const;

  void SetDestinationController(DestinationController* controller) { destination_ = controller; }
  DestinationController* GetDestinationController() const { return destination_; }
  // The destination unit's start and listener parts, and the owner of the alias tables.
  void SetDestinationUnit(DestinationUnitInit* unit) { destinationUnit_ = unit; }
  DestinationUnitInit* GetDestinationUnit() const { return destinationUnit_; }
  void SetAliasTables(AliasTableOwner* owner) { aliasTables_ = owner; }
  AliasTableOwner* GetAliasTables() const { return aliasTables_; }
  void SetSettingsController(SettingsController* controller) { settings_ = controller; }
  SettingsController* GetSettingsController() const { return settings_; }
  // The settings unit's start, run by the screen component's Create before the unit is shown.
  void SetSettingsUnit(SettingsUnitInit* unit) { settingsUnit_ = unit; }
  SettingsUnitInit* GetSettingsUnit() const { return settingsUnit_; }
  void SetMapUnit(MapUnitInit* unit) { mapUnit_ = unit; }
  MapUnitInit* GetMapUnit() const { return mapUnit_; }

  // The skin's action target of that name, registered with the skin manager while the screen
  // component runs. A later target of the same name replaces the earlier one in its place; null
  // removes it. False for an empty name.
  bool SetActionTarget(const char* name, ActionTarget* target);
  ActionTarget* GetActionTarget(const char* name) const;
  // In registration order.
  const std::vector<std::pair<std::string, ActionTarget*>>& GetActionTargets() const { return targets_; }

  // Parts started with the engine and the screen manager, in registration order (stopped in the
  // reverse order). Null is ignored.
  void AddPartStart(HmiPartStart* part) {
    if (part != nullptr) starts_.push_back(part);
  }
  const std::vector<HmiPartStart*>& GetPartStarts() const { return starts_; }

 private:
  ISkinHost& host_;
  AppElementFactory& elements_;
  VoicePrompterMakers prompters_;
  std::vector<std::shared_ptr<void>> kept_;
  std::vector<std::pair<int, IFunctionUnit*>> screens_;
  DestinationController* destination_ = nullptr;
  DestinationUnitInit* destinationUnit_ = nullptr;
  AliasTableOwner* aliasTables_ = nullptr;
  SettingsController* settings_ = nullptr;
  SettingsUnitInit* settingsUnit_ = nullptr;
  MapUnitInit* mapUnit_ = nullptr;
  std::vector<std::pair<std::string, ActionTarget*>> targets_;
  std::vector<HmiPartStart*> starts_;
};
