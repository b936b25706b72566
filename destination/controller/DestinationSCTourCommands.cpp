// The destination controller's command words: the tour plan list's edits, the tour's start, the
// map's location commands, the name keyboard and the phone call; and the operations that feed the
// tour plan and the recent destinations.
#include <cstring>
#include <string>

#include "app/frame/AppComponents.h"
#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/PositionManager.h"
#include "destination/controller/DestinationSC.h"
#include "destination/lists/DestinationListModel.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "destination/tourplan/TourPlanList.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/layers/MapQueryProvider8.h"
#include "engine/map/MapFeature.h"
#include "foundation/SkinManager.h"
#include "mapview/PoiCategoryTree.h"
#include "navengine/NavEngineApi.h"
#include "routing/PoiTypeRangeList.h"
#include "routing/request/RouteRequestManager.h"

namespace {

// The map item that marks the shown location.
constexpr std::uint32_t kLocationItemKey = 0xFF000001;
// Bit 4 of the map view's flags: it follows the vehicle, and the map menu goes back to it.
constexpr std::uint8_t kFollowingFlag = 0x10;
constexpr std::int32_t kPoiSearchAroundDistance = 25;

TourPlanList* OpenTourPlanList(DestinationSC& controller) { return dynamic_cast<TourPlanList*>(controller.GetTourPlanList()); }

}  // namespace

const DestinationSC::Command DestinationSC::kCommands[] = {
    {"tourelementup", TourElementUpCommand},
    {"tourelementdown", TourElementDownCommand},
    {"tourelementdelete", TourElementDeleteCommand},
    {"touroptimize", TourOptimizeCommand},
    {"tourcancel", TourCancelCommand},
    {"tourplanload", [](DestinationSC&, const char*, SkinElement*) { return true; }},
    {"tourplansav", TourPlanSaveCommand},
    {"leavelocation", LeaveLocationCommand},
    {"showlocation", ShowLocationCommand},
    {"tourcalculation", TourCalculationCommand},
    {"recenterlocation", RecenterLocationCommand},
    {"openkeyboard", OpenKeyboardCommand},
    {"dialphonenumber", DialPhoneNumberCommand},
    {"next", NextCommand},
    {"", nullptr},
};

bool DestinationSC::TourElementUpCommand(DestinationSC& controller, const char*, SkinElement*) {
  if (TourPlanList* list = OpenTourPlanList(controller)) list->MoveSelectedUp();
  return true;
}

bool DestinationSC::TourElementDownCommand(DestinationSC& controller, const char*, SkinElement*) {
  if (TourPlanList* list = OpenTourPlanList(controller)) list->MoveSelectedDown();
  return true;
}

bool DestinationSC::TourElementDeleteCommand(DestinationSC& controller, const char*, SkinElement*) {
  if (TourPlanList* list = OpenTourPlanList(controller)) {
    list->DeleteSelected();
    list->Refresh();
  }
  return true;
}

bool DestinationSC::TourOptimizeCommand(DestinationSC& controller, const char*, SkinElement*) {
  controller.tourPlan_.Optimise();
  if (TourPlanList* list = OpenTourPlanList(controller)) list->Refresh();
  return true;
}

bool DestinationSC::TourCancelCommand(DestinationSC& controller, const char*, SkinElement*) {
  controller.tourPlan_.RestoreSnapshot();
  controller.tourPlan_.DiscardSnapshot();
  controller.InvokeSkinAction("MapMenu", "leave");
  return true;
}

bool DestinationSC::LeaveLocationCommand(DestinationSC& controller, const char*, SkinElement*) {
  if (LocationMapView* map = controller.mapViewArea_) {
    const std::uint8_t flags = map->HasController() ? map->GetViewFlags() : 0;
    map->SetMenu((flags & kFollowingFlag) != 0 ? 1 : 5);
  }
  controller.InvokeSkinAction("MainMenu", "217");
  return true;
}

