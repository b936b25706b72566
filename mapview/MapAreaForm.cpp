/*
 * Drives the map screen by turning guidance, position, traffic and power readings into texts, icon
 * states and the visibility of the skin's elements. Guidance updates, status changes and fixes are
 * posted as user events, and OnUserEvent does the work; the timer refreshes what changes without
 * an event, such as the battery and the arrival time. OnLoad joins the sources and OnUnload leaves
 * them. While menuOpen_ is set, refreshes still write the texts but leave the text boxes hidden,
 * and RestoreAfterMapMenu brings them back.
 */
#include "mapview/MapAreaForm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "app/frame/AppComponents.h"
#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/PositionManager.h"
#include "app/frame/TmcServiceInterface.h"
#include "app/frame/UnitManager.h"
#include "app/SettingsAccess.h"
#include "app/TmcNotification.h"
#include "app/screen/DestinationController.h"
#include "engine/ScopedLock.h"
#include "foundation/AppServices.h"
#include "foundation/CalendarTime.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/MapNameText.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "mapview/ArrivalClock.h"
#include "mapview/DayNightSwitch.h"
#include "mapview/DistanceText.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewElement.h"
#include "mapview/MapViewState.h"
#include "mapview/ScaleElement.h"
#include "render/MapViewSettings.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/NStateButton.h"
#include "skin/NStateIcon.h"
#include "skin/NStateIconAnimation.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"

namespace {

constexpr int kTextCapacity = 256;
// The map menus: the containers with their menu codes, and the named ones for codes 8 to 15.
constexpr int kMenuAutozoom = 10029, kMenuLocation = 10030, kMenuSelection = 10031, kMenuOther = 10032;
constexpr int kMenuLocationSelection = 10100;
constexpr int kMenuContainers[] = {kMenuAutozoom, kMenuLocation, kMenuSelection, kMenuOther, kMenuLocationSelection};
// The order matters: ShowMapMenu takes the entry at code - 8, so code 8 opens the first name and
// code 15 the last.
constexpr const char* kNamedMenus[] = {"MapMenuView1Subform",     "MapMenuView2Subform",     "MapMenuDestinationSubform",
                                       "MapMenuRoutingSubform",   "MapMenuSettings1Subform", "MapMenuSettings2Subform",
                                       "MapMenuSettings3Subform", "DynamicMapItemSelectionMenu"};
constexpr const char* kSignpostPanel = "MapSignPostSubForm";
constexpr const char* kTelephoneButton = "TelephoneButton";
constexpr const char* kSpeedLimitWarning = "SpeedLimitWarning";
// Speed limits from this value on are markers of no known limit.
constexpr std::uint8_t kFirstNoLimit = 251;
// The platform whose battery icon does not animate while charging.
constexpr int kStillBatteryPlatform = 14;

// The user event of a subform code; 0 for a code without a menu.
int EventOfSubform(int code) {
  // The event is the code less eight, so 11 gives 3 and 22 gives 14. The exception is 25, which
  // gives 15. Codes such as 15, 23 and 24 fall to the default.
  switch (code) {
    case 11: return 3;
    case 12: return 4;
    case 13: return 5;
    case 14: return 6;
    case 16: return 8;
    case 17: return 9;
    case 18: return 10;
    case 19: return 11;
    case 20: return 12;
    case 21: return 13;
    case 22: return 14;
    case 25: return 15;
    default: return 0;
  }
}

// Reads a list such as "10061, 10062" into its numbers. Null or empty text gives an empty list,
// and reading stops at the first part that is no number while keeping those before it: "5,x,7"
// gives just 5.
std::vector<int> IdsOf(const char* text) {
  std::vector<int> ids;
  for (const char* p = text; p != nullptr && *p != '\0';) {
    char* end = nullptr;
    const long id = std::strtol(p, &end, 10);
    // strtol leaves end at p when it finds no digits; without this test the loop would stay on the
    // same character for ever.
    if (end == p) break;
    ids.push_back(static_cast<int>(id));
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  return ids;
}

// "a sep b" with each part cut to its room, all cut to the buffer.
std::string Joined(const char* a, std::size_t roomA, const char* separator, const char* b, std::size_t roomB) {
  // With rooms of 128 and 125 and a separator of three characters the text can reach 256, one more
  // than fits beside the end mark, so the cut below then drops one character.
  std::string text = std::string(a).substr(0, roomA) + separator + std::string(b).substr(0, roomB);
  if (text.size() > kTextCapacity - 1) text.resize(kTextCapacity - 1);
  return text;
}

}  // namespace

// A fix carried to the user-interface thread by value.
class MapAreaForm::FixEvent : public SEV_USER {
 public:
  // The event holds its own copy, so the caller's record need not outlive OnPosition. The code
  // kFix leads OnUserEvent to the branch that unpacks it.
  explicit FixEvent(const PositionRecord& fix) : record(fix) { first = kFix; }
  PositionRecord record;
};

// Covers a form that dies without OnUnload. After OnUnload timerAdded_ is false and tmcListened_
// is null, so nothing is removed twice.
MapAreaForm::~MapAreaForm() {
  if (timerAdded_) {
    if (TimerManager* timers = TimerManager::Instance()) timers->Remove(this);
  }
  if (tmcListened_ != nullptr && tmcListened_->GetTmcService() != nullptr) {
    tmcListened_->GetTmcService()->RemoveListener(&tmcListener_);
  }
}

// tmc_ wins when it is set. Otherwise the component is reached through the application and its
// core, either of which may not exist, so callers must test the result for null.
TmcComponent* MapAreaForm::FindTmc() const {
  if (tmc_ != nullptr) return tmc_;
  NavAppObject* application = NavAppObject::Get();
  AppCore* core = application != nullptr ? application->GetCore() : nullptr;
  return core != nullptr ? core->GetTmc() : nullptr;
}

void MapAreaForm::TmcListener::OnStationInfo(const TmcNotification& notification) {
  // What follows changes skin elements directly instead of posting an event, so a notification
  // that fails the thread check is dropped.
  if (!ThreadBinding::RequireUiThread("MapAreaForm::OnStationInfo")) return;
  form_.OnTmcStationInfo(notification.id, notification.tmcHealth);
}

// ---- Sources.

void MapAreaForm::Post(int code) {
  SkinElement* root = GetElement();
  if (root == nullptr) return;
  // The non-throwing form of new makes a failed allocation drop the event instead of throwing into
  // the source that called. Once posted, the event is not touched here again.
  auto* event = new (std::nothrow) SEV_USER();
  if (event == nullptr) return;
  event->first = code;
  root->PostEvent(event);
}

void MapAreaForm::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  // Two nulls tell the form to forget the snapshot. RefreshGuidance, the timer's readings and
  // OnUnload test guidance_ for null and so leave it alone afterwards.
  if (source == nullptr && changes == nullptr) {
    guidance_ = nullptr;
    return;
  }
  // An update that only records a request's status changes nothing the form shows.
  if (changes != nullptr && changes->selectedStatusSlot != GuidanceChangeSet::kNoStatusSlot) return;
  Post(kGuidance);
}

