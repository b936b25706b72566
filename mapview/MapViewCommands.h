// The map menu commands: the action target "MapMenu" that the buttons of the map menus, the map
// area form, the map element ("dynMapStartSearch" after a tap, "move" after a drag), the item
// search ("dynMapSearchComplete,<x>,<y>") and other screens ("leave", "back") name. A command zooms,
// pans or turns the map through the map view controller, switches the map screen's menu and
// sub-form, opens another unit with a menu and area type while remembering where it came from, or
// steps through the items found under a tap.
//
// The action text's first token, up to a blank or a comma, names the command (compared with case);
// the rest is its parameter text. Every command answers true except the unknown ones,
// "dynMapStartSearch" without a tap, "dynMapSearchComplete" without a search, "dynMapInfo" for an
// unreadable item, and the save-position commands without a valid fix.
//
// Runs on the user-interface thread (the item search posts its completions there).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/IntRect.h"
#include "foundation/ActionTarget.h"
#include "routing/PoiTypeRangeList.h"

class DestinationRecord;

class DestinationController;
class DynMapItem;
class FunctionUnit;
class IScreenManager;
class MapViewArea;
class NavEngineApi;
class PoiCategoryNode;
class PoiTypeRangeList;
class SettingsAccess;
class SettingsController;
class TmcComponent;

// What the commands ask of the navigation menu unit (the guidance screens implement it).
class MapCommandsNavigation {
 public:
  virtual ~MapCommandsNavigation() = default;
  // Forgets the views it would go back to.
  virtual void ClearViewHistory() = 0;
  // Goes back one view (the view switch "back", 22).
  virtual void GoBackOneView() = 0;
  // The open traffic list, if any, keeps its selection; the list opens next from its top.
  virtual void StartTrafficListAtTop() = 0;
};

// What the commands ask of the destination input beyond its controller interface (the destination
// controller implements it; the program hands the commands an adapter).
class MapCommandsDestination {
 public:
  virtual ~MapCommandsDestination() = default;
  // The tour plan's edit snapshot, which "leave" would restore.
  virtual void SaveTourSnapshot() = 0;
  virtual void CancelRunningJob() = 0;
  virtual void SyncTourMode() = 0;
  virtual int GetTourMode() = 0;
  virtual void GotoState(int state) = 0;
  // The destination list opens as the entry of a new destination (the state it bypasses sets it).
  virtual void SetListEntryFlag() = 0;
  // The free input starts without the assisted address input.
  virtual void ClearAssistedInputFlag() = 0;
  // The pending list of states the input would step back through.
  virtual void ClearStateHistory() = 0;
  // The plan as the snapshot kept it: tour changes that were not confirmed are dropped.
  virtual void RestoreTourSnapshot() = 0;
  virtual void DiscardTourSnapshot() = 0;
  virtual bool CanAddTourElement() = 0;
  // The plan's position placeholders at the vehicle's last valid position (without a position
  // manager, nothing).
  virtual void UpdateTourPositions() = 0;
  // Places a copy of the record where the trip lengthens least: its index, or -1.
  virtual int AddTourDestination(const DestinationRecord& record) = 0;
  virtual void SelectTourElement(int index) = 0;
  virtual bool SaveTourPlan() = 0;
  // The search for POIs of these type ranges around the vehicle.
  virtual void StartPoiSearchAround(const PoiTypeRangeList& ranges) = 0;
};

// The map menu history: where "back" returns to.
struct MapMenuState {
  FunctionUnit* unit = nullptr;
  int subform = 0;  // the map area form's sub-form code; 1 without a map area form
  int menuType = -1;
  int areaType = -1;
  std::string selectionButton;  // the selected selection radio button of the map area form, or empty
};

// (Menu type, area type) pairs for the settings controller; kept for the settings screens' own use.
class SettingsMenuStack {
 public:
  explicit SettingsMenuStack(FunctionUnit* settings = nullptr) : settings_(settings) {}
  void SetUnit(FunctionUnit* settings) { settings_ = settings; }
  // Appends the pair and applies it to the unit.
  void Push(int menuType, int areaType);
  // Removes the last pair and applies the one below it; false when empty.
  bool Pop();
  int GetCount() const { return static_cast<int>(pairs_.size()); }
  // The top pair; false when empty.
  bool Top(int& menuType, int& areaType) const;

 private:
  FunctionUnit* settings_;
  std::vector<std::pair<int, int>> pairs_;
};

