// Action target "MapTurnToggle": switches between the map screen and the turn-by-turn view, by
// command and, with the automatic view switch (AutoSwitchToRasterMap 0), by itself as manoeuvres
// come and go: a next manoeuvre at a real junction brings the turn-by-turn view up from the map,
// and the road going straight on brings the map back from the turn-by-turn view. Any other screen
// or guidance view the user chose stays.
//
// Commands ("turn", "map", "mapLocation", "list", "gps", "stopguidance", "BackFromGPS", or none)
// compare without regard to case and are always handled. The snapshot's listener runs on the
// engine's thread and touches only the remembered choice before posting the switch to the
// user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/Observer.h"
#include "foundation/ActionTarget.h"
#include "foundation/ElementCallback.h"

class AutoSwitchSetting;
class GuidanceInfo;
class IScreenManager;
class MapViewArea;
class NavEngineApi;
class NavigationMenu;

class GuidanceViewSwitchHandler : public ActionTarget, public ElementCallback, public Observer {
 public:
  static constexpr const char* kTargetName = "MapTurnToggle";
  // The main menu's radio button of the guidance screens.
  static constexpr int kGuidanceScreenButton = 210;
  static constexpr std::size_t kViewSize = 64;

  GuidanceViewSwitchHandler() = default;
  // Leaves the snapshot and drops the switches still queued.
  ~GuidanceViewSwitchHandler() override;
  GuidanceViewSwitchHandler(const GuidanceViewSwitchHandler&) = delete;
  GuidanceViewSwitchHandler& operator=(const GuidanceViewSwitchHandler&) = delete;

  void SetNavigationMenu(NavigationMenu* unit) { navigationMenu_ = unit; }
  void SetMapUnit(MapViewArea* unit) { mapUnit_ = unit; }
  // Without one the mode is 1 (the map).
  void SetSwitchSettings(const AutoSwitchSetting* settings) { switchSettings_ = settings; }
  void SetScreenManager(IScreenManager* screens) { screenManager_ = screens; }
  void SetEngine(NavEngineApi* engine) { engine_ = engine; }
  // Listens to the snapshot (null: stops listening).
  void Listen(GuidanceInfo* info);

  bool OnAction(const char* action, SkinElement* element) override;

  void ShowTurn();
  void ShowMap();

  // Engine thread, snapshot lock held.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;
  // User-interface thread: 0 brings the turn-by-turn view up from the map, 1 the map back from
  // the turn-by-turn view.
  void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) override;

  bool IsTurnShown() const { return turnShown_.load() != 0; }
  const char* GetLastView() const { return lastView_; }

 private:
  std::int32_t Mode() const;
  void SetLastView(const char* view);
  void ShowMapLocation();

  std::atomic<std::uint8_t> turnShown_{0};
  char lastView_[kViewSize] = {};
  NavigationMenu* navigationMenu_ = nullptr;
  MapViewArea* mapUnit_ = nullptr;
  const AutoSwitchSetting* switchSettings_ = nullptr;
  IScreenManager* screenManager_ = nullptr;
  NavEngineApi* engine_ = nullptr;
  std::atomic<GuidanceInfo*> guidanceInfo_{nullptr};
  // The next manoeuvre of the last update, engine thread only.
  bool seenManoeuvre_ = false;
  std::int32_t lastIndex_ = 0;
  std::uint16_t lastMask_ = 0;
};
