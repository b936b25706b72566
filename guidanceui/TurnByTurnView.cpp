/*
 * Keeps the turn-by-turn screen in step with guidance, position, power and traffic reception.
 * Guidance changes and position records are only posted as events to the form's element;
 * OnUserEvent then redraws the part the event asks for. The timer re-reads the power state and
 * renews the arrival time, while traffic notifications act on the elements directly after a thread
 * check. OnLoad finds the elements and registers with the sources, OnUnload undoes the
 * registrations, and the destructor covers a form that was never unloaded. A skin may leave
 * elements out, so their pointers are tested before use.
 */
#include "guidanceui/TurnByTurnView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/SettingsStoreAccess.h"
#include "app/TmcNotification.h"
#include "app/frame/AppComponents.h"
#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/TmcServiceInterface.h"
#include "foundation/ThreadBinding.h"
#include "app/frame/PositionManager.h"
#include "app/frame/UnitManager.h"
#include "engine/ScopedLock.h"
#include "foundation/AppServices.h"
#include "foundation/CalendarTime.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/MapNameText.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/TimerManager.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "mapview/DistanceText.h"
#include "skin/NStateIcon.h"
#include "skin/PriorityStateTable.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"

using namespace screen_readings;

namespace {

// The user event of the form: the refresh kind, and for the signal icon the fix it was posted for.
class TurnByTurnEvent : public SEV_USER {
 public:
  int kind = TurnByTurnView::kGuidanceRefresh;
  bool hasPosition = false;
  // Held by value, so the event stays usable after the call that delivered the record has
  // returned.
  PositionRecord position;
};

constexpr std::size_t kTextCapacity = 128;

// Any non-empty value counts as set, even "0"; a missing element counts as not set.
bool HasProperty(SkinElement* element, const char* name) {
  const char* value = element != nullptr ? element->GetProperty(name) : nullptr;
  return value != nullptr && *value != '\0';
}

// The texts below are the map's names, shown in the screen's code page.
std::string FirstNumber(const std::vector<GuidanceNameItem>& items) {
  return items.empty() ? std::string() : ScreenTextOfMapName(items.front().text);
}

// The first name that is not empty, of two; empty when both are.
std::string NonEmpty(const char* first, const char* second) {
  return ScreenTextOfMapName(first != nullptr && *first != '\0' ? first : second);
}

TurnByTurnView::PowerReadings DevicePower() {
  TurnByTurnView::PowerReadings power;
  power.batteryPercent = GetBatteryPercent();
  power.externalPower = IsOnExternalPower();
  power.chargeAnimation = true;
  return power;
}

}  // namespace

TurnByTurnView::TurnByTurnView(GuidanceInfo* guidanceInfo)
    : Timer(kBatteryInterval, true), guidanceInfo_(guidanceInfo), powerReader_(DevicePower) {}

TurnByTurnView::~TurnByTurnView() {
  // A form taken down without its unload leaves no registration behind.
  if (GuidanceInfo* info = guidanceInfo_.load(); info != nullptr && listening_) info->RemoveListener(this);
  if (positionSource_ != nullptr && positionListening_) positionSource_->RemoveListener(this);
  if (timerAdded_) GetTimerManager()->Remove(this);
  if (tmcListened_ != nullptr && tmcListened_->GetTmcService() != nullptr) {
    tmcListened_->GetTmcService()->RemoveListener(&tmcListener_);
  }
}

// A component set on the view wins over the program's. The result may be null at any stage of
// start-up or shutdown, so callers test it.
TmcComponent* TurnByTurnView::FindTmc() const {
  if (tmc_ != nullptr) return tmc_;
  NavAppObject* application = NavAppObject::Get();
  AppCore* core = application != nullptr ? application->GetCore() : nullptr;
  return core != nullptr ? core->GetTmc() : nullptr;
}

void TurnByTurnView::TmcListener::OnStationInfo(const TmcNotification& notification) {
  // The service delivers on the user-interface thread, where the elements may be touched.
  if (!ThreadBinding::RequireUiThread("TurnByTurnView::OnStationInfo")) return;
  view_.OnTmcStationInfo(notification.id, notification.tmcHealth);
}