bool DestinationSC::ShowLocationCommand(DestinationSC& controller, const char* rest, SkinElement* parameter) {
  LocationMapView* map = controller.mapViewArea_;
  if (map == nullptr || !map->HasController()) return true;
  map->SavePendingView();
  RecenterLocationCommand(controller, rest, parameter);
  controller.InvokeSkinAction("MapTurnToggle", "mapLocation");
  return true;
}

bool DestinationSC::TourCalculationCommand(DestinationSC& controller, const char*, SkinElement*) {
  controller.CancelRunningJob();
  controller.PerformOwnAction("10068");
  return true;
}

bool DestinationSC::RecenterLocationCommand(DestinationSC& controller, const char*, SkinElement*) {
  LocationMapView* map = controller.mapViewArea_;
  const DestinationRecord* record = controller.GetCurrentRecord();
  if (map == nullptr || !map->HasController() || record == nullptr || record->geocodeType < 0 ||
      record->geocodeType > 2) {
    return true;
  }
  // The point is in whole Mercator metres already.
  MapPoint point;
  point.SetFromGeoCoord(GeoCoord(record->latitude, record->longitude));
  const std::int32_t x = point.x;
  const std::int32_t y = point.y;
  if (!map->ShowPosition(point)) return true;
  NavEngineApi* engine = controller.engine_;
  MapItemEditor* items = engine != nullptr ? engine->GetProvider8Interface() : nullptr;
  if (items == nullptr) return true;
  items->RemoveAll();
  MapItem item;
  item.label = -1;
  item.key = kLocationItemKey;
  item.secondKey = 0;
  item.x = x;
  item.y = y;
  items->AddItem(item);
  return true;
}

void DestinationSC::InvokeSkinAction(const char* target, const char* action) {
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction(target, action, nullptr);
}

PhoneDialer* DestinationSC::FindDialer() const {
  if (dialers_) return dialers_();
  NavAppObject* application = NavAppObject::Get();
  AppCore* core = application != nullptr ? application->GetCore() : nullptr;
  return core != nullptr ? core->IsDialerAvailable() : nullptr;
}

bool DestinationSC::DialPhoneNumberCommand(DestinationSC& controller, const char*, SkinElement*) {
  PhoneDialer* dialer = controller.FindDialer();
  const DestinationRecord* record = controller.GetCurrentRecord();
  if (dialer == nullptr || record == nullptr) return false;
  return dialer->Dial(record->GetPoiTelephoneNumber()) == 0;
}

bool DestinationSC::StartTourCalculation() {
  if (!tourPlan_.AllDestinationsValid()) return true;
  const int current = tourPlan_.GetCurrentIndex();
  if (current <= tourPlan_.GetLastIndex()) SelectTourElement(current);
  SaveTourPlan();
  tourPlan_.SaveSnapshot();
  tourPlan_.UpdateDummyPositions(LastValidOfManager());
  DestinationRecord* last = tourPlan_.GetElement(tourPlan_.GetLastIndex());
  selected_ = last != nullptr ? RequestById(last->origin) : nullptr;
  if (last != nullptr) {
    if (DestinationRecord* record = GetCurrentRecord()) record->CopyAssign(*last);
    workingRecord_.CopyAssign(*last);
  }
  SyncStartFreeze();
  if (DestinationRecord* start = tourPlan_.GetElement(0); start != nullptr && positions_ != nullptr) {
    positions_->SetSimulatedPosition(start->longitude, start->latitude, 0, 0, 0, 0);
  }
  if (selected_ != nullptr) StartRouteCalculation(true);
  return true;
}

void DestinationSC::SelectTourElement(int index) { AddToRecentDestinations(tourPlan_.GetElement(index)); }

void DestinationSC::AddToRecentDestinations(const DestinationRecord* record) {
  if (record == nullptr || record->isDummy) return;
  RecentDestinationsDatabase recent(countries_);
  if (recent.Open()) {
    recent.Add(*record);
    recent.Close();
  }
  // The recent list starts again at its newest entry.
  recent_.ResetPosition();
}

