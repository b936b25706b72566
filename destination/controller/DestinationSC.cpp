/*
 * Runs the life cycle of the destination workflow and the ways by which events and commands enter
 * it. Init keeps the collaborators and wires the input controllers, lists and listeners; Start
 * then chooses between a destination handed over in a file, a stored tour and the default screen;
 * Deactivate takes the registrations back. Position fixes, status slots and recogniser events
 * arrive on other threads, go through Post to the main-thread invoker and return in OnCallback,
 * which dispatches them by code. The last valid fix is shared under positionLock_. Route requests
 * are asked of the engine anew by CollectRequests whenever they are needed.
 */
#include "destination/controller/DestinationSC.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/SettingsAccess.h"
#include "app/frame/PositionManager.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "destination/assisted/EngineAddressInput.h"
#include "engine/layers/MapQueryProvider8.h"
#include "destination/routeoptions/RouteOptionsSettings.h"
#include "destination/stores/ContactsDatabase.h"
#include "destination/voiceinput/VoiceScreens.h"
#include "foundation/AppServices.h"
#include "foundation/CommSettings.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "foundation/SoundPlayer.h"
#include "mapview/MapViewArea.h"
#include "mapview/PoiCategoryTree.h"
#include "guidance/GuidanceInfo.h"
#include "navengine/NavEngineApi.h"
#include "platform/Clock.h"
#include "routing/request/RouteRequestManager.h"

DestinationSC::DestinationSC() {
  ClickDispatcher::SetOwner(this);
  // Without application services the folder keeps its default until SetSettingsFolder gives one.
  if (AppServices* services = AppServices::Get()) settingsFolder_ = services->GetSettingsFolder();
}

DestinationSC::~DestinationSC() {
  // A controller deleted without its Deactivate leaves nothing behind that would call it.
  if (GuidanceInfo* guidance = guidance_; registeredWithGuidance_ && guidance != nullptr) guidance->RemoveListener(this);
  // Deactivate clears both registration flags, so after it the destructor touches neither the
  // guidance snapshot nor the table.
  if (registeredWithTable_ && statusTable_ != nullptr) statusTable_->RemoveObserver(this);
  ReleaseAddressInput();
  // A call posted by another thread after the last Deactivate must not reach a deleted controller.
  // Without such a call the invoker is left alone: at the program's end it is already gone.
  if (posted_) {
    if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->CancelForTarget(this);
  }
}

// Finds the screen manager only when Init has already supplied the host; when Activate runs first,
// Init fetches it instead. The context goes to the base class and is returned as it came.
void* DestinationSC::Activate(void* context) {
  FunctionUnit::Activate(context);
  if (host_ != nullptr) screenManager_ = host_->GetScreenManager();
  formFactory_ = this;
  return context;
}