SkinElement* TurnByTurnView::Find(int id) const { return root_ != nullptr ? root_->FindChildById(id) : nullptr; }
SkinElement* TurnByTurnView::FindNamed(const char* name) const {
  return root_ != nullptr ? root_->FindChildByName(name) : nullptr;
}
NStateIcon* TurnByTurnView::FindStateIcon(int id) const { return dynamic_cast<NStateIcon*>(Find(id)); }

void TurnByTurnView::OnLoad() {
  ScreenForm::OnLoad();
  if (positionSource_ != nullptr) {
    positionSource_->AddListener(this);
    positionListening_ = true;
  }
  root_ = dynamic_cast<SkinContainer*>(GetRootContainer());
  nextRoadText_ = Find(kNextRoadText);
  currentRoadText_ = Find(kCurrentRoadText);
  directionIcon_ = FindStateIcon(kDirectionIcon);
  distanceText_ = Find(kDistanceText);
  distanceBar_ = FindStateIcon(kDistanceBar);
  remainingDistanceText_ = Find(kRemainingDistanceText);
  remainingDistanceCompanion_ = Find(kRemainingDistanceCompanion);
  travelTimeText_ = Find(kTravelTimeText);
  headingIcon_ = FindStateIcon(kHeadingIcon);
  distanceUnitText_ = Find(kDistanceUnitText);
  arrivalTimeText_ = Find(kArrivalTimeText);
  arrivalTimeCompanion_ = Find(kArrivalTimeCompanion);
  nextRoadFrame_ = Find(kNextRoadFrame);
  currentRoadFrame_ = Find(kCurrentRoadFrame);
  // Read once per load. The property marks the elements that the last step of RefreshGuidance
  // switches by situation; a missing element yields false and is left out there.
  hideCurrentRoad_ = HasProperty(currentRoadText_, "autohide");
  hideNextRoad_ = HasProperty(nextRoadText_, "autohide");
  hideDistance_ = HasProperty(distanceText_, "autohide");
  hideBar_ = HasProperty(distanceBar_, "autohide");
  hideRemaining_ = HasProperty(remainingDistanceText_, "autohide");
  hideArrival_ = HasProperty(arrivalTimeText_, "autohide");
  shortUnit_ = HasProperty(distanceUnitText_, "shortunit");
  signpostPanel_ = dynamic_cast<SkinContainer*>(Find(kSignpostPanel));
  if (signpostPanel_ != nullptr) {
    // Needs root_, because the parser turns each id into its element straight away.
    hideOnFollowOther_ = ParseElementIdList(signpostPanel_->GetProperty("HideOnFollowOther"));
    showOnFollowOther_ = ParseElementIdList(signpostPanel_->GetProperty("ShowOnFollowOther"));
  }
  if (TmcComponent* tmc = FindTmc(); tmc != nullptr && tmc->GetTmcService() != nullptr) {
    tmc->GetTmcService()->AddListener(&tmcListener_);
    // Remembers the component actually registered with, so that the removal goes to the same one
    // even if FindTmc would later give another.
    tmcListened_ = tmc;
  }
  // Seeds the signal icon, which would otherwise have nothing to show until the first record is
  // posted.
  if (positionSource_ != nullptr) lastPosition_ = positionSource_->GetCurrentPosition();
  signalIcon_ = FindStateIcon(kSignalIcon);
  UpdateGpsSignalIcon();
  batteryIcon_ = FindStateIcon(kBatteryIcon);
  if (batteryIcon_ != nullptr) {
    // UpdateBatteryIcon draws only from the stored readings, so they have to be read first.
    ReadPower();
    UpdateBatteryIcon();
  }
  speedLimitIcon_ = FindNamed("SpeedLimitWarning");
  if (speedLimitIcon_ != nullptr) {
    // Starts at 0, so the warning stays off unless the setting gives a non-zero value.
    std::uint32_t enabled = 0;
    AppServices* services = AppServices::Get();
    SettingsStoreAccess programSettings(services != nullptr ? services->GetSettingsStore() : nullptr);
    SettingsAccess& settings = settings_ != nullptr ? *settings_ : programSettings;
    settings.ReadDword(u"CommonSettings", u"SpeedLimit", enabled, 0);
    speedLimitEnabled_ = enabled != 0;
    UpdateSpeedLimitWarning();
  }
  UpdateGpsErrorSign();
  // timerAdded_ can be true only when a timer manager was there, which is why the later Remove and
  // Restart calls test the flag and not the manager.
  if (GetTimerManager() != nullptr) timerAdded_ = GetTimerManager()->Add(this);
  if (GuidanceInfo* info = guidanceInfo_.load()) {
    info->AddListener(this);
    listening_ = true;
  }
  // A null event counts as a guidance refresh, so the screen is filled at once instead of waiting
  // for the first change.
  OnUserEvent(nullptr);
}

