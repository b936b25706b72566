// The map screen's main area: the skin form "MapViewArea" around the map element. It shows the
// guidance texts (distance to the next manoeuvre, remaining time and distance, arrival time, the
// current and the next road), the signpost panel, the calculation progress text, the start and
// goto buttons, the GPS signal icon and the map menus that replace the guidance elements while
// one is open.
//
// Its sources notify on their own threads (the guidance snapshot on the engine's, fixes on the
// device's, status slots on the setter's); each notification only posts a user event to the form,
// and all element work happens when the event arrives on the user-interface thread. A fix travels
// in its event, so that the device thread never writes what the user-interface thread reads.
#pragma once

#include <cstdint>
#include <vector>

#include "app/PositionRecord.h"
#include "app/TmcInputAdapter.h"
#include "app/screen/ScreenForm.h"
#include "engine/Observer.h"
#include "foundation/Timer.h"
#include "mapview/ArrivalClock.h"
#include "skin/PriorityStateTable.h"

class DayNightSwitch;
class DestinationController;
class GuidanceInfo;
class NStateIconAnimation;
class SettingsAccess;
class MapViewController;
class MapViewState;
class PositionManager;
class SkinContainer;
class SkinElement;
class TmcComponent;
class UnitManager;

// A timer refreshes the battery icon, the telephone button, the speed-limit warning, the signpost
// panel and the arrival time, and now and then plays one of the small "MapGimmick" animations.
class MapAreaForm : public ScreenForm,
                   public Observer,
                   public PriorityStateObserver,
                   public PositionListener,
                   public Timer {
 public:
  static constexpr const char* kFormName = "MapViewArea";
  // User event codes the form posts to itself.
  enum UserCode {
    kIgnored = 0,
    kGuidance = 1,
    kGpsStatus = 2,
    kFirstMenu = 3,   // 3 to 15: the map menus
    kLastMenu = 15,
    kCloseMenu = 16,
    kFix = 17,
  };
  // Ids of the form's elements.
  static constexpr int kMapView = 42;
  static constexpr int kDistance = 44, kDistanceCopy = 444, kRemainingTime = 45, kCurrentRoad = 49, kNextRoad = 50;
  static constexpr int kCurrentRoadIcon = 51, kNextRoadIcon = 52, kRemainingDistance = 54, kArrivalTime = 55;
  static constexpr int kOneRoad = 56, kGuidanceGroup = 10050, kScaleBar = 31337, kModeIcon = 4712;
  static constexpr int kTextBoxes[] = {kOneRoad, kRemainingTime, kRemainingDistance, kArrivalTime, kDistance, kCurrentRoad};
  static constexpr int kGpsIcon = 10151, kBatteryIcon = 10152, kReceptionIcon = 10216;
  static constexpr std::int32_t kOnBatteryMs = 2000, kOnExternalPowerMs = 1000, kTelephoneMs = 3000;
  static constexpr int kDefaultGimmickFrequency = 4;
  static constexpr int kDestinationReachedText = 20100, kStopReachedText = 20101;
  static constexpr int kGpsSlot = 2;

  MapAreaForm() : Timer(kOnBatteryMs, true) {}
  ~MapAreaForm() override;

  // ---- Given by the map screen before the form is loaded (borrowed; null: none).
  void SetGuidanceInfo(GuidanceInfo* info) { guidance_ = info; }
  void SetController(MapViewController* controller) { controller_ = controller; }
  void SetMapViewState(MapViewState* state) { state_ = state; }
  void SetPositionManager(PositionManager* positions) { positions_ = positions; }
  void SetStatusTable(PriorityStateTable* table) { statusTable_ = table; }
  void SetDestinationController(DestinationController* destination) { destination_ = destination; }
  void SetDayNightSwitch(DayNightSwitch* dayNight) { dayNight_ = dayNight; }
  // The settings the telephone button and the speed-limit option are read from.
  void SetSettings(SettingsAccess* settings) { settings_ = settings; }
  // The display units of the distance texts; null: the program's.
  void SetUnitManager(UnitManager* units) { units_ = units; }
  // The TMC component whose service reports the receiver's station and reception; null: the
  // program's.
  void SetTmcComponent(TmcComponent* tmc) { tmc_ = tmc; }

  void OnLoad() override;
  void OnUnload() override;
  void OnUserEvent(SEV_USER* event) override;

  // A map menu by its subform code (11 to 22, 25); another code posts an event that is ignored.
  void ShowSubform(int code);
  void HideSubform();
  int GetLastSubformCode() const { return lastSubformCode_; }
  bool IsMenuOpen() const { return menuOpen_; }
  bool IsMapMenuVisible();
  // 0 no road text, 1 element 56 shows the current road, 2 the next road.
  int GetRoadTextMode() const { return roadTextMode_; }
  bool IsTimerRunning() const { return timerAdded_; }
  int GetGimmickCount() const { return static_cast<int>(gimmicks_.size()); }
  // The timer's expiry (the timer manager calls it on the user-interface thread).
  void OnTimer() override;

  // ---- The sources, on their own threads.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;
  void OnSlotChanged(int slot) override;
  void OnPosition(const PositionRecord& record) override;

  // A status report of the traffic receiver (the TMC service delivers on the user-interface
  // thread): kind 7 the receiver opened, 8 closed, any other sets the reception icon by the level.
  void OnTmcStationInfo(int kind, int level);

  // The texts as the form writes them: "1:05 h", "12:30h"; "" for -1.
  static void FormatRemainingTime(std::int32_t minutes, char* out, std::size_t capacity);
  // Number, a blank when the number has 1 to 3 characters, and the unit.
  static void FormatDistance(std::int32_t metres, UnitManager* units, char* out, std::size_t capacity);

 private:
  class FixEvent;
  // The form as a listener of the TMC service; only status reports matter to it.
  class TmcListener : public TmcInputListener {
   public:
    explicit TmcListener(MapAreaForm& form) : form_(form) {}
    void OnData(TmcRecordList*) override {}
    void OnStationInfo(const TmcNotification& notification) override;
    TmcInputAdapter* GetAdapter() override { return nullptr; }

   private:
    MapAreaForm& form_;
  };
  struct Gimmick {
    std::vector<int> mapStates;
    std::vector<int> designs;
    NStateIconAnimation* element = nullptr;
    int x1 = -1, x2 = -1, y1 = -1, y2 = -1;
  };

  void Post(int code);
  SkinElement* Find(int id);
  SkinElement* Find(const char* name);
  void SetVisible(SkinElement* element, bool visible);
  void RefreshGuidance();
  void UpdateArrivalTime();
  void UpdateSignpostPanel();
  void UpdateGpsSignalIcon();
  void ShowRoadIcons();
  // The boxes of the road, the remaining time and the remaining distance, the distance to the
  // manoeuvre and the current road over the map stand only while they have something to say (no
  // route: no time, no distance, often no road; a route just calculated without a fix: no
  // manoeuvre distance and no current road yet, though the signpost panel they follow stands for
  // the GPS error).
  void ShowFilledBoxes();
  // One of those boxes, without a text.
  bool IsEmptyBox(int id);
  void ShowMapMenu(int code);
  void RestoreAfterMapMenu();
  void HideGuidanceGroup();
  void HideAllMenus();
  TmcComponent* FindTmc() const;
  // Shows or hides the traffic panel, the traffic warning and the traffic buttons of the visible
  // menus; the panel and the buttons only while a receiver is open.
  void ShowTrafficElements(bool tti, bool warning, bool buttons);
  bool IsPositionSimulated();
  void SetText(SkinElement* element, const char* text);
  void ReadPower();
  void UpdateBatteryIcon();
  void UpdateTelephoneButton();
  void UpdateSpeedLimitWarning();
  void BuildGimmicks();
  void StepMapGimmick();
  std::uint32_t ReadSetting(const char16_t* name, std::uint32_t fallback);

  GuidanceInfo* guidance_ = nullptr;
  MapViewController* controller_ = nullptr;
  MapViewState* state_ = nullptr;
  PositionManager* positions_ = nullptr;
  PriorityStateTable* statusTable_ = nullptr;
  DestinationController* destination_ = nullptr;
  UnitManager* units_ = nullptr;
  DayNightSwitch* dayNight_ = nullptr;
  SettingsAccess* settings_ = nullptr;
  TmcComponent* tmc_ = nullptr;
  TmcListener tmcListener_{*this};
  TmcComponent* tmcListened_ = nullptr;
  bool listening_ = false;
  bool timerAdded_ = false;
  int batteryPercent_ = -1;
  bool externalPower_ = false;
  bool batteryAnimation_ = false;
  int gimmickFrequency_ = kDefaultGimmickFrequency;
  std::int32_t telephoneMs_ = 0;
  bool speedLimitOption_ = false;
  std::vector<Gimmick> gimmicks_;
  bool menuOpen_ = false;
  int roadTextMode_ = 0;
  int lastSubformCode_ = 1;
  PositionRecord lastFix_;
  ArrivalClock arrivalClock_;
  SkinContainer* signpost_ = nullptr;
  std::vector<int> hideOnFollow_;
  std::vector<int> showOnFollow_;
};