// Must run before Start, which needs the engine and the settings from here. The collaborators are
// kept as plain pointers that the destructor does not delete, and the host, engine, guidance,
// screen manager, status table and settings are checked before this method calls through them.
// Within each group the setters come before Bind or Activate, apart from the parts that are
// deliberately handed over afterwards.
void DestinationSC::Init(const DestinationUnitContext& context) {
  engine_ = context.engine;
  host_ = context.host;
  statusTable_ = context.statusTable;
  connection_ = context.connection;
  positions_ = context.positions;
  countries_ = context.countries;
  provinces_ = context.provinces;
  equipment_ = context.equipment;
  settings_ = context.settings;
  tmc_ = context.tmc;
  mapView_ = context.mapView;
  // The context offers the map only as a function unit, so the cast finds out whether it is the
  // map screen. The adapter is owned here and mapViewArea_ merely points to it; with another kind
  // of unit, mapViewArea_ keeps what SetMapView gave it, or null.
  if (auto* map = dynamic_cast<MapViewArea*>(context.mapView)) {
    mapViewAdapter_ = std::make_unique<MapViewAreaLocation>(*map);
    mapViewArea_ = mapViewAdapter_.get();
  }
  autoContinue_ = context.autoContinue;
  voiceInput_ = context.voiceInput;
  soundPlayer_ = context.soundPlayer;
  guidance_ = context.engine != nullptr ? context.engine->GetGuidanceInfo() : nullptr;
  // The options are shared with the calculation: screens change them under the snapshot's lock.
  GuidanceInfo* guidance = guidance_;
  routeOptions_.lock = guidance != nullptr ? guidance->lock : nullptr;
  if (host_ != nullptr && screenManager_ == nullptr) screenManager_ = host_->GetScreenManager();
  formFactory_ = this;

  // The POI input comes after Bind, so that Bind does not load its stored name.
  freeInput_.SetDestinationUnit(this, this);
  freeInput_.SetSkinHost(host_);
  freeInput_.SetEngine(context.engine);
  freeInput_.SetProvinceAliasTable(provinces_);
  freeInput_.SetCountryAliasTable(countries_);
  freeInput_.Bind();
  // The reader after Bind, as the free input expects.
  if (!contactsReader_) contactsReader_ = std::make_unique<ContactsDatabase>(countries_);
  // The reader is made once and kept, so the free input and the contacts list share one object
  // that also survives a repeated Init.
  freeInput_.SetContactsReader(contactsReader_.get());
  poiController_.SetSkinHost(host_);
  poiController_.SetEngine(engine_);
  poiController_.SetCountryAliasTable(countries_);
  poiController_.SetProvinceAliasTable(provinces_);
  poiController_.Bind();
  freeInput_.SetPoiController(&poiController_);
  // From here on FillRecord of this source asks the free input to build the record; the record
  // held in the source itself is read only while no builder is set.
  freeTarget_.SetBuilder(&freeInput_);
  // The POI screens' searches: the record is the POI controller's search by name or nearby.
  poi_.SetBuilder(&poiController_);
  // The bound is the size of listModels_: index 0 is the model named "A", index 5 the one named
  // "F".
  for (int i = 0; i < 6; ++i) {
    listModels_[i].SetController(this);
    listModels_[i].SetGuidanceInfo(guidance);
  }
  // Only the result list of a primary request outside the address input offers another request.
  listModels_[1].alternativeAllowed = true;
  freeInput_.SetPoiCategories(&poiController_);
  countryInput_.SetSkinHost(host_);
  countryInput_.SetEngine(engine_);
  countryInput_.SetCountryAliasTable(countries_);
  countryInput_.Bind();

  // The result is not used here: TakeExternalDestination reads the file again before it decides
  // anything.
  external_.Read();
  // The casts give the braced list one element type, which pointers to different classes would not
  // deduce. Deactivate unbinds the same three sources, so a source added here belongs there too.
  for (AreaProvider* provider : {static_cast<AreaProvider*>(&freeTarget_), static_cast<AreaProvider*>(&freeCountry_),
                                 &poi_}) {
    provider->Bind(host_);
  }
  contacts_.SetSkinHost(host_);
  contacts_.SetContactsReader(contactsReader_.get());
  contacts_.Bind();
  // The listener's argument is ignored because IsNextAllowed asks the contacts itself and also
  // requires that no calculation runs: entries that appear during a calculation leave element 58
  // disabled.
  contacts_.SetEntriesListener([this](bool) {
    if (host_ != nullptr) host_->EnableElement("PrevNextMenu", 58, IsNextAllowed(), true);
  });
  stopOver_.SetSkinHost(host_);
  voiceController_.SetSkinHost(host_);
  for (StoreListModel* model : {static_cast<StoreListModel*>(&recent_), static_cast<StoreListModel*>(&stored_)}) {
    model->SetSkinHost(host_);
    model->SetAliasTables(countries_, provinces_);
  }
  stored_.SetController(this);
  // The favourites' maintenance: object 5, for the keyboards that its text entry owns.
  lists_.SetSkinHost(host_);
  lists_.SetDestinationUnit(this);
  lists_.SetAliasTables(countries_, provinces_);
  lists_.SetPositionManager(positions_);
  // This is the lock that guards lastValid_; OnPosition holds it while it hands each fix to the
  // maintenance.
  lists_.SetPositionLock(&positionLock_);
  lists_.SetSettings(settings_);
  lists_.Activate(nullptr);
  if (screenManager_ != nullptr) screenManager_->RegisterObject(ListMaintenance::kObjectId, static_cast<IFunctionUnit*>(&lists_));
  addressKeyboard_.SetSkinHost(host_);
  addressKeyboard_.SetUnit(this);
  addressKeyboard_.SetSettings(settings_);
  addressKeyboard_.SetFreeTarget(&freeInput_);
  addressKeyboard_.SetPoiController(&poiController_);
  addressKeyboard_.SetListMaintenance(&lists_);
  // Cancel on a field's keyboard is the step back to the screen the keyboard opened from, as the
  // menu's Back is: left in the keyboard's state, the next Back would only return to it. The step
  // is posted, since it closes the keyboard whose key is being handled.
  addressKeyboard_.SetCancelListener([this] {
    // These are the keyboard states that step back on Cancel. The state is posted along, so that
    // OnCallback can tell whether the workflow has moved on meanwhile; in other states nothing is
    // posted and the listener returns false.
    const bool keyboardState = (state_ >= 100 && state_ <= 105) || state_ == 112;
    if (keyboardState) Post(kKeyboardCancelled, state_, 0);
    return keyboardState;
  });
  addressKeyboard_.Init();
  SetUserData(&addressKeyboard_);
  SetTourMode(TourPlanModel::kModeSearchAround, true);

  notifier_.AddListener(this);
  MapElement(53, 11);
  MapElement(54, 12);
  MapElement(55, 25);
  MapElement(56, 26);
  if (guidance != nullptr) {
    guidance->AddListener(this);
    // The flag records the registration itself, because guidance_ may be set to null on the
    // engine's thread when the snapshot goes. Removing the listener needs both the flag and the
    // pointer.
    registeredWithGuidance_ = true;
  }
  if (statusTable_ != nullptr) {
    // Both slots are set before the controller observes the table, since OnSlotChanged would post
    // a call for slots 4 and 5.
    statusTable_->SetSlot(5, 1);
    statusTable_->SetSlot(4, 1);
    statusTable_->AddObserver(this);
    registeredWithTable_ = true;
  }

  // Two skin texts serve as switches: only the exact word turns the option on, and a missing or
  // different text leaves it off.
  const char* options = SkinText(8002);
  optionsFirst_ = options != nullptr && std::strcmp(options, "RouteOptionsDuringDestinationWorkflow") == 0;
  const char* view = SkinText(8003);
  extraView_ = view != nullptr && std::strcmp(view, "AdditionalDestinationInputView") == 0;

  ReadRouteOptions();
  if (settings_ != nullptr) {
    std::uint32_t speedLimit = 3;
    // The value read is not kept. The call only sees to it that the setting exists: when the read
    // fails, 3 is written.
    if (!settings_->ReadDword(u"CommonSettings", u"SpeedLimit", speedLimit, 3)) {
      settings_->WriteDword(u"CommonSettings", u"SpeedLimit", 3);
    }
  }
  initialised_ = true;
}