void TurnByTurnView::OnUnload() {
  if (GuidanceInfo* info = guidanceInfo_.load(); info != nullptr && listening_) info->RemoveListener(this);
  // Each flag is cleared with its registration, so that the destructor does not remove the same
  // listener a second time.
  listening_ = false;
  if (timerAdded_) GetTimerManager()->Remove(this);
  timerAdded_ = false;
  if (tmcListened_ != nullptr && tmcListened_->GetTmcService() != nullptr) {
    tmcListened_->GetTmcService()->RemoveListener(&tmcListener_);
  }
  tmcListened_ = nullptr;
  if (positionSource_ != nullptr && positionListening_) positionSource_->RemoveListener(this);
  positionListening_ = false;
  // Events may still be queued at this point; OnUserEvent returns when root_ is null, so they no
  // longer touch the elements.
  root_ = nullptr;
  hideOnFollowOther_.clear();
  showOnFollowOther_.clear();
  ScreenForm::OnUnload();
}

// Does no drawing itself, so Update and OnPosition stay short whatever they are called from.
// Without an element, or without memory for the event, the refresh is dropped and the next change
// brings a new one.
void TurnByTurnView::PostRefresh(int kind, const PositionRecord* record) {
  SkinElement* element = GetElement();
  if (element == nullptr) return;
  auto* event = new (std::nothrow) TurnByTurnEvent();
  if (event == nullptr) return;
  event->kind = kind;
  if (record != nullptr) {
    event->hasPosition = true;
    event->position = *record;
  }
  element->PostEvent(event);
}

void TurnByTurnView::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  // Two nulls mean that the guidance source is gone. Dropping the pointer and the flag keeps
  // OnUnload and the destructor from calling RemoveListener on it.
  if (source == nullptr && changes == nullptr) {
    guidanceInfo_ = nullptr;
    listening_ = false;
    return;
  }
  // The snapshot publishes a request's status: nothing this screen shows changed.
  if (changes != nullptr && RequestStatusChanged(*changes)) return;
  PostRefresh(kGuidanceRefresh, nullptr);
}

void TurnByTurnView::OnPosition(const PositionRecord& record) { PostRefresh(kSignalRefresh, &record); }

void TurnByTurnView::OnUserEvent(SEV_USER* event) {
  // The cast gives null both for a null event and for a foreign event type; either one leads to a
  // full guidance refresh.
  auto* own = dynamic_cast<TurnByTurnEvent*>(event);
  const int kind = own != nullptr ? own->kind : kGuidanceRefresh;
  if (root_ == nullptr) return;
  if (kind == kSignalRefresh) {
    // own cannot be null here, since this kind comes only from an event of the form's own type.
    if (own->hasPosition) lastPosition_ = own->position;
    UpdateGpsSignalIcon();
  } else if (kind == kBatteryRefresh) {
    UpdateBatteryIcon();
  } else {
    RefreshGuidance();
  }
}

void TurnByTurnView::OnTimer() {
  ReadPower();
  // Each tick also moves the charge animation on by one state, so the interval used on external
  // power sets its pace.
  const std::int32_t wanted = onExternalPower_ ? kExternalPowerInterval : kBatteryInterval;
  if (GetInterval() != wanted) {
    SetInterval(wanted);
    if (timerAdded_) GetTimerManager()->Restart(this);
  }
  UpdateBatteryIcon();
  UpdateArrivalTime();
  UpdateGpsErrorSign();
}