class MapViewCommands : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "MapMenu";
  // The highlight of the tapped spot in the engine's map item layer.
  static constexpr std::uint32_t kHighlightKey = 0xFF000003;
  // The map unit's object id with the screen manager: the keyboard finds the save-position entry
  // through it.
  static constexpr int kMapObjectId = 3;
  // The radio buttons whose selection the history records, in the order they are looked for.
  static constexpr const char* kSelectionButtons[] = {"MapMenuSelectionDestinationButton", "MapMenuSelectionRouteButton",
                                                      "MapMenuSelectionSettingsButton"};

  // Null members other than the units are taken from the map unit when needed (its screen
  // manager, engine, traffic component and settings).
  struct Parts {
    MapViewArea* mapUnit = nullptr;
    IScreenManager* screens = nullptr;
    FunctionUnit* navigationUnit = nullptr;
    MapCommandsNavigation* navigation = nullptr;
    FunctionUnit* destinationUnit = nullptr;
    DestinationController* destination = nullptr;
    MapCommandsDestination* destinationOps = nullptr;
    FunctionUnit* settingsUnit = nullptr;
    NavEngineApi* engine = nullptr;
    TmcComponent* tmc = nullptr;
    SettingsAccess* settings = nullptr;  // CommonSettings Keyboard
    // The settings unit's start-up sequence ("positioning").
    SettingsController* settingsController = nullptr;
    // The configured category of the fast POI search, or null (the settings unit resolves it).
    std::function<const PoiCategoryNode*()> fastCategory;
  };

  MapViewCommands() = default;
  void SetParts(const Parts& parts);
  const Parts& GetParts() const { return parts_; }

  bool OnAction(const char* action, SkinElement* element) override;
  // The action with an element: the map element for "dynMapStartSearch" (its tap point).
  bool Dispatch(const char* action, SkinElement* element);

  // The square of 38 pixels at the resolution (map units per pixel) around a tapped map point.
  static IntRect TapRect(int x, int y, int resolution);
  // The fast-search button's text from its own text (null: the button names none) and the
  // category's display text (null: none); a category text "<n>#<name>" keeps its number in front.
  static std::string FastSearchLabel(const char* buttonText, const char* categoryText);

  int GetTwoKeyMode() const { return twoKeyMode_; }
  const std::vector<MapMenuState>& GetHistory() const { return history_; }
  SettingsMenuStack& GetSettingsStack() { return settingsStack_; }

 private:
  using Handler = bool (MapViewCommands::*)(const std::string& parameter, SkinElement* element);
  struct Command {
    const char* name;
    Handler handler;
  };
  static const Command kCommands[];

  // ---- Shared steps.
  IScreenManager* Screens();
  NavEngineApi* Engine();
  void PushCurrentView();
  void ActivateUnit(FunctionUnit* unit, int menuType, int areaType);
  void OpenUnit(FunctionUnit* unit, int menuType, int areaType);
  void OpenMapSubform(int code);
  void OpenMapMenu(int menuType);
  void ActivateMap();
  int MenuByAutozoom();
  int MapMenuType();
  // The map unit is on screen with the map and its own menu, no other menu open over it.
  bool ShowsPlainMap();
  void SetMapMenu(int menuType);
  void RefreshMoveMenu();
  SkinElement* FindMapAreaElement(const char* name);
  void ShowMapAreaElement(const char* name, bool show);
  void RefreshItemButtons();
  // The current item when "dynMapAddStopover" can add it (a POI or road, and room in the plan).
  bool StopoverItem(DynMapItem& item);
  void RefreshFastSearchButton();
  void RemoveHighlight();
  bool TmcAvailable();
  bool Move(int dx, int dy);

  // ---- Handlers.
  bool ZoomIn(const std::string&, SkinElement*);
  bool ZoomOut(const std::string&, SkinElement*);
  bool MoveLeft(const std::string&, SkinElement*) { return Move(50, 0); }
  bool MoveRight(const std::string&, SkinElement*) { return Move(-50, 0); }
  bool MoveUp(const std::string&, SkinElement*) { return Move(0, 50); }
  bool MoveDown(const std::string&, SkinElement*) { return Move(0, -50); }
  bool MoveDone(const std::string&, SkinElement*);
  bool ChangeDirection(const std::string&, SkinElement*);
  bool MoveUpRight(const std::string&, SkinElement*);
  bool MoveDownLeft(const std::string&, SkinElement*);
  bool Autozoom(const std::string&, SkinElement*);
  bool AlongTheRoute(const std::string&, SkinElement*);
  bool VehiclePosition(const std::string&, SkinElement*);
  bool Destination(const std::string&, SkinElement*);
  bool Overview(const std::string&, SkinElement*);
  bool ThreeD(const std::string&, SkinElement*);
  bool Open(const std::string&, SkinElement*);
  bool Close(const std::string&, SkinElement*);
  bool OpenLocationMenu(const std::string&, SkinElement*);
  bool SelectionView(const std::string&, SkinElement*);
  bool Main(const std::string&, SkinElement*);
  bool SelectionDestination(const std::string&, SkinElement*);
  bool SelectionRoute(const std::string&, SkinElement*);
  bool SelectionSettings(const std::string&, SkinElement*);
  bool Settings1(const std::string&, SkinElement*) { OpenMapSubform(20); return true; }
  bool Settings2(const std::string&, SkinElement*) { OpenMapSubform(21); return true; }
  bool Settings3(const std::string&, SkinElement*) { OpenMapSubform(22); return true; }
  bool Goto(const std::string&, SkinElement*);
  bool Leave(const std::string&, SkinElement*);
  bool Back(const std::string&, SkinElement*);
  bool OpenNavMenu(const std::string&, SkinElement*);
  bool TurnToggle(const std::string&, SkinElement*);
  bool GpsInfo(const std::string&, SkinElement*);
  bool TripInfo(const std::string&, SkinElement*);
  bool LocationPlan(const std::string&, SkinElement*);
  bool TmcOverview(const std::string&, SkinElement*);
  bool TrafficInfoDetail(const std::string&, SkinElement*);
  bool Telephone(const std::string&, SkinElement*);
  bool Exit(const std::string&, SkinElement*);
  bool ManageDestinations(const std::string&, SkinElement*);
  bool TourOptions(const std::string&, SkinElement*);
  bool RouteOptions(const std::string&, SkinElement*);
  bool StartGuidance(const std::string&, SkinElement*);
  bool StopGuidance(const std::string&, SkinElement*);
  bool SaveLocation(const std::string&, SkinElement*);
  bool NewDestination(const std::string&, SkinElement*);
  bool NewTour(const std::string&, SkinElement*);
  bool ChangeTour(const std::string&, SkinElement*);
  bool AmbitSearch(const std::string&, SkinElement*);
  bool FastSearch(const std::string&, SkinElement*);
  bool BackPoiAmbitSearch(const std::string&, SkinElement*);
  bool SettingsScreen(int areaType);
  bool Presentation(const std::string&, SkinElement*) { return SettingsScreen(20); }
  bool Volume(const std::string&, SkinElement*) { return SettingsScreen(17); }
  bool Language(const std::string&, SkinElement*) { return SettingsScreen(37); }
  bool MaxVelocity(const std::string&, SkinElement*) { return SettingsScreen(57); }
  bool ChooseMap(const std::string&, SkinElement*) { return SettingsScreen(43); }
  bool Keyboard(const std::string&, SkinElement*) { return SettingsScreen(50); }
  bool TimeZone(const std::string&, SkinElement*) { return SettingsScreen(38); }
  bool FavouredGarage(const std::string&, SkinElement*) { return SettingsScreen(58); }
  bool FastCategory(const std::string&, SkinElement*) { return SettingsScreen(59); }
  bool Info(const std::string&, SkinElement*) { return SettingsScreen(15); }
  bool TmcSender(const std::string&, SkinElement*);
  bool NoEffect(const std::string&, SkinElement*) { return true; }
  bool DynMapStartSearch(const std::string&, SkinElement*);
  bool DynMapSearchComplete(const std::string&, SkinElement*);
  bool DynMapNextItem(const std::string&, SkinElement*);
  bool DynMapPrevItem(const std::string&, SkinElement*);
  bool DynMapBack(const std::string&, SkinElement*);
  bool DynMapInfo(const std::string&, SkinElement*);
  bool DynMapAddStopover(const std::string&, SkinElement*);
  bool Positioning(const std::string&, SkinElement*);

  int twoKeyMode_ = 1;
  Parts parts_;
  std::vector<MapMenuState> history_;
  SettingsMenuStack settingsStack_;
  int savedRotationMode_ = 0;
};