void DestinationSC::ReadRouteOptions() {
  if (settings_ != nullptr) ReadRouteOptionsSettings(*settings_, routeOptions_);
}

// Tries the openings in order and stops at the first that applies: an external destination, a
// stored tour to continue, else the default menu and area. Without an engine no request is found,
// so the default is what remains.
void DestinationSC::Start() {
  RebuildRequestMaps();
  if (TakeExternalDestination()) return;
  selected_ = nullptr;
  // The first primary request in the engine's order is selected. When there is none, selected_
  // stays null and a stored tour is not continued, however complete it is.
  for (RouteRequestManager* request : CollectRequests()) {
    if (request->IsPrimary()) {
      selected_ = request;
      break;
    }
  }
  // A stored route is continued only when the file parsed and holds a destination after the
  // start: a damaged or empty plan would offer to continue to nowhere.
  const bool loaded = LoadTourPlan();
  // Index 0 is the start. A plan with the start alone has the last index 0 and is not continued;
  // the start and one destination give 1, and that element must also be valid.
  const int last = tourPlan_.GetLastIndex();
  const bool continuable = loaded && last >= 1 && tourPlan_.IsElementValid(last);
  if (selected_ != nullptr && continuable) {
    if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(*tourPlan_.GetElement(last));
    // State 20 is entered without a history entry. With automatic continuation the controller then
    // sends itself action 77 instead of waiting for it.
    GotoState(20, false, false);
    if (autoContinue_) PerformOwnAction("77");
    return;
  }
  menuType_ = GetDefaultMenuType();
  areaType_ = GetDefaultAreaType();
}

