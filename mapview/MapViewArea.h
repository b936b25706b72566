// The map screen, the program's home screen: the unit that owns the live map. On activation it
// makes the map view state, the controller that follows the guidance, the day and night switch and
// the add-on host, and applies the stored map settings; its form factory builds the map area form
// around the map element, and opens the map menus either as containers of that form or as skin
// forms of their own.
//
// The state draws through a renderer the unit makes on each activation, from the program's map
// style with the sky bitmaps the skin names, and destroys on deactivation before the bitmaps: the
// renderer copies the style, bitmap pointers included, so it must never outlive them, and a map
// entered again after another screen renders anew.
//
// User-interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include "app/frame/MapUnitInit.h"
#include "app/screen/FunctionUnit.h"
#include "mapview/DefaultMapStyle.h"
#include "mapview/SkinMapFonts.h"
#include "render/MapViewSettings.h"

class AddOnHost;
class DayNightSwitch;
class DynMapItemSearch;
class GuidanceInfo;
class MapAreaForm;
class MapKeyboardEntry;
class MapRenderApi;
class MapViewController;
class MapViewState;
class NamedSkinBitmap;
class ScreenForm;

class MapViewArea : public IFormFactory, public FunctionUnit, public MapUnitInit {
 public:
  static constexpr int kMenuType = 1;
  static constexpr int kAreaType = 10;
  static constexpr int kMapViewId = 42;
  // The skin texts naming the day and the night sky bitmaps, and those that turn on the automatic
  // view and the raw position.
  static constexpr int kDaySkyText = 8020, kNightSkyText = 8021, kAutoViewText = 8000, kRawPositionText = 8010;

  MapViewArea();
  ~MapViewArea() override;

  void Init(const MapUnitContext& context) override;
  // For tests: a skin host alone.
  void SetSkinHost(ISkinHost* host) { host_ = host; }

  // ---- The function unit.
  void* Activate(void* context) override;
  void Deactivate() override;
  void OnEnter() override;

  // ---- The form factory.
  SkinForm* CreateMenu(int type, const AreaRect& rect) override;
  void DestroyMenu(int type, SkinForm* form) override;
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  // The keyboard area belongs to the embedded text entry; none without it.
  SkinForm* CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) override;
  void DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) override;
  // The save-position entry, wired by the program; it becomes the unit's user data.
  void SetKeyboardEntry(MapKeyboardEntry* entry);

  // ---- For the map commands, the destination input and the main menu.
  void SavePendingView();
  void RestorePendingView();
  MapViewState* GetMapViewState() const { return state_.get(); }
  MapViewController* GetController() const { return controller_.get(); }
  MapAreaForm* GetAreaForm() const { return areaForm_; }
  PositionManager* GetPositionManager() const { return positions_; }
  NavEngineApi* GetEngine() const { return engine_; }
  TmcComponent* GetTmcComponent() const { return tmc_; }
  SettingsAccess* GetSettings() const { return settings_; }
  DayNightSwitch* GetDayNightSwitch() const { return dayNight_.get(); }
  MapRenderApi* GetRenderer() const { return renderer_; }
  void ShowSubform(int code);
  void HideSubform();
  // What lies under a tap: made on first use when the engine's search service offers at least one
  // of its map item providers, then kept; null without them.
  DynMapItemSearch* GetDynMapItemSearch();
  // A search over other providers in place of the engine's (tests of the item commands).
  void SetDynMapItemSearch(std::unique_ptr<DynMapItemSearch> search);

 private:
  // The skin form of the menu type, or null; the container of the map area form that stands for it.
  static const char* MenuFormName(int type);
  static const char* MenuContainerName(int type);
  SkinForm* OpenForm(const char* name, const AreaRect& rect);
  // Shows the container of the map area form for a menu, hiding the other menus; false without it.
  bool ShowMenuContainer(const char* name);
  void CreateRenderer();
  void DestroyRenderer();
  void ApplyMapSettings();
  void TearDownArea();
  // Unhooks the add-on host from the state, stops and deletes it.
  void StopAddOn();

  ISkinHost* host_ = nullptr;
  NavEngineApi* engine_ = nullptr;
  GuidanceInfo* guidance_ = nullptr;
  PositionManager* positions_ = nullptr;
  PriorityStateTable* statusTable_ = nullptr;
  DestinationController* destination_ = nullptr;
  UnitManager* units_ = nullptr;
  SettingsAccess* settings_ = nullptr;
  TmcComponent* tmc_ = nullptr;
  MapKeyboardEntry* keyboardEntry_ = nullptr;

  std::unique_ptr<DayNightSwitch> dayNight_;
  bool dayNightRegistered_ = false;
  std::unique_ptr<AddOnHost> addOn_;
  std::unique_ptr<MapViewState> state_;
  std::unique_ptr<MapViewController> controller_;
  MapAreaForm* areaForm_ = nullptr;
  DefaultMapStyle style_;
  std::unique_ptr<NamedSkinBitmap> sky_[2];
  MapRenderApi* renderer_ = nullptr;
  std::unique_ptr<SkinMapFonts> fonts_;
  std::unique_ptr<DynMapItemSearch> itemSearch_;
  MapViewSettings pendingView_;
  std::uint8_t pendingViewFlags_ = 0;
  int pendingMenuType_ = 0;
};
