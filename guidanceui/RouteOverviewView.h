// The route overview screen ("RouteOverviewArea"): the streets still to drive, for the current leg
// and every later one, in the list "StreetNameList" with a header before each later leg and one
// where the country changes; "NotAvailable" says why there is no list (no route, no street list,
// the destination reached).
//
// The engine keeps the legs' street lists in the guidance snapshot only while the form is loaded
// (guidance switched on). The snapshot's listener runs on the engine's thread: it notes the
// at-destination flag and, when the current leg's remaining distance or the legs' street data
// changed, posts a refresh to the user-interface thread, where the list is filled under the
// snapshot's lock. Unloading cancels the refreshes still queued, so none runs after the form.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/Observer.h"
#include "foundation/ElementCallback.h"
#include "skin/SkinMessageHandler.h"
#include "app/screen/ScreenForm.h"

class AppCore;
class ListBox;
class NavEngineApi;
class RoadIconSet;
class RouteSegmentNameList;
class SkinElement;

class RouteOverviewView : public ScreenForm, public Observer, public SkinMessageHandler, public ElementCallback {
 public:
  static constexpr const char* kListName = "StreetNameList";
  static constexpr const char* kNotAvailableName = "NotAvailable";
  static constexpr int kNoRouteText = 20300;
  static constexpr int kNoStreetListText = 20301;
  static constexpr int kAtDestinationText = 20100;

  RouteOverviewView(GuidanceInfo* guidanceInfo, NavEngineApi* engine);
  ~RouteOverviewView() override;

  // The road number class whose colours a street of that drawn kind (the map's link kind: 1
  // motorway, 2 trunk and primary, 3 secondary, 4 tertiary) takes: 2 to 5; 0 for every other
  // kind, whose streets keep the plain colours.
  static int RoadNumberClassOfDrawnKind(int kind);
  // The road number class whose colours a street item takes: its sign's class when the sign is a
  // road number (the map gives road numbers their class, 2 to 5, as their value), else the class
  // of its drawn kind; 0 for none.
  static int RoadNumberClassOf(int signValue, int drawnKind);

  // The road colours' source when the program gives none (the engine host's road icon set is used
  // otherwise). Not owned.
  void SetRoadIconSet(RoadIconSet* icons) { roadIcons_ = icons; }

  void OnLoad() override;
  void OnUnload() override;
  // Engine thread, snapshot lock held.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;
  // The form's elements take no message of their own here.
  bool HandleMessage(SkinElement*, SkinMessage*) override { return false; }
  // The posted refresh.
  void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) override;

  // User-interface thread.
  void Refresh();
  // True when there is a valid route with a street list of at least one street for the current
  // leg; otherwise says why in "NotAvailable" and hides the emptied list.
  bool CheckAvailable();
  // One row per street item, each showing the length still to drive on it, the first measured
  // from the start distance (the vehicle's remaining metres of the leg).
  void AppendStreets(const RouteSegmentNameList& streets, std::int32_t startDistance);
  // Deletes every row's record, then the rows.
  void ClearStreets();

  ListBox* GetStreetList() const { return streetList_; }
  SkinElement* GetNotAvailable() const { return notAvailable_; }

 private:
  void AppendRecord(class RouteListEntryRecord* record);
  void ShowNotAvailable(int text, bool redraw);
  RoadIconSet* FindRoadIcons() const;

  std::atomic<std::uint8_t> atDestination_{0};
  std::atomic<GuidanceInfo*> guidanceInfo_;
  SkinElement* notAvailable_ = nullptr;
  NavEngineApi* engine_;
  ListBox* streetList_ = nullptr;
  AppCore* appCore_ = nullptr;
  RoadIconSet* roadIcons_ = nullptr;
  // Between load and unload: the listener posts only then.
  std::atomic<bool> loaded_{false};
  bool listening_ = false;
};