// Gives the file's destination to the first request that accepts external ones and returns true
// only when state 28 was entered with it. A file without both coordinates is deleted. When the
// coordinates are there but no request accepts them, the file stays for a later call and selected_
// is left null.
bool DestinationSC::TakeExternalDestination() {
  if (!external_.Read()) return false;
  const bool hasCoordinate = external_.GetLatitudeText() != nullptr && external_.GetLongitudeText() != nullptr;
  selected_ = nullptr;
  bool taken = false;
  for (RouteRequestManager* request : CollectRequests()) {
    if (!request->AcceptsExternalDestination()) continue;
    if (hasCoordinate) {
      // Selected before GetCurrentRecord is called below, which gives null while no request is
      // selected.
      selected_ = request;
      // The file names only what it holds: nothing of an earlier destination may stay beside it.
      workingRecord_.CopyAssign(DestinationRecord());
      // A field the file lacks comes back as null and is skipped, so it stays as the fresh record
      // has it.
      if (const char* text = external_.GetCity()) workingRecord_.SetCity(text);
      if (const char* text = external_.GetHouseNumber()) workingRecord_.SetHouseNumber(text);
      if (const char* text = external_.GetName()) workingRecord_.SetName(text);
      if (const char* text = external_.GetStreet()) workingRecord_.SetStreet(text);
      if (const char* text = external_.GetPostcode()) workingRecord_.SetZip(text);
      workingRecord_.latitude = external_.GetLatitude();
      workingRecord_.longitude = external_.GetLongitude();
      workingRecord_.geocodeType = 1;
      workingRecord_.origin = 7;
      // The mode is set with its reset before the destination becomes the last element; the other
      // way round, the reset would come after the new element.
      SetTourMode(TourPlanModel::kModeSingle, true);
      tourPlan_.SetLastElement(workingRecord_);
      if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(workingRecord_);
      taken = true;
    }
    break;
  }
  // A destination without both coordinates is not offered, and its file goes.
  if (!hasCoordinate) {
    external_.Delete();
    return false;
  }
  if (selected_ == nullptr || !taken) return false;
  // The file goes once its destination is taken, so that the next Start or ReadExternalDestination
  // does not offer it a second time.
  external_.Delete();
  GotoState(28, false, false);
  return true;
}

// Leaves the screen first, while host and collaborators are still set, then takes back what Init
// registered. The flags are cleared along the way, so a second call or the destructor does not
// remove the listeners again.
void DestinationSC::Deactivate() {
  if (screenManager_ != nullptr && screenManager_->GetCurrentScreen() == this) {
    screenManager_->Activate(nullptr, false, true);
  }
  if (registeredWithTable_ && statusTable_ != nullptr) statusTable_->RemoveObserver(this);
  registeredWithTable_ = false;
  trafficTimer_.Stop();
  statusIconTimer_.Stop();
  // The atomic pointer is read once into a local, so the null check and the call see the same
  // value even if the engine's thread clears guidance_ in between.
  if (GuidanceInfo* guidance = guidance_; registeredWithGuidance_ && guidance != nullptr) guidance->RemoveListener(this);
  registeredWithGuidance_ = false;
  for (AreaProvider* provider : {static_cast<AreaProvider*>(&freeTarget_), static_cast<AreaProvider*>(&freeCountry_),
                                 &poi_}) {
    provider->Unbind();
  }
  contacts_.Reset();
  contacts_.SetSkinHost(nullptr);
  stopOver_.SetSkinHost(nullptr);
  voiceController_.SetSkinHost(nullptr);
  // The recogniser must not reach a controller that is going.
  if (listeningForVoice_ && voiceInput_ != nullptr) voiceInput_->RemoveListener(this);
  listeningForVoice_ = false;
  lists_.Deactivate();
  addressKeyboard_.DetachKeyboard();
  notifier_.RemoveListener(this);
  Record("release address input");
  ReleaseAddressInput();
  FunctionUnit::Deactivate();
  // Calls that other threads posted meanwhile find no controller any more.
  posted_ = false;
  // The flag is cleared before the cancel. A call posted between the two sets it again, so the
  // destructor cancels once more; cleared afterwards, the mark of such a call would be lost.
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->CancelForTarget(this);
}

