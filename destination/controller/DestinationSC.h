// The one controller of destination input: a function unit (screens 2, 7 and 217, object 1) and the
// action target "DestinationSC" that moves through numbered workflow states with a back history,
// owns the tour plan, the route options of the next calculation and the records being worked on,
// and is its own form factory. Other threads reach it only through its position listener, the
// status table and the guidance snapshot, which copy under a lock and post codes to the
// main-thread invoker; everything else runs on the user-interface thread.
//
// Every workflow state opens its own screen: the address keyboards, the free input, the lists, the
// POI input, the screens of one destination, the route options and the progress areas. The menus
// and the forms whose buttons only send actions are the skin's own. The steps the controller takes
// are also written to a trace (GetRecordedCalls) that tests read to follow the workflow.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/NotifierList.h"
#include "app/PositionRecord.h"
#include "app/frame/DestinationUnitInit.h"
#include "app/frame/IVoiceInputService.h"
#include "app/screen/ClickDispatcher.h"
#include "app/screen/DestinationController.h"
#include "app/screen/FunctionUnit.h"
#include "app/screen/IFormFactory.h"
#include "destination/agents/AgentListModel.h"
#include "destination/agents/StopOverListModel.h"
#include "destination/assisted/AssistedAddressRelay.h"
#include "destination/controller/DestinationProviders.h"
#include "destination/controller/LocationMapView.h"
#include "destination/favourites/ListMaintenance.h"
#include "destination/freeinput/FreeCountryController.h"
#include "destination/freeinput/FreeTargetController.h"
#include "destination/freeinput/PoiInputState.h"
#include "destination/poi/PoiController.h"
#include "destination/keyboard/KeyboardInterfaces.h"
#include "destination/lists/ContactListModel.h"
#include "destination/lists/DestinationListModel.h"
#include "destination/lists/StoreListModel.h"
#include "destination/screens/AddressKeyboardController.h"
#include "destination/progress/DestinationProgressState.h"
#include "destination/tourplan/ExternalDestinationFile.h"
#include "destination/tourplan/TourPlanModel.h"
#include "destination/voiceinput/VoiceInputController.h"
#include "engine/Observer.h"
#include "foundation/ActionTarget.h"
#include "foundation/CriticalSection.h"
#include "foundation/ElementCallback.h"
#include "foundation/String.h"
#include "foundation/Timer.h"
#include "navengine/ObjectIdMap.h"
#include "routing/DestinationRecord.h"
#include "routing/RouteOptions.h"
#include "search/SearchInput.h"
#include "skin/PriorityStateTable.h"

class CommSettings;
class ContactsDatabase;
class EngineAddressInput;
class CountryAliasTable;
class GuidanceInfo;
class IInputArea;
class ISkinHost;
class IVoiceInputService;
class NavEngineApi;
class PhoneDialer;
class PoiTypeRangeList;
class PositionManager;
class ProvinceAliasTable;
class RouteRequestManager;
class ScreenForm;
class ServiceRegistry;
class SettingsAccess;
class SoundPlayer;
class StreamWriter;
class TmcComponent;