void MapAreaForm::OnSlotChanged(int slot) {
  if (slot == kGpsSlot) Post(kGpsStatus);
}

void MapAreaForm::OnPosition(const PositionRecord& record) {
  SkinElement* root = GetElement();
  if (root == nullptr) return;
  // Sends the fix itself, unlike Post, which sends a bare code and lets the handler read whatever
  // is current by then.
  if (auto* event = new (std::nothrow) FixEvent(record)) root->PostEvent(event);
}

void MapAreaForm::OnUserEvent(SEV_USER* event) {
  if (event == nullptr || GetElement() == nullptr) return;
  const int code = event->first;
  if (code == kGuidance) {
    RefreshGuidance();
  } else if (code == kGpsStatus) {
    // Acts at once only while the slot reports a problem. When it has cleared, the panel follows
    // at the next guidance refresh or timer tick.
    if (statusTable_ != nullptr && statusTable_->GetSlot(kGpsSlot) != 0) UpdateSignpostPanel();
  } else if (code >= kFirstMenu && code <= kLastMenu) {
    ShowMapMenu(code);
  } else if (code == kCloseMenu) {
    RestoreAfterMapMenu();
  } else if (code == kFix) {
    // The cast guards against a plain event that carries the same code; the icon is then drawn
    // again from the fix already held.
    if (auto* fix = dynamic_cast<FixEvent*>(event)) lastFix_ = fix->record;
    UpdateGpsSignalIcon();
  }
}

// ---- Life.

void MapAreaForm::OnLoad() {
  ScreenForm::OnLoad();
  SetVisible(Find("VanishingStartGuidanceButton"), false);
  if (positions_ != nullptr) positions_->AddListener(this);
  if (GetElement() == nullptr) return;
  // The scale bar borrows state_ from here until OnUnload sets it back to null.
  if (auto* scale = dynamic_cast<ScaleElement*>(Find(kScaleBar))) scale->SetState(state_);
  if (controller_ != nullptr) controller_->AttachModeIcon(dynamic_cast<NStateIcon*>(Find(kModeIcon)));
  signpost_ = dynamic_cast<SkinContainer*>(Find(kSignpostPanel));
  if (signpost_ != nullptr) {
    // Both lists are read once per load. UpdateSignpostPanel switches the elements they name, and
    // ShowFilledBoxes consults the first.
    hideOnFollow_ = IdsOf(signpost_->GetProperty("HideOnFollowOther"));
    showOnFollow_ = IdsOf(signpost_->GetProperty("ShowOnFollowOther"));
  }
  HideAllMenus();
  // Gives the signal icon a first state. The listener has already been added, so a fix that comes
  // in the meantime is posted and not lost.
  if (positions_ != nullptr) lastFix_ = positions_->GetCurrentPosition();
  UpdateGpsSignalIcon();
  SkinElement* battery = Find(kBatteryIcon);
  if (battery != nullptr) {
    ReadPower();
    UpdateBatteryIcon();
  }
  SkinElement* telephone = Find(kTelephoneButton);
  if (telephone != nullptr) UpdateTelephoneButton();
  SkinElement* speedLimit = Find(kSpeedLimitWarning);
  if (speedLimit != nullptr) {
    // The option is read at load and OnTimer does not read it again, so a change shows after the
    // form is loaded anew.
    speedLimitOption_ = ReadSetting(u"SpeedLimit", 0) != 0;
    UpdateSpeedLimitWarning();
  }
  // One timer serves all the periodic work, and the battery icon, the telephone button or the
  // speed limit box is enough to start it. The same tick also refreshes the signpost panel and the
  // arrival time and steps the gimmicks.
  if (battery != nullptr || telephone != nullptr || speedLimit != nullptr) {
    if (TimerManager* timers = TimerManager::Instance()) timerAdded_ = timers->Add(this);
  }
  BuildGimmicks();
  if (TmcComponent* tmc = FindTmc(); tmc != nullptr && tmc->GetTmcService() != nullptr) {
    tmc->GetTmcService()->AddListener(&tmcListener_);
    // Remembers which component was joined, because FindTmc could give another one later; OnUnload
    // and the destructor leave through this pointer.
    tmcListened_ = tmc;
  }
  if (auto* map = dynamic_cast<MapViewElement*>(Find(kMapView))) map->SetController(controller_);
  if (guidance_ != nullptr) {
    guidance_->AddListener(this);
    // Kept apart from guidance_ so that OnUnload leaves the snapshot only if it was joined here.
    listening_ = true;
  }
  // Fills the texts and the panel by hand, since no update may have come yet.
  RefreshGuidance();
  UpdateSignpostPanel();
  if (statusTable_ != nullptr) statusTable_->AddObserver(this);
}