void DestinationSC::OnEnter() {
  // Read once, as the engine's thread may clear engine_ at any moment. Without an engine only the
  // base class's part of entering is done.
  if (NavEngineApi* engine = engine_) {
    if (MapItemEditor* items = engine->GetProvider8Interface()) items->RemoveAll();
    engine->SuspendGuidanceUpdates();
  }
  FunctionUnit::OnEnter();
}

void DestinationSC::OnLeave() {
  // The flag holds for one leaving only: it spares the simulation this time and is reset, so the
  // next leaving stops the simulation unless the flag is set again.
  if (!keepSimulation_) {
    StopSimulationIfActive();
  } else {
    keepSimulation_ = false;
  }
}

// Sets state 2 directly instead of going through GotoState. With the history emptied there is no
// earlier state to step back to. The tour plan and the working record are not reset here.
void DestinationSC::Cancel() {
  state_ = 2;
  ClearOverlay();
  history_.clear();
  retryCount_ = 0;
  selected_ = nullptr;
}

// The cast matters because the result is a void pointer: the class has many bases, and a caller
// that turns the pointer back into a KeyboardTextListener needs the address of that base, not of
// the whole object. The id is ignored.
void* DestinationSC::GetSubController(int) { return static_cast<KeyboardTextListener*>(this); }

PositionListener* DestinationSC::GetPairedPositionListener(int pair) {
  if (pair == 0) return &freeInput_;
  if (pair == 1) return &addressKeyboard_;
  return pair >= 0 && pair < kListenerPairs ? &pairs_[pair] : nullptr;
}

// Must follow the same numbering as GetPairedPositionListener, so that both halves of a pair
// belong to one object.
PriorityStateObserver* DestinationSC::GetPairedStatusObserver(int pair) {
  if (pair == 0) return &freeInput_;
  if (pair == 1) return &addressKeyboard_;
  return pair >= 0 && pair < kListenerPairs ? &pairs_[pair] : nullptr;
}

// Gives the vehicle's last valid position, copied under the lock. Before the first valid fix it
// returns false and leaves the caller's record untouched.
bool DestinationSC::GetActiveDestination(PositionRecord& position) {
  LockGuard guard(&positionLock_);
  if (lastValid_.fixStatus != PositionRecord::kValidFix) return false;
  position = lastValid_;
  return true;
}

void DestinationSC::OnPosition(const PositionRecord& fix) {
  // Invalid fixes are dropped here, so lastValid_ keeps the last good position while reception is
  // lost.
  if (fix.fixStatus != PositionRecord::kValidFix) return;
  LockGuard guard(&positionLock_);
  // The stored status is invalid only until the first valid fix, so this posts once: the first fix
  // sends slot 2, the second nothing. The lock is still held while posting, so a handler that
  // reads the position under it waits until the new fix is stored.
  if (lastValid_.fixStatus != PositionRecord::kValidFix) Post(kStatusSlot, 2, 0);
  lastValid_ = fix;
  lists_.SetLastFix(fix);
}

void DestinationSC::OnSlotChanged(int slot) {
  if (slot == 0 || slot == 2 || slot == 4 || slot == 5) Post(kStatusSlot, slot, 0);
}

// Queues a call that comes back in OnCallback with the same three numbers. Without an invoker the
// call is dropped, though the flag is set all the same.
void DestinationSC::Post(std::int32_t code, std::int32_t first, std::int32_t second) {
  // Flagged before and after: a call queued after Deactivate's cancel leaves the flag set for the
  // destructor.
  posted_ = true;
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->Post(this, code, first, second, nullptr);
  posted_ = true;
}

