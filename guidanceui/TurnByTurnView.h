// The turn-by-turn screen ("TurnByTurnArea"): the distance to the next manoeuvre with its unit and
// bar, the current and the next road, the heading, the remaining distance and travel time, the
// arrival time, the speed limit, the GPS signal and battery icons and the signpost panel with its
// GPS error sign. The manoeuvre icon, the lanes and the sign elements bind to the guidance data on
// their own; this form fills the plain text and state elements of the skin form by element id.
//
// The guidance snapshot's listener (engine thread) and the position listener (position device
// thread) only post a user event to the form; the fix travels in the event, so the
// user-interface thread reads nothing the other threads write. All element work runs in the
// form's user-event handler and its timer, on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/PositionRecord.h"
#include "app/TmcInputAdapter.h"
#include "app/screen/ScreenForm.h"
#include "engine/Observer.h"
#include "foundation/Timer.h"
#include "mapview/ArrivalClock.h"

class NStateIcon;
class PositionManager;
class SettingsAccess;
class TmcComponent;
class SkinContainer;
class SkinElement;
class UnitManager;

class TurnByTurnView : public ScreenForm, public Observer, public PositionListener, public Timer {
 public:
  static constexpr const char* kFormName = "TurnByTurnArea";
  // Element ids of the skin form.
  static constexpr int kDistanceText = 41;
  static constexpr int kDistanceBar = 42;
  static constexpr int kRemainingDistanceText = 44;
  static constexpr int kTravelTimeText = 45;
  static constexpr int kHeadingIcon = 46;
  static constexpr int kDirectionIcon = 48;
  static constexpr int kCurrentRoadText = 49;
  static constexpr int kNextRoadText = 50;
  static constexpr int kCurrentRoadFrame = 51;
  static constexpr int kNextRoadFrame = 52;
  static constexpr int kDistanceUnitText = 53;
  static constexpr int kArrivalTimeText = 55;
  static constexpr int kRemainingDistanceCompanion = 70;
  static constexpr int kArrivalTimeCompanion = 71;
  static constexpr int kSignalIcon = 10151;
  static constexpr int kBatteryIcon = 10152;
  static constexpr int kReceptionIcon = 10216;
  static constexpr int kSignpostPanel = 10286;
  static constexpr int kAtDestinationText = 20100;
  // The most ids a follow list of the signpost panel takes.
  static constexpr int kMaxListedElements = 31;
  // The timer's intervals on battery and on external power.
  static constexpr std::int32_t kBatteryInterval = 2000;
  static constexpr std::int32_t kExternalPowerInterval = 1000;
  // The slot of the program's status table that reports a GPS problem.
  static constexpr int kGpsProblemSlot = 2;
  // The user event's refresh kinds.
  static constexpr int kSignalRefresh = 0;
  static constexpr int kBatteryRefresh = 1;
  static constexpr int kGuidanceRefresh = 2;

  // What the device tells of its power; the device's own by default.
  struct PowerReadings {
    int batteryPercent = -1;
    bool externalPower = false;
    bool chargeAnimation = true;
  };

  explicit TurnByTurnView(GuidanceInfo* guidanceInfo);
  ~TurnByTurnView() override;

  // Set by the navigation unit before the form opens.
  void SetPositionSource(PositionManager* source) { positionSource_ = source; }
  // Whether the position is simulated (the destination input's simulation); none: never.
  void SetSimulationQuery(std::function<bool()> query) { simulated_ = std::move(query); }
  // The device's power for tests; the default reads the device.
  void SetPowerReader(std::function<PowerReadings()> reader) { powerReader_ = std::move(reader); }
  // The display units; the program's unit manager when none is set.
  void SetUnitManager(UnitManager* units) { units_ = units; }
  // The RDS-TMC component whose service tells the reception and the traffic notes; the program's
  // when none is set.
  void SetTmcComponent(TmcComponent* tmc) { tmc_ = tmc; }
  // Where the speed limit setting is read; the program's settings when none is set.
  void SetSettings(SettingsAccess* settings) { settings_ = settings; }

  void OnLoad() override;
  void OnUnload() override;
  void OnUserEvent(SEV_USER* event) override;
  // Engine thread, snapshot lock held: posts a guidance refresh.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;
  // Position device thread: posts the fix for the signal icon.
  void OnPosition(const PositionRecord& record) override;
  void OnTimer() override;
  // A report of the traffic receiver: 7 and 8 show or hide the traffic subforms, other codes
  // set the reception icon by the level. User-interface thread.
  void OnTmcStationInfo(int code, int level);