void TurnByTurnView::ReadPower() {
  const PowerReadings power = powerReader_ ? powerReader_() : PowerReadings{};
  batteryPercent_ = power.batteryPercent;
  onExternalPower_ = power.externalPower;
  chargeAnimation_ = power.chargeAnimation;
}

void TurnByTurnView::SetShown(SkinElement* element, bool shown) {
  if (element == nullptr) return;
  if (shown) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

// Rounds degrees to the nearest 45-degree sector: 22 gives 44 / 45 = 0, 23 gives 1 and 90 gives
// 112 / 45 = 2. There is no wrap at the top, so 340 gives 8.
int TurnByTurnView::HeadingState(int direction) { return (direction + 22) / 45; }

// State 3 takes every code that is not listed; RefreshGuidance selects the same state when the
// vehicle is off the route.
int TurnByTurnView::DirectionState(int code) {
  switch (code) {
    case 0:
      return 2;
    case 1: case 2: case 3: case 29: case 31:
      return 1;
    case 4: case 5: case 6: case 28: case 30:
      return 0;
    default:
      return 3;
  }
}

// State 0 is nearest to the manoeuvre and the last state is the farthest. With a range of 500 and
// 10 states a step is 50 m, so 120 m gives state 2, while 600 m gives 12 and is held at 9. Off the
// route the last state is used whatever the distance.
int TurnByTurnView::DistanceBarState(std::int32_t distance, std::int32_t range, int states, bool onRoute) {
  if (states <= 0) return 0;
  // A range below the number of states leaves no metres per state: the bar shows its last state,
  // as for a range of 0.
  const std::int32_t step = range / states;
  int state = step == 0 ? states - 1 : static_cast<int>(distance / step);
  if (state >= states || !onRoute) state = states - 1;
  return std::max(state, 0);
}

// Joins number and name without saying anything twice: "A9" and "RING" give "A9 / RING", and a
// missing part leaves the other alone. The space test after the prefix matters: "B9" also begins
// "B96 RING", but the next character is "6", so both are kept.
std::string TurnByTurnView::RoadText(const std::string& number, const std::string& name) {
  if (name.empty() || name == number) return number;
  // A name the map joined to its number ("B96 FRIEDRICH-ENGELS-RING") already says it.
  if (!number.empty() && name.size() > number.size() && name.compare(0, number.size(), number) == 0 &&
      name[number.size()] == ' ') {
    return name;
  }
  return number.empty() ? name : number + " / " + name;
}

// Prints tens and ones of the minutes separately to keep a leading zero: 125 gives "2:05 h". The
// caller filters out -1, the mark for an unknown time.
std::string TurnByTurnView::TravelTimeText(std::int32_t minutes) {
  char text[32];
  std::snprintf(text, sizeof(text), "%d:%d%d h", minutes / 60, (minutes % 60) / 10, (minutes % 60) % 10);
  return text;
}

// Fits the reported level to an icon with n states. Level 4, for example, selects state 4 with
// five or more states, 2 with three or four, and 1 with fewer. An unknown level gives -1, which
// OnTmcStationInfo takes as leaving the icon alone.
int TurnByTurnView::ReceptionState(int level, int n) {
  switch (level) {
    case 0:
      return 0;
    case 1:
      return n > 2 ? 1 : 0;
    case 2:
      return n > 2 ? 2 : 1;
    case 3:
      return n > 3 ? 3 : 0;
    case 4:
      return n > 4 ? 4 : (n == 3 || n == 4 ? 2 : 1);
    default:
      return -1;
  }
}

// Works in a fixed order: read the situation, compose the texts, write them, then let the autohide
// step decide on visibility. That step comes last because it overrides what was shown or hidden
// before it.
void TurnByTurnView::RefreshGuidance() {
  // Loaded once into a local, so that the null test and the uses below see the same pointer even
  // if Update clears the member in between.
  GuidanceInfo* info = guidanceInfo_.load();
  if (info == nullptr || root_ == nullptr) return;
  // Held to the end, so that distances, road names and picture belong to one state of the
  // guidance. UpdateArrivalTime, UpdateGpsErrorSign and UpdateSpeedLimitWarning take this lock
  // again from inside, so it must allow a second entry by the same thread.
  ScopedLock hold(info->lock);
  const std::int32_t minutes = info->GetTotalRemainingTime();
  std::string travelTime;
  // The straight-on picture lays the screen out for following the road; a far manoeuvre shown
  // with that picture still names its road beside its distance.
  const bool followRoad = IsStraightOnPicture(*info);
  const bool namesNextRoad = !IsFollowingTheRoad(*info);
  // Used only in the autohide step, where it keeps the distance bar away.
  const bool turnBack = GetManoeuvreKind(*info) == 1 && GetExitLeg(*info) == 0 && GetLegMask(*info) == 1;
  const bool onRoute = IsOnRoute(*info);
  // -1 stands for no distance, and the d < 0 test further down then empties the distance fields.
  std::int32_t d = -1;
  std::string currentText, nextText;
  if (!onRoute) {
    const ScreenDistance back = GetDistanceToRoute(*info);
    d = back.valid ? back.metres : -1;
    // Off the route the next-road field carries the number of the road being driven, and
    // currentText stays empty, which hides the current road's frame.
    nextText = FirstNumber(GetCurrentRoadNumberItems(*info));
  } else {
    const ScreenDistance ahead = GetDistanceToManoeuvre(*info);
    d = ahead.valid ? ahead.metres : -1;
    // Each road by its number and its name: the street text, or the road's name where the route
    // gives no street text (most roads have a name but no street text).
    currentText = RoadText(FirstNumber(GetCurrentRoadNumberItems(*info)),
                           NonEmpty(GetCurrentStreetText(*info), info->GetCurrentRoadName()));
    const std::string nextRoad = RoadText(FirstNumber(GetNextRoadNumberItems(*info)),
                                          NonEmpty(GetNextStreetText(*info), info->GetNextRoadName()));
    if (IsAtDestination(*info)) {
      // On arrival the skin's text takes the place of the road name; without a skin or that text
      // the field is empty.
      SkinManager* skins = GetSkinManager();
      const char* arrived = skins != nullptr ? skins->GetText(kAtDestinationText) : nullptr;
      nextText = arrived != nullptr ? arrived : "";
    } else if (*GetDirectionText(*info) != '\0') {
      nextText = nextRoad + " > " + ScreenTextOfMapName(GetDirectionText(*info));
    } else {
      nextText = nextRoad;
    }
    if (directionIcon_ != nullptr) directionIcon_->SelectState(DirectionState(GetDirectionCode(*info)), true);
    // Comes after all the cases above, so it also drops an arrival text or a direction.
    if (!namesNextRoad) nextText.clear();
  }

  if (d < 0) {
    SetShown(distanceBar_, false);
    // The texts are emptied rather than hidden; whether these elements are visible is left to the
    // autohide step.
    if (distanceText_ != nullptr) distanceText_->SetText("", true);
    if (distanceUnitText_ != nullptr) distanceUnitText_->SetText("", true);
  } else {
    char number[kTextCapacity], unit[kTextCapacity];
    FormatDistanceNumber(d, true, number, sizeof(number), units_ != nullptr ? units_ : UnitManager::Instance());
    // Without a unit element the number and its unit share one text; with one they are split, and
    // the skin's "shortunit" property chooses the form of the unit.
    if (distanceUnitText_ == nullptr) {
      FormatDistanceUnit(d, false, unit, sizeof(unit), units_ != nullptr ? units_ : UnitManager::Instance());
      if (distanceText_ != nullptr) distanceText_->SetText((std::string(number) + " " + unit).c_str(), true);
    } else {
      FormatDistanceUnit(d, !shortUnit_, unit, sizeof(unit), units_ != nullptr ? units_ : UnitManager::Instance());
      if (distanceText_ != nullptr) distanceText_->SetText(number, true);
      distanceUnitText_->SetText(unit, true);
    }
    if (distanceBar_ != nullptr) {
      // The state is selected before the bar is shown, so it does not appear with its former
      // state. The autohide step may still hide it again.
      distanceBar_->SelectState(
          DistanceBarState(d, GetManoeuvreDisplayRange(*info), distanceBar_->GetStateCount(), onRoute), true);
      distanceBar_->Show(true);
    }
  }

  if (headingIcon_ != nullptr) headingIcon_->SelectState(HeadingState(GetTravelDirection(*info)), true);

  if (remainingDistanceText_ != nullptr) {
    const std::int32_t remaining = info->GetTotalRemainingDistance();
    std::string text;
    // -1 means that the remaining distance is not known; the text is then emptied, so that no old
    // value stays on the screen.
    if (remaining != -1) {
      char number[kTextCapacity], unit[kTextCapacity];
      UnitManager* units = units_ != nullptr ? units_ : UnitManager::Instance();
      FormatDistanceNumber(remaining, true, number, sizeof(number), units);
      FormatDistanceUnit(remaining, false, unit, sizeof(unit), units);
      text = std::string(number) + " " + unit;
    }
    remainingDistanceText_->SetText(text.c_str(), true);
  }
  if (arrivalTimeText_ != nullptr) {
    // The timer normally renews the arrival time. It is filled in here only while the field is
    // still empty, so that the first value need not wait for a tick.
    const char* shown = arrivalTimeText_->GetText();
    if (shown == nullptr || *shown == '\0') UpdateArrivalTime();
  }
  // Left empty at the destination, without a valid route or when the time is unknown.
  if (!IsAtDestination(*info) && IsRouteValid(*info) && minutes != -1) travelTime = TravelTimeText(minutes);
  if (travelTimeText_ != nullptr) travelTimeText_->SetText(travelTime.c_str(), true);

  // The frames follow their texts regardless of "autohide", so an empty road name leaves no empty
  // frame.
  SetShown(currentRoadFrame_, !currentText.empty());
  if (currentRoadText_ != nullptr) currentRoadText_->SetText(currentText.c_str(), true);
  SetShown(nextRoadFrame_, !nextText.empty());
  if (nextRoadText_ != nullptr) nextRoadText_->SetText(nextText.c_str(), true);

  // Which of the distance, remaining, arrival and road elements the situation shows.
  auto autohide = [this](bool flag, SkinElement* element, SkinElement* companion, bool shown) {
    // An element without the property keeps the visibility it has.
    if (!flag) return;
    SetShown(element, shown);
    SetShown(companion, shown);
  };
  if (!onRoute) {
    // Off the route, only the road number and the distance back to the route remain of the
    // switched elements.
    autohide(hideNextRoad_, nextRoadText_, nullptr, true);
    autohide(hideDistance_, distanceText_, distanceUnitText_, true);
    autohide(hideCurrentRoad_, currentRoadText_, nullptr, false);
    autohide(hideBar_, distanceBar_, nullptr, false);
    autohide(hideRemaining_, remainingDistanceText_, remainingDistanceCompanion_, false);
    autohide(hideArrival_, arrivalTimeText_, arrivalTimeCompanion_, false);
    // Replaces the arrow left over from the route; the on-route branch above does not run in this
    // case.
    if (directionIcon_ != nullptr) directionIcon_->SelectState(3, true);
  } else if (!followRoad) {
    // With a manoeuvre picture the bar stands in for the distance text, and turnBack removes the
    // bar as well.
    autohide(hideNextRoad_, nextRoadText_, nullptr, true);
    autohide(hideBar_, distanceBar_, nullptr, !turnBack);
    autohide(hideCurrentRoad_, currentRoadText_, nullptr, false);
    autohide(hideDistance_, distanceText_, distanceUnitText_, false);
    autohide(hideRemaining_, remainingDistanceText_, remainingDistanceCompanion_, false);
    autohide(hideArrival_, arrivalTimeText_, arrivalTimeCompanion_, false);
  } else {
    // While the road is followed, the trip values and the current road are shown. The next road
    // joins them only if it is named and has text, and the bar shown further up is hidden again.
    autohide(hideCurrentRoad_, currentRoadText_, nullptr, true);
    autohide(hideDistance_, distanceText_, distanceUnitText_, true);
    autohide(hideRemaining_, remainingDistanceText_, remainingDistanceCompanion_, true);
    autohide(hideArrival_, arrivalTimeText_, arrivalTimeCompanion_, true);
    autohide(hideNextRoad_, nextRoadText_, nullptr, namesNextRoad && !nextText.empty());
    autohide(hideBar_, distanceBar_, nullptr, false);
  }
  UpdateGpsErrorSign();
  UpdateSpeedLimitWarning();
}

void TurnByTurnView::UpdateArrivalTime() {
  GuidanceInfo* info = guidanceInfo_.load();
  if (info == nullptr || arrivalTimeText_ == nullptr) return;
  std::int32_t minutes = 0;
  {
    // Needed only for reading the value; the formatting and drawing below work on the copy.
    ScopedLock hold(info->lock);
    minutes = info->GetTotalRemainingTime();
  }
  CalendarTime now;
  now.SetToLocalNow();
  CalendarTime arrival;
  // The clock carries state from one call to the next, so it is reset before the next Arrival call
  // once no remaining time is known.
  if (minutes == -1) arrivalClock_.Reset();
  arrival.SetFromSecondsSince1970(
      static_cast<std::uint32_t>(arrivalClock_.Arrival(now.ToSecondsSince1970(), minutes)));
  UnitManager* units = units_ != nullptr ? units_ : UnitManager::Instance();
  char text[kTextCapacity] = {};
  // Without units, or if the formatting fails, the text already on the screen stays.
  if (units != nullptr &&
      units->FormatTime(text, sizeof(text), static_cast<std::uint8_t>(arrival.hour),
                        static_cast<std::uint8_t>(arrival.minute), "^F45^")) {
    arrivalTimeText_->SetText(text, true);
  }
}

void TurnByTurnView::UpdateGpsSignalIcon() {
  if (signalIcon_ == nullptr) return;
  const int n = signalIcon_->GetStateCount();
  if (n <= 0) return;
  // Scales the quality to the icon's states: with 5 states 59 percent gives 295 / 100 = 2, and 100
  // percent gives 5, which is held at 4. Without a valid quality the icon drops to 0 only if the
  // fix is not valid either; with a valid fix it keeps its state.
  if (lastPosition_.signalQualityValid != 0) {
    const int percent = std::clamp(lastPosition_.signalQuality, 0, 100);
    const int state = std::min(percent * n / 100, n - 1);
    if (state != signalIcon_->GetState()) signalIcon_->SelectState(state, true);
  } else if (lastPosition_.fixStatus != PositionRecord::kValidFix) {
    signalIcon_->SelectState(0, true);
  }
}

// The lower half of the icon's states shows the charge on battery, the upper half the charging
// animation. With 10 states, h is 5 and 45 percent on battery gives 225 / 100 = 2. A negative
// percentage, or an icon with fewer than two states, hides it.
void TurnByTurnView::UpdateBatteryIcon() {
  if (batteryIcon_ == nullptr) return;
  const int n = batteryIcon_->GetStateCount();
  const int h = n / 2;
  if (batteryPercent_ < 0 || h <= 0) {
    batteryIcon_->Hide(true);
    return;
  }
  if (onExternalPower_) {
    if (!chargeAnimation_) {
      batteryIcon_->SelectState(h - 1, true);
    } else if (batteryPercent_ >= 100) {
      batteryIcon_->SelectState(n - 1, true);
    } else {
      // Moves on by one state within the upper half. With 10 states, a battery state of 2 is first
      // lifted to 5 and becomes 6; after 9 the next value is 10, which returns to 5.
      int next = std::max(batteryIcon_->GetState(), h) + 1;
      if (next >= n) next = h;
      batteryIcon_->SelectState(next, true);
    }
  } else {
    const int state = std::min(batteryPercent_ * h / 100, h - 1);
    if (state != batteryIcon_->GetState()) batteryIcon_->SelectState(state, true);
  }
}

void TurnByTurnView::UpdateSpeedLimitWarning() {
  if (speedLimitIcon_ == nullptr) return;
  GuidanceInfo* info = guidanceInfo_.load();
  // 255 stands for no limit, and it also remains when there is no guidance object.
  std::uint8_t limit = 255;
  if (info != nullptr) {
    ScopedLock hold(info->lock);
    limit = GetSpeedLimit(*info);
  }
  if (info != nullptr && speedLimitEnabled_ && limit != 255) {
    speedLimitIcon_->SetText(std::to_string(limit).c_str(), false);
    speedLimitIcon_->Show(true);
  } else {
    speedLimitIcon_->Hide(true);
  }
}

// Decides whether the signpost panel is shown and, if the skin asks for it, swaps the other
// elements against it. Without guidance or a valid route, show stays false and the panel is
// hidden.
void TurnByTurnView::UpdateGpsErrorSign() {
  if (signpostPanel_ == nullptr) return;
  bool show = false, gpsError = false;
  if (GuidanceInfo* info = guidanceInfo_.load()) {
    ScopedLock hold(info->lock);
    if (IsRouteValid(*info)) {
      show = true;
      PriorityStateTable* table = PriorityStateTable::GetInstance();
      gpsError = table != nullptr && table->GetSlot(kGpsProblemSlot) != 0;
    }
    // A GPS problem skips these exceptions, so the panel stays up for the error sign even at the
    // destination or while the route is suppressed.
    if (!gpsError) {
      // On the route the panel stays between two turns too: far from the next manoeuvre it shows
      // the straight-on arrow and the distance, rather than an empty place until the first
      // announcement 100 to 500 m before the turn.
      const bool onRoute = IsOnRoute(*info);
      if (IsAtDestination(*info) || GetRouteSuppress(*info) != 0 || (!onRoute && simulated_ && simulated_())) {
        show = false;
      }
    }
  }
  SkinElement* errorSign = FindNamed("GPSErrorSignPostSubForm");
  if (show) {
    signpostPanel_->Show(true);
    if (gpsError && errorSign != nullptr) errorSign->Show(true);
  } else {
    signpostPanel_->Hide(true);
    if (errorSign != nullptr) errorSign->Hide(true);
  }
  // Elements of the first list appear together with the panel, those of the second and the traffic
  // subform when it is gone. The warning subform is shown in both cases.
  if (HasProperty(signpostPanel_, "HideOnFollow")) {
    ShowElementList(hideOnFollowOther_, show);
    ShowElementList(showOnFollowOther_, !show);
    ShowTrafficSubforms(!show, true);
  }
}

// The message subform needs both the request and an open receiver; without the request the
// component is not even looked up. The warning subform follows its flag alone.
void TurnByTurnView::ShowTrafficSubforms(bool traffic, bool warning) {
  TmcComponent* tmc = traffic ? FindTmc() : nullptr;
  SetShown(FindNamed("TTISubform"), tmc != nullptr && tmc->IsReceiverOpen());
  SetShown(FindNamed("TTIWarningSubform"), warning);
}

void TurnByTurnView::OnTmcStationInfo(int code, int level) {
  // Codes 7 and 8 only switch the subforms and leave the reception icon alone; any other code is
  // judged by its level.
  if (code == 7) {
    ShowTrafficSubforms(true, true);
    return;
  }
  if (code == 8) {
    ShowTrafficSubforms(false, false);
    return;
  }
  NStateIcon* reception = FindStateIcon(kReceptionIcon);
  if (reception == nullptr) return;
  const int state = ReceptionState(level, reception->GetStateCount());
  // Rejects -1 and states that this icon does not have, and saves a redraw when nothing changes.
  if (state >= 0 && state < reception->GetStateCount() && state != reception->GetState()) {
    reception->SelectState(state, true);
  }
}

// Turns a list such as "12,,15" into elements, here three entries: an empty or non-numeric part is
// looked up as id 0. Ids that are not found stay in the list as null and count towards
// kMaxListedElements; ShowElementList skips them.
std::vector<SkinElement*> TurnByTurnView::ParseElementIdList(const char* property) {
  std::vector<SkinElement*> list;
  if (property == nullptr || *property == '\0') return list;
  const char* cursor = property;
  while (static_cast<int>(list.size()) < kMaxListedElements) {
    const char* comma = std::strchr(cursor, ',');
    const std::string token = comma != nullptr ? std::string(cursor, comma) : std::string(cursor);
    list.push_back(Find(std::atoi(token.c_str())));
    if (comma == nullptr) break;
    cursor = comma + 1;
  }
  return list;
}

void TurnByTurnView::ShowElementList(const std::vector<SkinElement*>& list, bool show) {
  for (SkinElement* element : list) {
    if (element == nullptr) continue;
    if (show) {
      element->Show(true);
    } else {
      element->Hide(true);
    }
  }
}