void DestinationSC::SelectListEntry(int index) {
  DestinationListModel* model = ActiveListModel();
  DestinationList* list = model != nullptr ? &model->GetResults() : nullptr;
  if (list == nullptr || index < 0 || index >= list->GetCount()) return;
  DestinationRecord entry;
  entry.CopyAssign(*list->GetAt(index));
  if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(entry);
  workingRecord_.CopyAssign(entry);
  GotoState(103, true, false);
}

void DestinationSC::SelectListEntryForInput(int index) {
  DestinationListModel* model = ActiveListModel();
  DestinationList* list = model != nullptr ? &model->GetResults() : nullptr;
  if (list == nullptr || index < 0 || index >= list->GetCount()) return;
  DestinationRecord entry;
  entry.CopyAssign(*list->GetAt(index));
  freeInput_.SetDestination(entry);
  freeInput_.SaveAddress(entry);
  // The address screen shows the place or street chosen, not the letters typed to find it; the
  // keyboard hands its letters over as it closes, so the name is put in place after that.
  if (state_ == 101 || state_ == 102) chosenName_ = {state_ == 101 ? 36 : 38, state_ == 101 ? entry.GetCity() : entry.GetStreet()};
  chosenAddress_.CopyAssign(state_ == 102 ? entry : DestinationRecord());
  if (state_ == 102) {
    chosenStreet_.CopyAssign(entry);
    freeInput_.ForgetStreetDetails();
  }
  if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(entry);
  workingRecord_.CopyAssign(entry);
  const int next = state_ == 100 && !workingRecord_.streetSearchPossible ? 11 : NextInputState(state_);
  GotoState(next, true, false);
}

void DestinationSC::SelectRecentDestination(int index) {
  RecentDestinationsDatabase recent(countries_);
  if (!recent.Open()) return;
  DestinationRecord entry;
  // A store with fewer records fails the read before it touches the record: confirming then would
  // take the destination chosen before.
  const bool read = recent.SetCursor(index) && recent.ReadNext(entry);
  recent.Close();
  if (!read) return;
  if (DestinationRecord* current = GetCurrentRecord()) {
    current->CopyAssign(entry);
  } else {
    // Without a selected request the entry's own request takes it, else the first primary one.
    selected_ = RequestById(entry.origin);
    for (RouteRequestManager* request : CollectRequests()) {
      if (selected_ != nullptr) break;
      if (request->IsPrimary()) selected_ = request;
    }
    if (DestinationRecord* record = GetCurrentRecord()) record->CopyAssign(entry);
  }
  ConfirmDestination();
}

void DestinationSC::UpdateTourPositions() {
  if (positions_ != nullptr) tourPlan_.UpdateDummyPositions(LastValidOfManager());
}

void DestinationSC::SearchKindNearby() {
  // The kind names what is looked for, not a name typed for it nor the address the screen held: a
  // search by name there found nothing without a place, at once.
  PoiTypeRangeList ranges;
  if (const PoiCategoryNode* kind = poiController_.byNameCategory) kind->CollectTypeRanges(ranges);
  if (ranges.GetSize() == 0) {
    PerformOwnAction("58");
    return;
  }
  workingRecord_.Clear();
  workingRecord_.poiSearchType = DestinationRecord::kSearchNearVehicle;
  workingRecord_.GetPoiTypeRanges().Assign(ranges);
  // As on the search around's own screen: the entry taken from the results is the destination
  // (its summary), not the next field of the address screen; the screen assists again when it opens.
  freeInput_.assistedInput = false;
  GotoState(7, true, false);
}

void DestinationSC::StartPoiSearchAround(const PoiTypeRangeList& ranges) {
  workingRecord_.Clear();
  workingRecord_.poiSearchType = DestinationRecord::kSearchNearVehicle;
  workingRecord_.GetPoiTypeRanges().Assign(ranges);
  workingRecord_.poiDistance = kPoiSearchAroundDistance;
  freeInput_.poiNameMode = true;
  GotoState(7, false, false);
}