  void RefreshGuidance();
  void UpdateGpsSignalIcon();
  void UpdateBatteryIcon();
  void UpdateArrivalTime();
  void UpdateSpeedLimitWarning();
  void UpdateGpsErrorSign();
  void ShowTrafficSubforms(bool traffic, bool warning);

  // The heading icon's sector of a direction of travel (367: none).
  static int HeadingState(int direction);
  // The direction indicator's state of a manoeuvre direction code.
  static int DirectionState(int code);
  // The distance bar's state: d against the display range, n states.
  static int DistanceBarState(std::int32_t distance, std::int32_t range, int states, bool onRoute);
  // "%d:%d%d h" of the minutes.
  static std::string TravelTimeText(std::int32_t minutes);
  // A road as its text shows it: the number, " / " and the name; either alone when the other is
  // empty, the number alone when the name only repeats it, and the name alone when it begins with
  // the number.
  static std::string RoadText(const std::string& number, const std::string& name);
  // The reception icon's state for a level, or -1 for none.
  static int ReceptionState(int level, int states);

  const std::vector<SkinElement*>& GetHideOnFollowOther() const { return hideOnFollowOther_; }
  const std::vector<SkinElement*>& GetShowOnFollowOther() const { return showOnFollowOther_; }
  const PositionRecord& GetLastPosition() const { return lastPosition_; }

 private:
  // The form as a listener of the TMC service, which reports on the user-interface thread.
  class TmcListener : public TmcInputListener {
   public:
    explicit TmcListener(TurnByTurnView& view) : view_(view) {}
    void OnData(TmcRecordList*) override {}
    void OnStationInfo(const TmcNotification& notification) override;
    TmcInputAdapter* GetAdapter() override { return nullptr; }

   private:
    TurnByTurnView& view_;
  };

  TmcComponent* FindTmc() const;
  // Element ids from the comma list of the panel's property; at most kMaxListedElements.
  std::vector<SkinElement*> ParseElementIdList(const char* property);
  static void ShowElementList(const std::vector<SkinElement*>& list, bool show);
  SkinElement* Find(int id) const;
  SkinElement* FindNamed(const char* name) const;
  NStateIcon* FindStateIcon(int id) const;
  void ReadPower();
  void SetShown(SkinElement* element, bool shown);
  void PostRefresh(int kind, const PositionRecord* record);

  std::atomic<GuidanceInfo*> guidanceInfo_;
  SkinContainer* root_ = nullptr;
  SkinElement* nextRoadText_ = nullptr;
  SkinElement* currentRoadText_ = nullptr;
  NStateIcon* directionIcon_ = nullptr;
  SkinElement* distanceText_ = nullptr;
  NStateIcon* distanceBar_ = nullptr;
  SkinElement* remainingDistanceText_ = nullptr;
  SkinElement* remainingDistanceCompanion_ = nullptr;
  SkinElement* travelTimeText_ = nullptr;
  NStateIcon* headingIcon_ = nullptr;
  SkinElement* distanceUnitText_ = nullptr;
  SkinElement* arrivalTimeText_ = nullptr;
  SkinElement* arrivalTimeCompanion_ = nullptr;
  SkinElement* nextRoadFrame_ = nullptr;
  SkinElement* currentRoadFrame_ = nullptr;
  // The autohide flags of 49, 50, 41, 42, 44 and 55, and the short unit of 53.
  bool hideCurrentRoad_ = false, hideNextRoad_ = false, hideDistance_ = false, hideBar_ = false;
  bool hideRemaining_ = false, hideArrival_ = false, shortUnit_ = false;
  int batteryPercent_ = -1;
  bool onExternalPower_ = false;
  bool chargeAnimation_ = false;
  bool speedLimitEnabled_ = false;
  std::vector<SkinElement*> hideOnFollowOther_;
  std::vector<SkinElement*> showOnFollowOther_;
  PositionRecord lastPosition_;
  ArrivalClock arrivalClock_;
  NStateIcon* signalIcon_ = nullptr;
  NStateIcon* batteryIcon_ = nullptr;
  PositionManager* positionSource_ = nullptr;
  SkinElement* speedLimitIcon_ = nullptr;
  SkinContainer* signpostPanel_ = nullptr;
  bool listening_ = false;
  bool positionListening_ = false;
  bool timerAdded_ = false;
  std::function<bool()> simulated_;
  std::function<PowerReadings()> powerReader_;
  UnitManager* units_ = nullptr;
  SettingsAccess* settings_ = nullptr;
  TmcComponent* tmc_ = nullptr;
  TmcListener tmcListener_{*this};
  TmcComponent* tmcListened_ = nullptr;
};