// Works in two passes: the first switch handles the codes that are kept out of the trace and
// records all others, the second does the work of the recorded ones. Code 32779 with slot 4, for
// instance, is traced as "posted 32779 4 0" and then reaches OnStatusSlotEvent(4).
void DestinationSC::OnCallback(std::int32_t code, std::int32_t first, std::int32_t second, void*) {
  switch (code) {
    case kRequestIdle:
      if (host_ != nullptr) {
        host_->EnableElement("PrevNextMenu", 58, IsNextAllowed(), true);
        // Retry needs a failed calculation that may be repeated and none running now. In state 21
        // the element is left as it is.
        if (state_ != 21) host_->EnableElement("CancelRetryMenu", 74, retryAllowed_ && requestIdle_, true);
      }
      break;
    // Listed only to keep this code out of the trace; the second switch has no case for it.
    case kVoiceEvent:
      break;
    case kVoiceSpeak:
      // The cast gives null when no voice form is open or the open one is of another kind; the
      // icon request then has no effect.
      if (auto* screen = dynamic_cast<VoiceInfoScreen*>(voiceInfo_)) screen->ShowSpeakIcon();
      break;
    default:
      Record("posted " + std::to_string(code) + " " + std::to_string(first) + " " + std::to_string(second));
      break;
  }
  switch (code) {
    case kRequestEvent:
      OnRouteRequestEvent(first, second);
      break;
    case kStatusSlot:
      OnStatusSlotEvent(first);
      break;
    case kTrafficTimer:
      ControlTrafficTimer(first, 0);
      break;
    case kDestinationReached:
      OnDestinationReached();
      break;
    case kStopOverReached:
      OnStopOverReached();
      break;
    case kNextCharsReady:
      // The step's serial travels through the queue as a signed number and gets its unsigned form
      // back here, to be compared with the current step.
      OnNextCharsReady(static_cast<std::uint32_t>(first));
      break;
    case kItemsReady:
      OnItemsReady(static_cast<std::uint32_t>(first));
      break;
    case kKeyboardCancelled:
      // A cancel posted in state 101 acts only while the state is still 101. If another action has
      // moved the workflow on before the call is delivered, stepping back would leave the wrong
      // screen.
      if (state_ == first) PerformOwnAction("65");
      break;
    default:
      break;
  }
}

// Runs on the recogniser's thread, so it touches no form itself: it sets the atomic flag and posts
// the rest to the main thread. Codes without a case are ignored.
void DestinationSC::OnVoiceInputEvent(std::int32_t code) {
  switch (code) {
    case 3:
    case 14:
      Post(kVoiceEvent, code, 0);
      break;
    case 7:
      voiceActive_ = false;
      break;
    case 13:
      voiceActive_ = true;
      if (soundPlayer_ != nullptr) soundPlayer_->PlayWave(kListenSound, 1, true, 1);
      // The recogniser's thread waits, so the speak icon shows once the sound has played.
      ce::Sleep(kListenDelayMs);
      Post(kVoiceSpeak, 0, 0);
      break;
    default:
      break;
  }
}

bool DestinationSC::RunCommand(const char* text, SkinElement* parameter) {
  if (text == nullptr) return false;
  const std::size_t length = std::strcspn(text, " ,");
  const std::string word(text, length);
  // Exactly one separator is skipped: "next,1" gives the word "next" and the rest "1", while
  // "next, 1" keeps the blank in the rest. For "next" alone the rest points at the terminating
  // zero and is empty, not null.
  const char* rest = text[length] != 0 ? text + length + 1 : text + length;
  // The table ends with an entry whose handler is null, so a new command must stand before it.
  // Names are compared in full and with case, and the first match decides the result.
  for (const Command* command = kCommands; command->handler != nullptr; ++command) {
    if (word == command->name) return command->handler(*this, rest, parameter);
  }
  return false;
}

bool DestinationSC::TourPlanSaveCommand(DestinationSC& controller, const char* rest, SkinElement* parameter) {
  controller.GotoState(2, true, false);
  return OpenKeyboardCommand(controller, rest, parameter);
}

// The rest of the command is ignored; only the keyboard layout varies, with PhoneKeyboard. True
// means that the command was handled, not that a keyboard opened, since InvokeOpenKeyboard does
// nothing without a skin manager.
bool DestinationSC::OpenKeyboardCommand(DestinationSC& controller, const char*, SkinElement* parameter) {
  const char* request = controller.PhoneKeyboard() ? "5,PhoneAlphaBig,Name,908.phonekeyboard,PhoneInputKeyboard"
                                                   : "5,AlphaBig,Name,908.standardkeyboard,VLMKeyboard";
  controller.InvokeOpenKeyboard(request, parameter);
  return true;
}