class DestinationSC : public ElementCallback,
                      public Observer,
                      public ClickDispatcher,
                      public FunctionUnit,
                      public IFormFactory,
                      public PriorityStateObserver,
                      public PositionListener,
                      public ActionTarget,
                      public NotifierListener,
                      public KeyboardTextListener,
                      public DestinationController,
                      public DestinationUnitInit,
                      public VoiceInputListener {
 public:
  // Codes of the posted calls.
  static constexpr std::int32_t kRequestEvent = 32778;
  static constexpr std::int32_t kStatusSlot = 32779;
  static constexpr std::int32_t kRequestIdle = 32780;
  static constexpr std::int32_t kTrafficTimer = 32782;
  static constexpr std::int32_t kVoiceEvent = 32783;
  static constexpr std::int32_t kNextCharsReady = 32785;
  static constexpr std::int32_t kVoiceSpeak = 32787;
  static constexpr std::int32_t kItemsReady = 32789;
  static constexpr std::int32_t kDestinationReached = 32790;
  static constexpr std::int32_t kStopOverReached = 32791;
  // A field's keyboard was cancelled: the workflow steps back from the keyboard's state.
  static constexpr std::int32_t kKeyboardCancelled = 32792;
  // No request selected, in a history entry.
  static constexpr std::uint32_t kNoRequest = 255;
  // The summary's notice of a destination found in part: the street, or the house number, that
  // is not on the map.
  static constexpr int kStreetNotFoundText = 6057;
  static constexpr int kHouseNumberNotFoundText = 6058;
  static constexpr std::size_t kNoticeChars = 120;
  static constexpr const char* kTourPlanFile = "tourplan.xml";
  // Played when the recogniser starts to listen; the speak icon follows this much later.
  static constexpr const char* kListenSound = "\\Windows\\openprog.wav";
  static constexpr int kListenDelayMs = 330;

  DestinationSC();
  ~DestinationSC() override;
  DestinationSC(const DestinationSC&) = delete;
  DestinationSC& operator=(const DestinationSC&) = delete;

  // ---- Life cycle ----
  // The skin host's screen manager, itself as form factory.
  void* Activate(void* context) override;
  void Init(const DestinationUnitContext& context) override;
  void Start() override;
  void Deactivate() override;
  void OnEnter() override;
  void OnLeave() override;
  void Cancel() override;
  void* GetSubController(int id) override;
  int GetDefaultAreaType() override { return 28; }
  int GetDefaultMenuType() override { return 2; }
  bool HasDefaultForms() override { return true; }

  // ---- What the screen component reads ----
  PositionListener* GetPairedPositionListener(int pair) override;
  PriorityStateObserver* GetPairedStatusObserver(int pair) override;
  PositionListener* GetPositionListener() override { return this; }
  bool GetActiveDestination(PositionRecord& position) override;

  // ---- Other threads ----
  // Valid fixes only: the first posts code 32779 for slot 2; each is copied as the last valid one.
  void OnPosition(const PositionRecord& fix) override;
  // Slots 0, 2, 4 and 5 post code 32779 with the slot.
  void OnSlotChanged(int slot) override;
  // The snapshot's observer (engine thread): the request's flags and its status events, the
  // traffic timer's need and the arrival, all posted; two nulls: the snapshot and the engine go.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;
  void OnCallback(std::int32_t code, std::int32_t first, std::int32_t second, void* data) override;
  // The unit's own notifier list reaches the controller too; it has nothing to do with it.
  void Notify(std::uintptr_t, std::uintptr_t, std::uintptr_t, int, int) override {}

  // ---- Voice input (the recogniser's thread) ----
  // 3 and 14 post code 32783; 7 ends listening; 13 starts it: the listen sound plays and, after
  // the delay, code 32787 lets the voice screen show its speak icon.
  void OnVoiceInputEvent(std::int32_t code) override;
  bool IsVoiceActive() const { return voiceActive_; }

  // ---- The keyboard's text and country, through GetSubController ----
  // The assisted address input takes them when it arrives.
  void OnKeyboardText(const char* text) override;
  void OnCountryText(const String& text) override;
  // From a text relayed to the address input until the next characters of its last step arrive.
  bool SearchesNextLetters() const override { return lettersDue_; }

  // ---- Actions ----
  bool OnAction(const char* action, SkinElement* element) override;
  // The first word of the text names a command: its handler's result; false for no command.
  bool RunCommand(const char* text, SkinElement* parameter);

  // ---- External destination ----
  bool TakeExternalDestination();
  void ReadExternalDestination() override { TakeExternalDestination(); }

  // ---- Workflow ----
  void GotoState(int state, bool push, bool argument);
  void Back();
  int GetState() const { return state_; }
  int NextInputState(int state);
  // The history, newest first: (request id << 16) | state.
  const std::deque<std::uint32_t>& GetHistory() const { return history_; }
  void SetTourMode(int mode, bool reset) override;
  void RestartWorkflow();
  void RestartWorkflowIfIdle() override;
  void SyncTourMode();
  bool IsPositionSimulated() override;
  void SetPositionSimulated(bool on);
  void StopSimulationIfActive() override;
  void CancelRunningJob();
  int EmptyHook(int value) { return value; }
  void MarkTourStart() override;
  void SwitchSimulationOff() override { SetPositionSimulated(false); }
  void RestorePendingMapView() override {}
  ActionTarget* GetActionTarget() override { return this; }
  // The current record: the primary one while a request is selected (every request of this engine
  // is primary), else null.
  DestinationRecord* GetCurrentRecord();
  // The list model that receives results, by name ("A" to "F"); empty without a selected request.
  std::string GetActiveListModel();
  // Next (the command "next"): takes the entered destination by the state.
  bool Next();
  // The list models "A" to "F" by index 0 to 5, and the one the state and the selected request
  // choose (null without a selected request).
  DestinationListModel& GetListModel(int index) { return listModels_[index]; }
  DestinationListModel* ActiveListModel();
  std::vector<RouteRequestManager*> CollectSecondaryRequests() { return SecondaryRequests(); }
  NavEngineApi* GetEngine() const { return engine_; }

  // ---- Route calculation control ----
  // The city of the home destination.
  static constexpr const char* kHomeCity = "++PORTALHOME++";
  void AddDestinationToTour(bool push);
  void StartRouteCalculation(bool push);
  // Mode 1 the selected request at the start, 2 the guided one on the user's request, 3 the
  // guided one from the traffic timer; false when no request takes it.
  bool RequestTrafficCalculation(int mode);
  bool IsAlternativeAvailable(const DestinationRecord& record, bool flag);
  void StartHomeDestination();
  void OnRouteRequestEvent(int state, int code);
  void OnStatusSlotEvent(int slot);
  void OnDestinationReached();
  // A stop-over of the tour was reached: it leaves the plan and the file, so that the tour goes on
  // (and a restart resumes it) from the next stop.
  void OnStopOverReached();
  // 0 starts the traffic timer when it has an interval, 1 stops it, 2 sets its interval in seconds
  // (0 ignored) and restarts it when running.
  void ControlTrafficTimer(int operation, int seconds);
  void OnTrafficUpdateTimer();
  bool IsTrafficTimerRunning() const { return trafficTimer_.IsRunning(); }
  // Milliseconds.
  int GetTrafficTimerInterval() const { return trafficTimer_.GetInterval(); }
  bool IsStatusIconTimerRunning() const { return statusIconTimer_.IsRunning(); }
  int GetMessageTextId() const { return messageTextId_; }
  void SetMessageTextId(int text) { messageTextId_ = text; }
  bool GetRequestIdle() const { return requestIdle_; }
  // What the summary of the record says is missing: empty unless the record is the destination
  // that the last search found only in part (its street or house number not on the map).
  std::string PartlyFoundNotice(const DestinationRecord* record, bool shortForm = false) const;
  // The menus' Next: no calculation runs and the shown list, if any, has an entry to take.
  bool IsNextAllowed() const { return requestIdle_ && contacts_.HasEntriesShown(); }
  bool GetRetryAllowed() const { return retryAllowed_; }

  // ---- Tour plan file ----
  // Writes the plan beside the settings: false when the file could not be written (the old file
  // stays).
  bool SaveTourPlan();
  bool LoadTourPlan();
  bool DeleteTourPlan();
  void ResetTourPlan();
  void SyncStartFreeze();
  // The settings folder, with its trailing backslash (the application's, unless a test sets one).
  void SetSettingsFolder(const String& folder) { settingsFolder_ = folder; }
  String GetTourPlanPath() const;

  // ---- Tour plan commands and the recent destinations ----
  // Saves the plan, takes its snapshot, puts the start at the vehicle and starts the last
  // element's request; nothing while some element is not a destination. True.
  bool StartTourCalculation();
  void SelectTourElement(int index);
  // Nothing for null or a position placeholder.
  void AddToRecentDestinations(const DestinationRecord* record);
  void SelectListEntry(int index);
  void SelectListEntryForInput(int index);
  // Confirms nothing when the store holds no record at the index.
  void SelectRecentDestination(int index);
  void ClearStateHistory() { history_.clear(); }
  void StartPoiSearchAround(const PoiTypeRangeList& ranges);
  // The address screen's Nearby: the POIs of the kind in its box, around the vehicle.
  void SearchKindNearby();
  // The plan's position placeholders at the vehicle's last valid position; nothing without a
  // position manager.
  void UpdateTourPositions();
  // The program core's dialer unless set.
  using DialerLookup = std::function<PhoneDialer*()>;
  void SetDialerLookup(DialerLookup lookup) { dialers_ = std::move(lookup); }
  // The map screen; null: the map commands skip the map.
  void SetMapView(LocationMapView* mapView) { mapViewArea_ = mapView; }
  LocationMapView* GetMapView() const { return mapViewArea_; }
  // The tour plan list screen while area 10 is open.
  SkinForm* GetTourPlanList() const { return tourPlanList_; }
  // The save screen's title of the favourite about to be saved.
  int GetFavouriteTitle() { return lists_.GetEntry().GetTitle(); }

  // ---- State for the screens and the tests ----
  TourPlanModel& GetTourPlan() { return tourPlan_; }
  RouteOptions& GetRouteOptions() { return routeOptions_; }
  DestinationRecord& GetWorkingRecord() { return workingRecord_; }
  // The free destination input's controller: its country, memory, driving hint and forms.
  FreeTargetController& GetFreeInput() { return freeInput_; }
  RouteRequestManager* GetSelectedRequest() const { return selected_; }
  void SelectRequest(RouteRequestManager* request) { selected_ = request; }
  bool GetAutoContinue() const { return autoContinue_; }
  bool GetListEntryFlag() const { return listEntry_; }
  void SetListEntryFlag(bool on) { listEntry_ = on; }
  // The address keyboard empties the field it opens for (set on every field entry).
  bool GetMatchListFlag() const { return addressKeyboard_.GetClearOnOpen(); }
  bool GetKeepSimulationFlag() const { return keepSimulation_; }
  int GetProgressPhase() const { return progress_.GetPhase(); }
  DestinationProgressState& GetProgressState() { return progress_; }
  int GetRetryCount() const { return retryCount_; }
  // From the route request status: no calculation runs, and the failed one may be retried.
  void SetRequestFlags(bool idle, bool retryAllowed) {
    requestIdle_ = idle;
    retryAllowed_ = retryAllowed;
  }
  // The free input's field (0 none, 1 house number, 2 street, 3 side street, 4 city), assisted
  // and POI input flags, held here until the free input controller arrives.
  void SetInputField(int field) { freeInput_.inputField = field; }
  int GetInputField() const { return freeInput_.inputField; }
  void SetAssistedInput(bool on) { freeInput_.assistedInput = on; }
  void SetPoiInput(bool on) { freeInput_.poiInput = on; }
  // The category chosen in the POI input (101: crossings, entered as a side street).
  void SetPoiCategory(int id) { poiCategory_ = id; }
  // The providers of the areas that later screens take over.
  FreeTargetProvider& GetFreeTarget() { return freeTarget_; }
  FreeCountryProvider& GetFreeCountry() { return freeCountry_; }
  FreeCountryController& GetCountryInput() { return countryInput_; }
  ContactListModel& GetContacts() { return contacts_; }
  ContactsDatabase* GetContactsReader() const { return contactsReader_.get(); }
  RecentListModel& GetRecent() { return recent_; }
  StoredListModel& GetStored() { return stored_; }
  AreaProvider& GetPoi() { return poi_; }
  PoiController& GetPoiController() { return poiController_; }
  AddressKeyboardController& GetAddressKeyboard() { return addressKeyboard_; }
  ListMaintenance& GetListMaintenance() { return lists_; }
  AgentListModel& GetAgentList() { return agentList_; }
  StopOverListModel& GetStopOverList() { return stopOver_; }
  VoiceInputController& GetVoiceInput() { return voiceController_; }
  // The open voice information screen of area 43, else null.
  SkinForm* GetVoiceInfoScreen() const { return voiceInfo_; }
  // The source whose entry was chosen last; null before one.
  ChosenListSource* GetChosenListSource() const { return chosen_; }
  void SetChosenListSource(ChosenListSource* source) { chosen_ = source; }
  // The operations of later screens and of the calculation control, in the order asked: the
  // latest kTracedCalls of them.
  static constexpr std::size_t kTracedCalls = 64;
  const std::vector<std::string>& GetRecordedCalls() const { return calls_; }
  void ClearRecordedCalls() { calls_.clear(); }

  // ---- Assisted address input ----
  // True when the input may go on: the engine's address input exists, or the input method needs
  // none. Selects the last primary request when none is selected.
  bool EnsureAddressInput();
  void ReleaseAddressInput();
  bool HasAddressInput() const { return addressInput_ != nullptr; }
  // The address input works on a step (false without one).
  bool IsAddressInputBusy() const;
  // The house number text goes to the house number level; the matches follow once it is found.
  void InputHouseNumber(const char* text);
  // The keyboard of the house number takes only what a house number holds.
  void NotifyHouseNumberLetters();
  // The record holds a resolved street (with or without its number) that the address screen shows
  // as chosen.
  bool IsChosenAddress(const DestinationRecord& record) const;
  // Goes on from the address screen to what it shows, where that is not yet a place: the street
  // keyboard for a street not chosen, the number's lookup for a number the chosen address lacks.
  bool AskForShownAddress();
  // The name of the place or street just chosen from the matches of the keyboard area (36 the
  // city's, 38 the street's), put into the field when that area closes; area 0: none.
  struct ChosenName {
    int area = 0;
    std::string name;
  };
  ChosenName chosenName_;
  // The street, or the address with its number, last chosen from the matches of the keyboards.
  DestinationRecord chosenAddress_;
  // The street last chosen for the address screen, kept when a house number in it is chosen.
  DestinationRecord chosenStreet_;
  // A destination found only in part, while it is the current one: the summary says what is
  // missing, and its Back leads to the address screen with what was found filled in.
  struct PartlyFound {
    DestinationRecord found;
    std::string notice;
    std::string shortNotice;  // the notice's words before the missing name
  };
  PartlyFound partlyFound_;
  // The list a calculation's search put its candidates in, as it was then, and the address asked
  // for: a candidate taken from that list is summed up with what it lacks of that address.
  struct Candidates {
    const DestinationList* list = nullptr;
    std::uint64_t generation = 0;
    DestinationRecord asked;
  };
  Candidates candidates_;
  // The search found `found` for `asked`: when a part of the address is missing, the found
  // destination keeps the asked name and the summary's notice names the missing part; true then.
  bool NotePartlyFound(const DestinationRecord& asked, DestinationRecord& found);
  // As NotePartlyFound; the free input also takes what was found and the address screen goes
  // under the summary in the history, so that its Back offers the address to complete.
  bool TakePartlyFound(const DestinationRecord& asked, DestinationRecord& found);
  // Works off the oldest waiting step (the input pump's timer, and after each result).
  void PumpPendingInput();
  // The results of the address input (codes 32785 and 32789), of the step with the serial the
  // notice carried: a notice of a step that a later one has followed is ignored.
  void OnNextCharsReady(std::uint32_t operation);
  void OnItemsReady(std::uint32_t operation);
  // The characters that may follow the typed text, as last handed to the keyboard.
  const std::vector<std::uint8_t>& GetNextChars() const { return nextChars_; }
  const AssistedAddressRelay& GetAddressRelay() const { return relay_; }
  bool IsInputPumpRunning() const { return inputPump_.IsRunning(); }
  // The city and street texts last relayed (typed or spoken).
  const std::string& GetCityText() const { return cityText_; }
  const std::string& GetStreetText() const { return streetText_; }

  // ---- Forms ----
  SkinForm* CreateMenu(int type, const AreaRect& rect) override;
  void DestroyMenu(int type, SkinForm* form) override;
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  SkinForm* CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) override;
  void DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) override;

 protected:
  // Writes the plan to the opened file; a test puts a failing writer between.
  virtual int WriteTourPlanTo(StreamWriter& file);
  // Invokes the "OpenKeyboard" action with the keyboard description.
  virtual void InvokeOpenKeyboard(const char* spec, SkinElement* element);
  // Invokes an action of another target of the skin ("MapMenu", "MainMenu", "MapTurnToggle").
  virtual void InvokeSkinAction(const char* target, const char* action);

 private:
  using CommandHandler = bool (*)(DestinationSC& controller, const char* rest, SkinElement* parameter);
  struct Command {
    const char* name;
    CommandHandler handler;
  };
  static const Command kCommands[];
  static bool OpenKeyboardCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool NextCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool TourPlanSaveCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool TourElementUpCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool TourElementDownCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool TourElementDeleteCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool TourOptimizeCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool TourCancelCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool LeaveLocationCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool ShowLocationCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool TourCalculationCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool RecenterLocationCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);
  static bool DialPhoneNumberCommand(DestinationSC& controller, const char* rest, SkinElement* parameter);

  // The numeric actions; false for a number that names none.
  bool OnNumericAction(int number);
  void TakeListEntry();
  // The keyboard's OK on an assisted city, street or house-number field (states 101 to 103): the
  // field is confirmed as its match buttons confirm it. False in other states and without the
  // assisted input.
  bool ConfirmAssistedField();
  void ConfirmByState();
  // Action 10266: the picked voice result as the city (state 108) or street (109); the "other"
  // entry brings back the voice screen.
  void TakeVoiceResult();
  // Actions 78, 81, 82 and 206: the favourite waits in the list maintenance with its title.
  void SaveFavourite(const DestinationRecord& record, int title, bool activate, bool keepSimulation);
  void OpenSaveNameKeyboard(bool withBlock);
  // A favourite of the last valid position named by the local time; false without a valid fix
  // when one is required.
  bool PositionFavourite(DestinationRecord& record, bool requireValid);
  void RetryRequest();
  void OnTourPlanCancel();
  PhoneDialer* FindDialer() const;

  // A stand-in of a later screen's position listener and status observer.
  class ListenerPairStandIn : public PositionListener, public PriorityStateObserver {
   public:
    void OnPosition(const PositionRecord&) override {}
  };

  // A timer of the controller on the user-interface thread that calls one of its operations.
  class ControllerTimer : public Timer {
   public:
    ControllerTimer(DestinationSC& owner, void (DestinationSC::*fire)(), std::int32_t interval, bool periodic)
        : Timer(interval, periodic), owner_(owner), fire_(fire) {}
    ~ControllerTimer() override;
    void OnTimer() override;
    void Start();
    void Stop();
    // Read on the engine's thread too.
    bool IsRunning() const { return running_; }

   private:
    DestinationSC& owner_;
    void (DestinationSC::*fire_)();
    std::atomic<bool> running_{false};
  };

  // The trace keeps the latest kTracedCalls steps: a navigator that runs for days posts codes at
  // every route and traffic update.
  void Record(std::string call) {
    if (calls_.size() >= kTracedCalls) calls_.erase(calls_.begin());
    calls_.push_back(std::move(call));
  }
  void Post(std::int32_t code, std::int32_t first, std::int32_t second);
  void PerformOwnAction(const char* action);
  const char* SkinText(int number) const;
  void ReadRouteOptions();
  // The engine's route requests into the primary and secondary maps; the secondary flag.
  void RebuildRequestMaps();
  // Every route request of the engine, in the engine's order; with the filter, those whose own
  // collection flag is set.
  std::vector<RouteRequestManager*> CollectRequests(bool filter = false);
  RouteRequestManager* RequestById(std::int32_t id);
  std::uint16_t SelectedId() const;
  void Disconnect(int a, int b, int c);
  void SetMenuAndAreaIfShown(int menu, int area) { SetMenuAndArea(menu, area); }
  void SetOverlayPriority3() { SetOverlay(3, false); }
  PositionRecord LastValidOfManager();
  void SetSimulatedStart(const DestinationRecord& element);

  // Route calculation control.
  // The request a status event is about: the selected one, else the running, else the guided one.
  RouteRequestManager* EventRequest();
  std::vector<RouteRequestManager*> SecondaryRequests();
  void OnRequestRunning(int code, bool csm);
  void OnDestinationFound();
  void OnRequestFinished();
  void OnRequestFailed(int code);
  void ShowFailure(int text, int state);
  void ShowViewAfterCalculation();
  void PostMapTurn(const char* action);
  void RefreshCalculationPosition();
  void OnStatusIconTimer();

  // Workflow parts.
  void LeaveHook(int current, int next, bool argument);
  void EnterState(int previous, bool argument);
  void ChooseRequest(int previous, bool argument);
  void AcceptCalculation();
  void StartCalculation();
  void EnterInputField(bool argument, bool withRecords, int variant);
  void FinishInput();
  // The active list model offers (or no longer offers) the similar results.
  void SetSimilarResults(bool on);
  void PushHistory(int state);
  void ConfirmDestination();
  // Actions 305 (the POI searches the categories offer), 310 (by name) and 311 (nearby).
  void EnterPoiInput(int action);

  // Forms.
  const char* MenuFormName(int type) const;
  SkinForm* CreateStartArea(const AreaRect& rect);
  SkinForm* CreateCountryArea(const AreaRect& rect);
  SkinForm* CreateKeyboardArea(int type, const AreaRect& rect);
  // The screen of one destination for area 17, 24 or 35.
  ScreenForm* CreateInfoForm(int type);
  // The free input's area with the records it fills, and the destination start's remembered
  // focus when asked; its list becomes the chosen source.
  void CloseFreeInput(int type, SkinForm* form);
  SkinForm* OpenFreeTarget(const AreaRect& rect, bool restoreFocus);
  void OpenPendingKeyboard();
  bool PhoneKeyboard();
  void ApplyChangedOptions();
  // The route options screen of area 18 (the workflow's) or 19 (the map menu's).
  static const char* RouteOptionsFormName(int type);
  // The progress area (14) and the message areas (21 the confirmation, 22 the error).
  SkinForm* OpenProgress(const AreaRect& rect);
  static const char* MessageFormName(int type);
  SkinForm* OpenMessage(int type, const AreaRect& rect);
  SkinForm* OpenRouteOptions(int type, const AreaRect& rect);
  // The small screens of areas 13, 27, 34, 43 and 45, set up for the workflow's values.
  ScreenForm* CreateSmallScreen(int type);
  // Settings.
  String settingsFolder_;

  int state_ = 2;
  // Written on the engine's thread by the snapshot's observer, read here.
  std::atomic<bool> requestIdle_{true};
  std::atomic<bool> retryAllowed_{false};
  std::atomic<bool> arrived_{false};
  // The last leg whose stop-over was reported, of a route of that many legs.
  std::atomic<std::int32_t> lastStopLeg_{-1};
  std::atomic<std::int32_t> lastStopLegCount_{0};
  std::atomic<std::int32_t> connectionValue_{0};
  int messageTextId_ = 0;
  int retryCount_ = 0;
  bool autoContinue_ = false;
  bool optionsFirst_ = false;
  bool extraView_ = false;
  bool secondary_ = false;
  std::atomic<bool> realPosition_{true};
  bool listEntry_ = false;
  bool keepSimulation_ = false;
  bool initialised_ = false;
  int poiMode_ = 0;
  int progressPhase_ = 0;
  int poiCategory_ = 0;

  // Forgotten on the engine's thread when the snapshot goes.
  std::atomic<NavEngineApi*> engine_{nullptr};
  RouteRequestManager* selected_ = nullptr;
  ISkinHost* host_ = nullptr;
  PriorityStateTable* statusTable_ = nullptr;
  CommSettings* connection_ = nullptr;
  CountryAliasTable* countries_ = nullptr;
  ProvinceAliasTable* provinces_ = nullptr;
  PositionManager* positions_ = nullptr;
  ServiceRegistry* equipment_ = nullptr;
  SettingsAccess* settings_ = nullptr;
  TmcComponent* tmc_ = nullptr;
  IFunctionUnit* mapView_ = nullptr;
  std::atomic<GuidanceInfo*> guidance_{nullptr};
  IVoiceInputService* voiceInput_ = nullptr;
  SoundPlayer* soundPlayer_ = nullptr;
  // Set while the recogniser listens (on its thread), cleared when it stops or the voice state
  // is entered.
  std::atomic<bool> voiceActive_{false};
  bool listeningForVoice_ = false;
  bool registeredWithTable_ = false;
  bool registeredWithGuidance_ = false;
  // A call may wait in the invoker's queue (set by other threads too).
  std::atomic<bool> posted_{false};

  AgentListModel agentList_;
  std::deque<std::uint32_t> history_;
  ExternalDestinationFile external_;
  RouteOptions routeOptions_;
  PositionRecord lastValid_;
  CriticalSection positionLock_;
  ObjectIdMap primaryRequests_;
  ObjectIdMap secondaryRequests_;
  DestinationRecord primaryRecord_;
  DestinationRecord secondaryRecord_;
  TourPlanModel tourPlan_;
  DestinationRecord workingRecord_;
  ListenerPairStandIn pairs_[kListenerPairs];

  FreeTargetProvider freeTarget_;
  PoiController poiController_;
  // Pair 0 of the listener parts; it opens the forms of areas 11 and 32.
  FreeTargetController freeInput_;
  FreeCountryProvider freeCountry_;
  // Builds the country screen of area 28.
  FreeCountryController countryInput_;
  // The device contacts, read by the contacts list and the free input's completions.
  std::unique_ptr<ContactsDatabase> contactsReader_;
  ContactListModel contacts_;
  RecentListModel recent_;
  StoredListModel stored_;
  AreaProvider poi_{"POIDestinationStartScreen"};
  StopOverListModel stopOver_;
  VoiceInputController voiceController_;
  // The favourites and recent destinations' maintenance, object 5 of the screen manager.
  ListMaintenance lists_;
  // Pair 1 of the listener parts (its driving hint); the unit's input area.
  AddressKeyboardController addressKeyboard_;
  ChosenListSource* chosen_ = nullptr;
  DialerLookup dialers_;
  DestinationListModel listModels_[6];
  LocationMapView* mapViewArea_ = nullptr;
  std::unique_ptr<MapViewAreaLocation> mapViewAdapter_;
  // The form the last area creation returned, and the forms the workflow updates while open.
  SkinForm* areaForm_ = nullptr;
  SkinForm* tourPlanList_ = nullptr;
  SkinForm* progressForm_ = nullptr;
  SkinForm* ambiguityForm_ = nullptr;
  SkinForm* voiceInfo_ = nullptr;
  // Area 28 opened the start of a tour or the country selection instead of the free input.
  bool tourStartShown_ = false;
  bool countryShown_ = false;
  // The skin form of each open menu (the select menu or the plain one that stands in for it).
  std::map<SkinForm*, std::string> menuForms_;
  std::vector<std::string> calls_;
  DestinationProgressState progress_;
  // The traffic update interval in use (seconds), the connection value last shown, and where the
  // route was last calculated.
  std::atomic<std::int32_t> intervalInUse_{0};
  std::int32_t shownConnection_ = 0;
  PositionRecord calculationPosition_;
  ControllerTimer trafficTimer_{*this, &DestinationSC::OnTrafficUpdateTimer, 0, true};
  ControllerTimer statusIconTimer_{*this, &DestinationSC::OnStatusIconTimer, 5000, false};

  // Assisted address input.
  // Called on the engine's thread: it only posts, with the serial of the step it is told about.
  class AddressListener : public SearchInputListener {
   public:
    explicit AddressListener(DestinationSC& owner) : owner_(owner) {}
    void OnResultReady() override;
    void OnItemsReady() override;

   private:
    DestinationSC& owner_;
  };
  void RelayAddressText(int level, const std::string& text, std::string& stored);
  // A record of the free input's country with the lower levels emptied.
  void PrepareFreshRecord(DestinationRecord& record);
  // An address looked up or taken on the address screen names no POI: a street, a house number
  // or the address shown may start from a record that still holds the POI chosen before.
  static void ForgetPoi(DestinationRecord& record);
  // Finishes the typed input: the matches are fetched for the list (action 10260), or, after the
  // house number, for the one record it names.
  void FinishAssistedInput();
  void FinishAddressInput();
  void ShowMatchLines(const DestinationList& items);
  std::unique_ptr<EngineAddressInput> addressInput_;
  AddressListener addressListener_{*this};
  AssistedAddressRelay relay_{nullptr};
  bool lettersDue_ = false;
  std::vector<std::uint8_t> nextChars_;
  // The texts last relayed, per field.
  std::string postcodeText_, cityText_, streetText_, poiNameText_;
  String countryText_;
  // A finish runs when the next characters arrive (after the house number).
  bool finishFlag_ = false;
  ControllerTimer inputPump_{*this, &DestinationSC::PumpPendingInput, 300, true};
};