void MapAreaForm::OnUnload() {
  if (positions_ != nullptr) positions_->RemoveListener(this);
  if (tmcListened_ != nullptr && tmcListened_->GetTmcService() != nullptr) {
    tmcListened_->GetTmcService()->RemoveListener(&tmcListener_);
  }
  tmcListened_ = nullptr;
  if (timerAdded_) {
    if (TimerManager* timers = TimerManager::Instance()) timers->Remove(this);
    timerAdded_ = false;
  }
  // The entries hold plain pointers to skin elements, as signpost_ does; both are dropped before
  // the base form unloads.
  gimmicks_.clear();
  if (statusTable_ != nullptr) statusTable_->RemoveObserver(this);
  if (controller_ != nullptr) controller_->AttachModeIcon(nullptr);
  if (listening_ && guidance_ != nullptr) guidance_->RemoveListener(this);
  listening_ = false;
  if (auto* scale = dynamic_cast<ScaleElement*>(Find(kScaleBar))) scale->SetState(nullptr);
  if (auto* map = dynamic_cast<MapViewElement*>(Find(kMapView))) map->SetController(nullptr);
  signpost_ = nullptr;
  // Comes last because the scale bar and the map view above are still looked up through the form's
  // root element.
  ScreenForm::OnUnload();
}

// ---- Elements.

SkinElement* MapAreaForm::Find(int id) {
  // Gives null when the form has no root, when the root is no container or when the skin has no
  // such element. SetVisible and SetText accept null, so a skin may leave elements out and their
  // callers need no test.
  auto* root = dynamic_cast<SkinContainer*>(GetElement());
  return root != nullptr ? root->FindChildById(id) : nullptr;
}

SkinElement* MapAreaForm::Find(const char* name) {
  auto* root = dynamic_cast<SkinContainer*>(GetElement());
  return root != nullptr ? root->FindChildByName(name) : nullptr;
}