void DestinationSC::InvokeOpenKeyboard(const char* spec, SkinElement* element) {
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("OpenKeyboard", spec, element);
}

bool DestinationSC::NextCommand(DestinationSC& controller, const char*, SkinElement*) { return controller.Next(); }

// Goes through the same OnAction as the skin's actions, with null for the element, so OnAction
// must cope with a missing element.
void DestinationSC::PerformOwnAction(const char* action) {
  // The controller's own steps are kept in the recorded calls for the tests.
  Record(std::string("action ") + action);
  OnAction(action, nullptr);
}

// The skin manager is asked only when there is no host; a null from the host is passed on without
// a second try. Callers have to check for null.
const char* DestinationSC::SkinText(int number) const {
  if (host_ != nullptr) return host_->GetSkinText(number);
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->GetText(number) : nullptr;
}

void DestinationSC::Disconnect(int a, int b, int c) {
  if (connection_ != nullptr) connection_->Disconnect(a, b, c);
}

// Returns plain pointers to the engine's jobs, in the order of its map, and an empty list without
// an engine. The vector does not own the requests.
std::vector<RouteRequestManager*> DestinationSC::CollectRequests(bool filter) {
  std::vector<RouteRequestManager*> requests;
  NavEngineApi* engine = engine_;
  if (engine == nullptr) return requests;
  ObjectIdMap jobs;
  engine->CollectRouteJobs(filter, &jobs);
  MapPosition position = jobs.GetMap().GetStartPosition();
  while (position != nullptr) {
    std::int32_t id = 0;
    RouteJobBase* job = nullptr;
    // GetNextAssoc moves the position on to the following entry, and a null position after the
    // last one ends the loop.
    jobs.GetMap().GetNextAssoc(position, id, job);
    // Jobs of another kind fail the cast and are left out.
    if (auto* request = dynamic_cast<RouteRequestManager*>(job)) requests.push_back(request);
  }
  return requests;
}

RouteRequestManager* DestinationSC::RequestById(std::int32_t id) {
  NavEngineApi* engine = engine_;
  // The result is null without an engine and for a job that is not a route request.
  return engine != nullptr ? dynamic_cast<RouteRequestManager*>(engine->GetRouteJob(id)) : nullptr;
}

// Empties both maps first, so that requests the engine no longer has do not linger, then puts each
// request into exactly one of them. secondary_ is derived from the result and must be renewed
// together with the maps.
void DestinationSC::RebuildRequestMaps() {
  primaryRequests_.RemoveAll();
  secondaryRequests_.RemoveAll();
  for (RouteRequestManager* request : CollectRequests()) {
    (request->IsPrimary() ? primaryRequests_ : secondaryRequests_).Add(request);
  }
  secondary_ = secondaryRequests_.GetCount() > 0;
}

// The id is narrowed to the 16 bits it has in a history entry. With nothing selected it is 255, so
// an entry for state 20 reads (255 << 16) | 20 = 16711700.
std::uint16_t DestinationSC::SelectedId() const {
  return selected_ ? static_cast<std::uint16_t>(selected_->GetId()) : static_cast<std::uint16_t>(kNoRequest);
}

// Actions 310 and 311 go straight to the search by name (state 24) or nearby (state 25). For other
// actions the categories on offer decide. Each state entered here is pushed, so Back can return
// from it.
void DestinationSC::EnterPoiInput(int action) {
  if (action == 310 || action == 311) {
    GotoState(action == 310 ? 24 : 25, true, false);
    return;
  }
  // A single search skips the start screen; a single top-level category of another kind offers
  // nothing to search.
  std::vector<std::int32_t> searches;
  // Without a category tree the list stays empty, which counts as "not exactly one" and leads to
  // the start screen.
  if (PoiCategoryTree* tree = poiController_.GetPoiConfiguration()) tree->FillList(searches);
  // None or several searches open state 23. A single one opens its own screen, by name 24 and
  // around 25; a single entry of another kind changes nothing.
  if (searches.size() != 1) {
    GotoState(23, true, false);
  } else if (searches[0] == PoiInputState::kByName || searches[0] == PoiInputState::kAround) {
    GotoState(searches[0] == PoiInputState::kByName ? 24 : 25, true, false);
  }
}