void MapAreaForm::SetVisible(SkinElement* element, bool visible) {
  if (element == nullptr) return;
  if (visible) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

void MapAreaForm::SetText(SkinElement* element, const char* text) {
  if (element != nullptr) element->SetText(text, true);
}

// Without a destination controller the position counts as real.
bool MapAreaForm::IsPositionSimulated() { return destination_ != nullptr && destination_->IsPositionSimulated(); }

bool MapAreaForm::IsMapMenuVisible() {
  for (int id : {kMenuAutozoom, kMenuLocation, kMenuSelection, kMenuOther}) {
    if (SkinElement* menu = Find(id); menu != nullptr && menu->IsVisible()) return true;
  }
  for (const char* name : kNamedMenus) {
    if (SkinElement* menu = Find(name); menu != nullptr && menu->IsVisible()) return true;
  }
  return false;
}

// ---- Texts.

void MapAreaForm::FormatRemainingTime(std::int32_t minutes, char* out, std::size_t capacity) {
  // With no room at all, not even the end mark on the next line could be written.
  if (capacity == 0) return;
  out[0] = '\0';
  // -1 means that no time is known; the text stays empty, and an empty box is hidden.
  if (minutes == -1) return;
  const int m = minutes % 60;
  char text[32];
  // The minutes are written digit by digit to keep a leading zero. 65 minutes give "1:05" and,
  // with the blank, "1:05 h"; 600 give "10:00", already five characters, and so "10:00h".
  std::snprintf(text, sizeof text, "%d:%d%d", minutes / 60, m / 10, m % 10);
  // Hours of one digit leave room for a blank before the unit, so that the texts line up.
  if (std::strlen(text) < 5) std::strcat(text, " ");
  std::snprintf(out, capacity, "%sh", text);
}

void MapAreaForm::FormatDistance(std::int32_t metres, UnitManager* units, char* out, std::size_t capacity) {
  char number[32];
  char unit[32];
  FormatDistanceNumber(metres, true, number, sizeof number, units);
  FormatDistanceUnit(metres, false, unit, sizeof unit, units);
  const std::size_t digits = std::strlen(number);
  // The point counts as a character: "1.2" has three and gets a blank before the unit, "1050" has
  // four and is joined to it. An empty number gets no blank either.
  std::snprintf(out, capacity, "%s%s%s", number, digits > 0 && digits <= 3 ? " " : "", unit);
}

// Works in two steps. Under the snapshot's lock it gathers local texts and flags, and after the
// lock is released it writes them to the elements. UpdateArrivalTime and UpdateSignpostPanel,
// which enter the lock themselves, are called in the second step.
void MapAreaForm::RefreshGuidance() {
  if (guidance_ == nullptr || GetElement() == nullptr) return;
  using namespace screen_readings;
  UnitManager* units = units_ != nullptr ? units_ : UnitManager::Instance();
  std::string current;
  std::string next;
  char time[32] = "";
  char distance[64] = "";
  char total[64] = "";
  bool calculating = false;
  bool routePresent = false;
  bool onRoute = false;
  bool leftRoute = false;
  {
    ScopedLock hold(guidance_->lock);
    GuidanceInfo& info = *guidance_;
    if (RouteRequestManager* request = GetRequestInProgress(info)) {
      // A request in progress is not enough for the progress text; its route must also be under
      // calculation.
      calculating = IsRouteCalculating(info, request->GetId());
    }
    routePresent = IsRoutePresent(info);
    onRoute = IsOnRoute(info);
    leftRoute = info.followState == 2 || info.followState == 3;
    // The names are the map's text; the screen shows them in its own code page.
    const std::string roadName = ScreenTextOfMapName(info.GetCurrentRoadName());
    const std::string nextRoadName = ScreenTextOfMapName(info.GetNextRoadName());
    const std::string streetName = ScreenTextOfMapName(GetCurrentStreetText(info));
    const std::string directionName = ScreenTextOfMapName(GetDirectionText(info));
    // These pointers lead into the strings above, which end with the locked block; current and
    // next take copies, so they can be used after it.
    const char* road = info.GetCurrentRoadName() != nullptr ? roadName.c_str() : nullptr;
    const char* nextRoad = info.GetNextRoadName() != nullptr ? nextRoadName.c_str() : nullptr;
    const char* street = streetName.c_str();
    const char* direction = directionName.c_str();
    ScreenDistance manoeuvre;
    if (onRoute) {
      if (street[0] != '\0') {
        // A road "A1" with a street "Main Street" gives "A1 / Main Street"; without a road name
        // the street stands alone.
        current = road != nullptr && road[0] != '\0' ? Joined(road, 128, " / ", street, 125) : street;
      } else if (road != nullptr) {
        current = road;
      }
      // The first case that fits wins: the arrival message, then the signposted direction, then
      // the bare name of the next road. A next road "A2" with the direction "North" gives "A2 >
      // North", and the direction alone gives "> North".
      if (IsStopReached(info)) {
        // The end of the last leg is the destination, not a stop-over.
        const char* reached =
            GetElement()->GetTextById(IsAtDestination(info) ? kDestinationReachedText : kStopReachedText);
        next = reached != nullptr ? reached : "";
      } else if (direction[0] != '\0') {
        next = nextRoad != nullptr && nextRoad[0] != '\0' ? Joined(nextRoad, 128, " > ", direction, 125)
                                                           : std::string("> ") + direction;
      } else if (nextRoad != nullptr) {
        next = nextRoad;
      }
      // The road going on names no next road; a far manoeuvre, whose distance is shown, names its own.
      if (IsFollowingTheRoad(info)) next.clear();
      manoeuvre = GetDistanceToManoeuvre(info);
    } else if (IsStillAtDestination(info)) {
      // The guidance has ended at the destination: the car is told it has arrived for as long as
      // it stays there, and no longer once it drives away.
      const char* reached = GetElement()->GetTextById(kDestinationReachedText);
      next = reached != nullptr ? reached : "";
    } else {
      // Off the route the road under the car takes the place of the next road while current stays
      // empty, and the distance is the one back to the route.
      next = road != nullptr ? road : "";
      manoeuvre = GetDistanceToRoute(info);
    }
    // At a reached stop or without active guidance, time and distance stay empty, and
    // ShowFilledBoxes then hides their boxes.
    if (!IsStopReached(info) && IsGuidanceActive(info)) {
      FormatRemainingTime(info.GetTotalRemainingTime(), time, sizeof time);
      // The distance is formatted only if the skin has a box for it.
      if ((Find(kDistance) != nullptr || Find(kDistanceCopy) != nullptr) && manoeuvre.valid && manoeuvre.metres != -1) {
        FormatDistance(manoeuvre.metres, units, distance, sizeof distance);
      }
    }
    const std::int32_t remaining = info.GetTotalRemainingDistance();
    // Stands outside the test above, so the total is shown whenever the snapshot has one, even
    // without active guidance.
    if (remaining != -1) FormatDistance(remaining, units, total, sizeof total);
  }
  SetVisible(Find("CalcProgressText"), calculating);
  SetVisible(Find("VanishingStartGuidanceButton"), !menuOpen_ && IsPositionSimulated());
  SetVisible(Find("GotoButton"), routePresent);
  if (SkinElement* arrival = Find(kArrivalTime)) {
    const char* shown = arrival->GetText();
    // Fills the box only while it is empty. After that the timer keeps it up to date, and frequent
    // guidance updates do not compute it again.
    if (shown == nullptr || shown[0] == '\0') UpdateArrivalTime();
  }
  SetText(Find(kDistance), distance);
  SetText(Find(kDistanceCopy), distance);
  SetText(Find(kRemainingTime), time);
  SetText(Find(kCurrentRoad), current.c_str());
  SetText(Find(kNextRoad), next.c_str());
  if (SkinElement* one = Find(kOneRoad)) {
    // The single box prefers the next road to the current one. roadTextMode_ records the choice
    // for ShowRoadIcons: 2 shows the icon of the next road, 1 that of the current road, 0 neither.
    if (!next.empty()) {
      one->SetText(next.c_str(), true);
      roadTextMode_ = 2;
    } else if (!current.empty()) {
      one->SetText(current.c_str(), true);
      roadTextMode_ = 1;
    } else if (leftRoute || (!onRoute && !routePresent)) {
      // On the route the box keeps the last name over a nameless stretch. Without one (the car has
      // left the destination, or guidance stopped) that name, or the arrival message, is stale; so
      // is it off the route, where the name kept is often the road the car was to turn onto and
      // did not.
      one->SetText("", true);
      roadTextMode_ = 0;
    }
  } else {
    roadTextMode_ = 0;
  }
  // With a menu open the icons and boxes stay hidden; RestoreAfterMapMenu shows them later from
  // the texts and the mode stored here.
  if (!menuOpen_) ShowRoadIcons();
  SetText(Find(kRemainingDistance), total);
  if (!menuOpen_) ShowFilledBoxes();
  UpdateSignpostPanel();
}

void MapAreaForm::ShowFilledBoxes() {
  // The boxes the signpost panel's follow list names stand only beside the panel; shown here
  // between two refreshes of the panel, they would blink at every tick of the arrival time.
  const bool following = signpost_ != nullptr && signpost_->GetProperty("HideOnFollow") != nullptr;
  for (int id : kTextBoxes) {
    const bool followsPanel =
        following && std::find(hideOnFollow_.begin(), hideOnFollow_.end(), id) != hideOnFollow_.end();
    // followsPanel can be true only when signpost_ is set, so the pointer is not read when it is
    // null.
    SetVisible(Find(id), !IsEmptyBox(id) && (!followsPanel || signpost_->IsVisible()));
  }
}

bool MapAreaForm::IsEmptyBox(int id) {
  // An id outside kTextBoxes never counts as empty, so an icon in a follow list is not hidden for
  // want of a text. A text box that the skin lacks does count as empty.
  if (std::find(std::begin(kTextBoxes), std::end(kTextBoxes), id) == std::end(kTextBoxes)) return false;
  SkinElement* box = Find(id);
  const char* text = box != nullptr ? box->GetText() : nullptr;
  return text == nullptr || *text == '\0';
}

void MapAreaForm::ShowRoadIcons() {
  SetVisible(Find(kCurrentRoadIcon), roadTextMode_ == 1);
  SetVisible(Find(kNextRoadIcon), roadTextMode_ == 2);
}

void MapAreaForm::UpdateArrivalTime() {
  SkinElement* arrival = Find(kArrivalTime);
  if (arrival == nullptr || guidance_ == nullptr) return;
  std::int32_t minutes = -1;
  {
    ScopedLock hold(guidance_->lock);
    // The lock covers this one reading; the clock and the elements are handled after it is
    // released.
    minutes = guidance_->GetTotalRemainingTime();
  }
  // Without a time left (at the destination) the box goes rather than stand empty.
  if (minutes == -1) {
    arrivalClock_.Reset();
    arrival->SetText("", true);
    if (!menuOpen_) ShowFilledBoxes();
    return;
  }
  CalendarTime now;
  now.SetToLocalNow();
  CalendarTime at;
  at.SetFromSecondsSince1970(static_cast<std::uint32_t>(arrivalClock_.Arrival(now.ToSecondsSince1970(), minutes)));
  char text[32] = "";
  UnitManager* units = units_ != nullptr ? units_ : UnitManager::Instance();
  // Without a unit manager the text stays empty, and ShowFilledBoxes then hides the box.
  if (units != nullptr) {
    // Only the hour and the minute go into the text, so an arrival after midnight looks like any
    // other time of day.
    units->FormatTime(text, sizeof text, static_cast<std::uint8_t>(at.hour), static_cast<std::uint8_t>(at.minute),
                      "^F45^");
  }
  arrival->SetText(text, true);
  if (!menuOpen_) ShowFilledBoxes();
}

// ---- Signpost panel and icons.

void MapAreaForm::UpdateSignpostPanel() {
  if (signpost_ == nullptr) return;
  using namespace screen_readings;
  const bool gpsProblem = statusTable_ != nullptr && statusTable_->GetSlot(kGpsSlot) != 0;
  bool visible = false;
  if (guidance_ != nullptr) {
    // The lock covers the decision alone; the elements are switched after it is released.
    ScopedLock hold(guidance_->lock);
    const GuidanceInfo& info = *guidance_;
    // The first rule that fits decides. A GPS problem or an arrival shows the panel before any
    // announcement, but not without active guidance. A reached stop or a leg end that comes next
    // hides it. On the route it waits for an announcement stage other than 0, and off the route it
    // shows unless the position is simulated.
    if (!IsGuidanceActive(info)) {
      visible = false;
    } else if (gpsProblem || IsArrival(info)) {
      visible = true;
    } else if (IsStopReached(info) || IsLegEndNext(info)) {
      visible = false;
    } else if (IsOnRoute(info)) {
      visible = GetAnnouncementStage(info) != 0;
    } else {
      visible = !IsPositionSimulated();
    }
  }
  // An open menu overrules the decision, so a refresh behind the menu cannot bring the panel up
  // over it.
  if (visible && !menuOpen_) {
    SetVisible(signpost_, true);
    if (gpsProblem) SetVisible(Find("GPSErrorSignPostSubForm"), true);
  } else {
    SetVisible(signpost_, false);
    SetVisible(Find("GPSErrorSignPostSubForm"), false);
  }
  // It is the presence of the property that counts, not its value. The ids in hideOnFollow_ stand
  // beside the panel, provided their boxes have text, and those in showOnFollow_ take their place
  // when it goes. An open menu leaves both groups alone.
  if (signpost_->GetProperty("HideOnFollow") != nullptr && !menuOpen_) {
    for (int id : hideOnFollow_) SetVisible(Find(id), visible && !IsEmptyBox(id));
    for (int id : showOnFollow_) SetVisible(Find(id), !visible);
    // The traffic element gives way to the panel, while the warning stays in both cases.
    ShowTrafficElements(!visible, true, false);
  }
}

// ---- Traffic.

void MapAreaForm::ShowTrafficElements(bool tti, bool warning, bool buttons) {
  TmcComponent* tmc = FindTmc();
  const bool active = tmc != nullptr && tmc->IsReceiverOpen();
  // This element needs an open receiver as well as the caller's wish; the warning below follows
  // the wish alone.
  SetVisible(Find("TTISubform"), active && tti);
  SetVisible(Find("TTIWarningSubform"), warning);
  // Only the buttons of a menu that shows now: the others take their state when theirs opens.
  auto button = [this](SkinElement* menu, SkinElement* element, bool show) {
    if (menu != nullptr && element != nullptr && menu->IsVisible()) SetVisible(element, show);
  };
  // The cast of a null menu gives null again, so a menu that the skin lacks passes through here to
  // the button helper, which ignores it.
  auto child = [](SkinElement* menu, int id) -> SkinElement* {
    auto* container = dynamic_cast<SkinContainer*>(menu);
    return container != nullptr ? container->FindChildById(id) : nullptr;
  };
  auto named = [](SkinElement* menu, const char* name) -> SkinElement* {
    auto* container = dynamic_cast<SkinContainer*>(menu);
    return container != nullptr ? container->FindChildByName(name) : nullptr;
  };
  const bool show = active && buttons;
  // Both menus hold a child with the same id, so it is looked up inside each menu and not from the
  // root.
  for (int id : {kMenuLocation, kMenuSelection}) {
    SkinElement* menu = Find(id);
    button(menu, child(menu, 10025), show);
  }
  SkinElement* settings = Find("MapMenuSettings1Subform");
  button(settings, named(settings, "TMCSenderButton"), show);
  SkinElement* view = Find("MapMenuView1Subform");
  button(view, named(view, "TrafficInformationButton"), show);
}

void MapAreaForm::OnTmcStationInfo(int kind, int level) {
  if (GetElement() == nullptr) return;
  if (kind == TmcNotification::kFound) {
    // Behind an open menu a found station brings up just the buttons of that menu.
    const bool noMenu = !IsMapMenuVisible();
    ShowTrafficElements(noMenu, noMenu, true);
    return;
  }
  if (kind == TmcNotification::kLost) {
    ShowTrafficElements(false, false, false);
    return;
  }
  auto* icon = dynamic_cast<NStateIcon*>(Find(kReceptionIcon));
  if (icon == nullptr) return;
  const int n = icon->GetStateCount();
  const int state = TmcNotification::ReceptionIconState(level, n);
  // The range test also covers an icon without states, and an unchanged state is not set again.
  if (state >= 0 && state < n && state != icon->GetState()) icon->SetState(state, true);
}

void MapAreaForm::UpdateGpsSignalIcon() {
  auto* icon = dynamic_cast<NStateIcon*>(Find(kGpsIcon));
  if (icon == nullptr || icon->GetStateCount() == 0) return;
  const int n = icon->GetStateCount();
  int state = 0;
  if (lastFix_.signalQualityValid) {
    const int p = std::min(lastFix_.signalQuality, 100);
    // With 5 states a quality of 50 gives 5 * 50 / 100 = 2. A quality of 100 would give 5, one
    // past the end, and is held at 4.
    state = std::min(n * p / 100, n - 1);
  } else {
    // Without a quality the icon knows two answers: the last state for a valid fix and the first
    // for anything else.
    state = lastFix_.fixStatus == PositionRecord::kValidFix ? n - 1 : 0;
  }
  if (state != icon->GetState()) icon->SetState(state, true);
}

// ---- Map menus.

void MapAreaForm::ShowSubform(int code) {
  lastSubformCode_ = code;
  // The menu opens later, when OnUserEvent handles the posted code.
  Post(EventOfSubform(code));
}

void MapAreaForm::HideSubform() { Post(kCloseMenu); }

void MapAreaForm::HideAllMenus() {
  for (int id : kMenuContainers) SetVisible(Find(id), false);
  for (const char* name : kNamedMenus) SetVisible(Find(name), false);
}

void MapAreaForm::HideGuidanceGroup() {
  SetVisible(Find("IconPanel"), false);
  SetVisible(signpost_, false);
  for (int id : {10224}) SetVisible(Find(id), false);
  SetVisible(Find("ManouevreDistanceText"), false);
  for (int id : {kDistance, kDistanceCopy, kArrivalTime, kRemainingDistance, kCurrentRoad, kNextRoad, kOneRoad,
                 kCurrentRoadIcon, kNextRoadIcon, kModeIcon, kGuidanceGroup, kScaleBar, kRemainingTime}) {
    SetVisible(Find(id), false);
  }
  SetVisible(Find("GPSInfoSubform"), false);
  SetVisible(Find(10152), false);
  SetVisible(Find("MapNorthDirectionSubform"), false);
  ShowTrafficElements(false, false, false);
  for (int id : {10061, 10062}) SetVisible(Find(id), false);
  SetVisible(Find("HLine"), false);
  SetVisible(Find("VLine"), false);
  UpdateSpeedLimitWarning();
  for (int id : {10256, 10257, 10258}) SetVisible(Find(id), false);
  SetVisible(Find("VanishingStartGuidanceButton"), false);
}

void MapAreaForm::ShowMapMenu(int code) {
  // From here on the refreshes leave the hidden boxes and road icons alone, until
  // RestoreAfterMapMenu clears the flag.
  menuOpen_ = true;
  HideGuidanceGroup();
  // Closes a menu that is still open, so that going straight from one to another does not leave
  // two on show.
  HideAllMenus();
  auto focus = [this](int containerId, int elementId) {
    SkinElement* menu = Find(containerId);
    if (menu == nullptr) return;
    SetVisible(menu, true);
    // The menu itself takes the focus first and keeps it if the skin has no such element inside.
    menu->SetFocus();
    if (auto* container = dynamic_cast<SkinContainer*>(menu)) {
      if (SkinElement* first = container->FindChildById(elementId)) first->SetFocus();
    }
  };
  switch (code) {
    case 3:
    case 4: {
      // The two menus share the element that takes the focus, but their position elements have
      // different ids.
      const int container = code == 3 ? kMenuLocation : kMenuSelection;
      focus(container, 10045);
      auto* menu = dynamic_cast<SkinContainer*>(Find(container));
      SkinElement* here = menu != nullptr ? menu->FindChildById(code == 3 ? 10156 : 10155) : nullptr;
      // In the selection menu an element that is hidden by now stays hidden; in the location menu
      // the fix alone decides.
      if (here != nullptr && (code == 3 || here->IsVisible())) {
        const bool valid =
            positions_ != nullptr && positions_->GetLastValidPosition().fixStatus == PositionRecord::kValidFix;
        SetVisible(here, valid);
      }
      break;
    }
    case 5: focus(kMenuAutozoom, 10033); break;
    case 6: focus(kMenuLocationSelection, 10048); break;
    // Opens no menu: the guidance elements are hidden and the map stands alone.
    case 7: break;
    default:
      // The test keeps the index within the eight names; other codes open nothing.
      if (code >= 8 && code <= 15) SetVisible(Find(kNamedMenus[code - 8]), true);
      break;
  }
  // Must follow the opening of the menu, because the buttons are switched only inside a menu that
  // is visible.
  ShowTrafficElements(false, false, true);
  for (int id : {10211, 10261}) SetVisible(Find(id), false);
  if (signpost_ != nullptr) SetVisible(Find(10210), false);
}

void MapAreaForm::RestoreAfterMapMenu() {
  // Cleared first, because UpdateSignpostPanel below would otherwise keep the panel hidden.
  menuOpen_ = false;
  SetVisible(Find("IconPanel"), true);
  for (int id : {10211, 10261}) SetVisible(Find(id), true);
  if (signpost_ != nullptr) SetVisible(Find(10210), true);
  SetVisible(Find("ManouevreDistanceText"), true);
  for (int id : {kDistance, kDistanceCopy, kArrivalTime, kRemainingDistance, kCurrentRoad, kNextRoad, kOneRoad,
                 kModeIcon, kGuidanceGroup, kScaleBar, kRemainingTime}) {
    SetVisible(Find(id), true);
  }
  SetVisible(Find("GPSInfoSubform"), true);
  SetVisible(Find(10152), true);
  SetVisible(Find("MapNorthDirectionSubform"), true);
  ShowTrafficElements(true, true, false);
  UpdateGpsSignalIcon();
  UpdateBatteryIcon();
  SetVisible(Find("HLine"), true);
  SetVisible(Find("VLine"), true);
  ShowRoadIcons();
  // The loop above showed the boxes whether filled or not; this hides the empty ones again.
  ShowFilledBoxes();
  for (int id : {10061, 10062}) SetVisible(Find(id), true);
  // Comes after the boxes and the traffic elements because it may change both again when the panel
  // is visible.
  UpdateSignpostPanel();
  HideAllMenus();
  // Must follow HideAllMenus, since the warning is not shown while a map menu is visible.
  UpdateSpeedLimitWarning();
  SetVisible(Find(10258), true);
  SetVisible(Find("VanishingStartGuidanceButton"), IsPositionSimulated());
}

// ---- The timer.

std::uint32_t MapAreaForm::ReadSetting(const char16_t* name, std::uint32_t fallback) {
  std::uint32_t value = fallback;
  // value starts as the fallback, so the caller gets that when there is no settings store.
  if (settings_ != nullptr) settings_->ReadDword(u"CommonSettings", name, value, fallback);
  return value;
}

void MapAreaForm::ReadPower() {
  batteryPercent_ = GetBatteryPercent();
  externalPower_ = IsOnExternalPower();
  batteryAnimation_ = GetPlatformId() != kStillBatteryPlatform;
}

void MapAreaForm::OnTimer() {
  // Adds the interval in force, which differs between battery and external power, so the telephone
  // settings are read at about the same pace in both.
  telephoneMs_ += GetInterval();
  if (telephoneMs_ >= kTelephoneMs) {
    telephoneMs_ = 0;
    UpdateTelephoneButton();
  }
  UpdateSpeedLimitWarning();
  ReadPower();
  // Charging moves the battery icon by one state per tick, so this interval also sets the speed of
  // that animation.
  const std::int32_t interval = externalPower_ ? kOnExternalPowerMs : kOnBatteryMs;
  if (interval != GetInterval()) {
    SetInterval(interval);
    // The running timer is restarted to go on with the interval just set.
    if (TimerManager* timers = TimerManager::Instance(); timers != nullptr && timerAdded_) timers->Restart(this);
  }
  UpdateBatteryIcon();
  UpdateSignpostPanel();
  UpdateArrivalTime();
  StepMapGimmick();
}

void MapAreaForm::UpdateBatteryIcon() {
  auto* icon = dynamic_cast<NStateIcon*>(Find(kBatteryIcon));
  if (icon == nullptr) {
    batteryPercent_ = -1;
    return;
  }
  const int n = icon->GetStateCount();
  if (n == 0) return;
  // The lower half of the states shows the level and the upper half the charging. With 10 states
  // half is 5: on battery 50 percent gives state 2 and 100 percent is held at 4, while charging
  // runs through 5 to 9.
  const int half = n / 2;
  if (batteryPercent_ < 0) {
    icon->Hide(true);
    return;
  }
  int state = icon->GetState();
  if (externalPower_ && !batteryAnimation_) {
    // Where nothing animates, external power shows the top state of the lower half, the same as a
    // full battery.
    state = half - 1;
  } else if (externalPower_) {
    // Charging steps through the upper half of the states.
    if (batteryPercent_ == 100) {
      state = n - 1;
    } else {
      // The maximum lifts an icon that still shows a level into the upper half. With 10 states a
      // level state 2 goes to 6, and 9 steps to 10 and wraps to 5.
      state = std::max(icon->GetState(), half) + 1;
      if (state >= n) state = half;
    }
  } else {
    state = std::min(batteryPercent_ * half / 100, half - 1);
  }
  // An icon with one state has a half of 0, so the level branch gives -1, and the state is left as
  // it is.
  if (state >= 0 && state != icon->GetState()) icon->SetState(state, true);
}

void MapAreaForm::UpdateTelephoneButton() {
  SkinElement* element = Find(kTelephoneButton);
  if (element == nullptr) return;
  // The setting is read at each call, so the button appears or goes at the next telephone check
  // after a change.
  if (ReadSetting(u"Dialer", 0) == 0) {
    element->Hide(true);
    return;
  }
  element->Show(true);
  // The skins make it a button (a tap calls the dialer) or a plain icon; both show the state.
  const int state = ReadSetting(u"DialerActive", 0) == 0 ? 1 : 0;
  if (auto* button = dynamic_cast<NStateButton*>(element)) {
    button->SetState(state, true);
  } else if (auto* icon = dynamic_cast<NStateIcon*>(element)) {
    icon->SetState(state, true);
  }
}

void MapAreaForm::UpdateSpeedLimitWarning() {
  SkinElement* warning = Find(kSpeedLimitWarning);
  if (warning == nullptr) return;
  // Hidden first, so that none of the early returns below leaves an old limit on show.
  warning->Hide(true);
  if (guidance_ == nullptr || !speedLimitOption_) return;
  std::uint8_t limit = 255;
  {
    ScopedLock hold(guidance_->lock);
    limit = screen_readings::GetSpeedLimit(*guidance_);
  }
  // 255 is the snapshot's "unknown"; the route hands on 251 for a segment whose limit was never
  // set, which is no limit to show either.
  if (limit >= kFirstNoLimit) return;
  char text[8];
  // Limits below 251 have at most three digits, so the buffer has room to spare.
  std::snprintf(text, sizeof text, "%d", limit);
  warning->SetText(text, false);
  // With a menu open the text is set but stays hidden; RestoreAfterMapMenu calls this again once
  // the menus are gone.
  if (!IsMapMenuVisible()) warning->Show(true);
}

void MapAreaForm::BuildGimmicks() {
  gimmicks_.clear();
  char name[32];
  for (int i = 0;; ++i) {
    std::snprintf(name, sizeof name, "MapGimmick%d", i);
    auto* element = dynamic_cast<NStateIconAnimation*>(Find(name));
    // The names count up from 0, and the first gap ends the search: with MapGimmick0 and
    // MapGimmick2 alone, just the first is found.
    if (element == nullptr) break;
    Gimmick gimmick;
    gimmick.element = element;
    gimmick.mapStates = IdsOf(element->GetProperty("ShowOnMapState"));
    gimmick.designs = IdsOf(element->GetProperty("ShowOnDesignMode"));
    // The rectangle given by the skin is kept as the area to place the animation in, because
    // StepMapGimmick later changes the element's own rectangle.
    const SkinRect area = element->GetRect();
    gimmick.x1 = area.x1;
    gimmick.x2 = area.x2;
    gimmick.y1 = area.y1;
    gimmick.y2 = area.y2;
    gimmicks_.push_back(std::move(gimmick));
  }
  if (gimmicks_.empty()) return;
  if (const char* frequency = GetElement()->GetProperty("MapGimmickFrequency"); frequency != nullptr && *frequency) {
    gimmickFrequency_ = std::atoi(frequency);
  }
}

void MapAreaForm::StepMapGimmick() {
  if (gimmicks_.empty()) return;
  const int c = static_cast<int>(gimmicks_.size());
  // The limit of 16 keeps the shift below within 32 bits for up to 65535 gimmicks.
  const int f = std::clamp(gimmickFrequency_, 0, 16);
  // One expiry in 2^f starts an animation.
  const std::uint32_t r = AppServices::Random();
  // One draw decides both whether and which. With 3 gimmicks and f = 2 the remainder runs from 0
  // to 11: 0 to 2 pick a gimmick, and 3 to 11 start nothing.
  const std::uint32_t i = r % (static_cast<std::uint32_t>(c) << f);
  if (i >= static_cast<std::uint32_t>(c)) return;
  Gimmick& gimmick = gimmicks_[i];
  // A running animation is left to finish and is not moved.
  if (gimmick.element == nullptr || gimmick.element->IsRunning()) return;
  auto contains = [](const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
  };
  // An empty list sets no condition.
  if (!gimmick.mapStates.empty() && controller_ != nullptr && state_ != nullptr) {
    // BeginEdit needs its EndEdit even though this only reads, so the flag is copied out between
    // the two.
    MapViewSettings& view = state_->BeginEdit();
    const bool perspective = view.perspective != 0;
    state_->EndEdit();
    // Perspective clears bit 0 of the mode and the flat view clears bit 1: a mode of 3 becomes 2
    // in perspective and 1 without it.
    const int key = controller_->GetRotationMode() & (perspective ? ~1 : ~2);
    if (!contains(gimmick.mapStates, key)) return;
  }
  if (!gimmick.designs.empty()) {
    // With a design list but no day and night switch the condition cannot be checked, and nothing
    // starts.
    if (dayNight_ == nullptr || !contains(gimmick.designs, dayNight_->GetNightFlag())) return;
  }
  const int w = gimmick.element->GetWidth();
  const int h = gimmick.element->GetHeight();
  // dx is the number of left edges to choose from. An area from 100 to 199 and a width of 40 give
  // 60, so left falls between 100 and 159 and the right edge is at most 198.
  const int dx = (gimmick.x2 - gimmick.x1) - w + 1;
  const int dy = (gimmick.y2 - gimmick.y1) - h + 1;
  if (dx > 0 || dy > 0) {
    // An axis without room stays at the start of the area, which also avoids a remainder by zero.
    // If neither axis has room, the element is not moved at all.
    const int left = gimmick.x1 + (dx > 0 ? AppServices::Random() % dx : 0);
    const int top = gimmick.y1 + (dy > 0 ? AppServices::Random() % dy : 0);
    gimmick.element->SetRect(left, left + w - 1, top, top + h - 1);
  }
  gimmick.element->Start();
}
