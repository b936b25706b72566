/*
 * Brings the user interface up on top of the core's navigation, position and connection
 * components, and takes it down again. PreCreate prepares settings, language folders and the
 * splash; Create loads the skin, then gives each unit its context, activates it and registers it
 * under its numbers; Start sets the units running and picks the first screen. Create notes in
 * members and flags what it hooked up to objects outside this component. Destroy works from those
 * notes, so it also copes with a Create that stopped halfway.
 */
#include "app/frame/HmiComponentImpl.h"

#include <algorithm>
#include <cstdio>

#include "app/AnsiText.h"
#include "app/PositionFeedAdapter.h"
#include "app/SettingsStoreAccess.h"
#include "app/TrackReplay.h"
#include "app/frame/AppCore.h"
#include "app/frame/DestinationUnitInit.h"
#include "app/frame/DevicePositionComponent.h"
#include "app/frame/EngineNavigationComponent.h"
#include "app/frame/HmiPartStart.h"
#include "app/frame/LanguageSettings.h"
#include "app/frame/NavApp.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/PositionManager.h"
#include "app/frame/SettingsUnitInit.h"
#include "app/frame/MapUnitInit.h"
#include "app/frame/UnitManager.h"
#include "app/NavEngineHost.h"
#include "app/screen/AppElementFactory.h"
#include "app/screen/DestinationController.h"
#include "app/screen/IFunctionUnit.h"
#include "app/screen/RebootRequest.h"
#include "app/screen/ScreenManager.h"
#include "navengine/NavEngine.h"
#include "foundation/AppServices.h"
#include "foundation/CommSettings.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "foundation/SoundService.h"
#include "foundation/TextFunctions.h"
#include "foundation/TimerManager.h"
#include "skin/PriorityStateTable.h"

namespace {

// The ids under which the screen manager keeps the program's units as objects.
constexpr int kDestinationObject = 1;
// Object ids are a numbering apart from the screen numbers: the navigation menu is object 2 but
// screen 3, the map view object 3 but screen 4.
constexpr int kNavigationObject = 2;
constexpr int kMapObject = 3;
constexpr int kSettingsObject = 4;

// The screen component's own action targets.
constexpr const char* kOwnTargets[] = {CsmScreen::kTargetName, SystemMessageScreen::kTargetName, "OpenFile"};

// A plain function, since RebootRequest::Install is given a function rather than an object; it
// finds the application itself and drops the request when there is none.
void SetApplicationRebootFlag(bool reboot) {
  if (NavAppObject* application = NavAppObject::Get()) application->SetRebootFlag(reboot);
}

// The folder part of a device path, with its backslash.
String FolderOf(const String& path) {
  // A path without wide text counts as empty and so yields an empty folder.
  std::u16string wide = path.GetWide() ? path.GetWide() : u"";
  // The cut comes after the last backslash: "C:\Nav\reg.dat" gives "C:\Nav\", while "reg.dat" has
  // no backslash and gives an empty text.
  const std::size_t slash = wide.find_last_of(u'\\');
  String folder;
  folder.AssignWide(slash == std::u16string::npos ? u"" : wide.substr(0, slash + 1).c_str());
  return folder;
}

// Wide text takes precedence and is converted; the narrow text serves only when there is no wide
// one. With neither, the result is empty, because a std::string must not be built from a null
// pointer.
std::string Narrow(const String& text) {
  if (const char16_t* wide = text.GetWide()) return NarrowAnsi(wide);
  const char* narrow = text.GetNarrow();
  return narrow ? narrow : "";
}

}  // namespace

HmiComponentImpl::HmiComponentImpl() = default;

// The callback Create installed stays in place through Destroy and is withdrawn here, so a reboot
// can still be flagged during the shutdown.
HmiComponentImpl::~HmiComponentImpl() { RebootRequest::Install(nullptr); }

// Null at the first missing link: no navigation component, one of another class (the dynamic cast
// fails), no engine host, or no engine yet. Callers pass that null on to the parts they wire.
NavEngineApi* HmiComponentImpl::EngineOf(AppCore& core) {
  auto* navigation = dynamic_cast<EngineNavigationComponent*>(core.GetNavigation());
  NavEngineHost* host = navigation ? navigation->GetEngineHost() : nullptr;
  return host ? host->GetEngine() : nullptr;
}

// The order matters: the settings access comes first because the language settings hold on to it,
// and the language is applied before its folders are read for the sound service and the skin.
void HmiComponentImpl::PreCreate(AppCore& core) {
  AppServices* services = AppServices::Get();
  SettingsStore* store = services ? services->GetSettingsStore() : nullptr;
  settings_ = std::make_unique<SettingsStoreAccess>(store);
  String programFolder;
  programFolder.AssignModuleFolder();
  // The language settings look beside the registry file; without a settings store the program
  // folder stands in for both folders.
  const String settingsFolder = store ? FolderOf(store->GetRegistryFile()) : programFolder;
  language_ = std::make_unique<LanguageSettings>(*settings_, settingsFolder, programFolder);
  language_->Apply(0);
  // The language's folder holds its voice phrases and the start sound ("Audio\\..." below it).
  if (SoundService* sound = services ? services->GetSoundManager() : nullptr) {
    // The narrowed text is a temporary that lasts until the end of this statement, so its pointer
    // is good for the call alone.
    sound->SetAudioDirectory(Narrow(language_->GetResourcePath()).c_str());
  }
  if (SkinManager* skin = SkinManager::Instance()) {
    skin->SetSkinTexts(Narrow(programFolder).c_str(), Narrow(language_->GetResourceFolder()).c_str());
  }
  host_.SetSettings(settings_.get());
  host_.ShowSplash(core.GetApplication());
}

// Without a destination unit the record is left untouched and the answer is false.
bool HmiComponentImpl::GetActiveDestination(PositionRecord& destination) {
  DestinationUnitInit* unit = parts_.GetDestinationUnit();
  return unit != nullptr && unit->GetActiveDestination(destination);
}

void HmiComponentImpl::ReadExternalDestination() {
  if (DestinationController* destination = parts_.GetDestinationController()) destination->ReadExternalDestination();
}

// One unit may stand under several screen numbers. If screens 2, 217 and 7 all name the same unit,
// the list holds it once, at its first position, so callers activate, start or deactivate it a
// single time. Numbers without a unit are skipped.
std::vector<IFunctionUnit*> HmiComponentImpl::UnitsOf(std::initializer_list<int> screens) const {
  std::vector<IFunctionUnit*> units;
  for (int screen : screens) {
    IFunctionUnit* unit = parts_.GetScreen(screen);
    if (unit != nullptr && std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
  }
  return units;
}

// The program's targets in the order it registered them, then the screen component's own (which
// keep their names).
void HmiComponentImpl::RegisterTargets() {
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return;
  for (const auto& [name, target] : parts_.GetActionTargets()) skin->RegisterActionTarget(name.c_str(), target);
  skin->RegisterActionTarget(CsmScreen::kTargetName, &csm_);
  skin->RegisterActionTarget(SystemMessageScreen::kTargetName, &systemMessages_);
  skin->RegisterActionTarget("OpenFile", &openFileAction_);
}

// Looks each name up before removing it, so it also works when Create failed before
// RegisterTargets. The component's own names go whatever they point to; a program target goes only
// while the skin manager still holds that very pointer, which leaves a replacement registered by
// someone else alone.
void HmiComponentImpl::UnregisterTargets() {
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return;
  for (const char* name : kOwnTargets) {
    if (skin->FindActionTarget(name)) skin->UnregisterActionTarget(name);
  }
  for (const auto& [name, target] : parts_.GetActionTargets()) {
    if (skin->FindActionTarget(name.c_str()) == target) skin->UnregisterActionTarget(name.c_str());
  }
}

// Fails only when the skin cannot be loaded. By then the position feed is already on the position
// manager, so Destroy is needed after a failure as well.
bool HmiComponentImpl::Create(AppCore& core) {
  RebootRequest::Install(SetApplicationRebootFlag);
  NavigationComponent* navigation = core.GetNavigation();
  PositionComponent* position = core.GetPosition();
  // Every fix of the position manager reaches the navigation engine.
  if (positions_ == nullptr) {
    // Guarded by the null test so that a repeated Create does not add the feed twice. The feed is
    // asked for only when there is a position manager to put it on.
    positions_ = position ? position->GetPositionManager() : nullptr;
    feed_ = navigation && positions_ ? navigation->GetPositionFeed() : nullptr;
    if (feed_) positions_->AddListener(feed_);
  }
  engine_ = EngineOf(core);
  AppElementFactory& elements = host_.GetAppElementFactory();
  // The element factory gets its sources ahead of host_.Init, so they are in place when the skin
  // is loaded.
  elements.SetNavigationSource(engine_);
  elements.SetConnection(core.GetConnection().GetSettings());
  NavEngineHost* engineHost = navigation ? navigation->GetEngineHost() : nullptr;
  elements.SetRoadIconSet(engineHost ? engineHost->GetRoadIconSet() : nullptr);
  elements.SetIconRegistry(engineHost ? engineHost->GetIconRegistry() : nullptr);
  host_.GetMainMenuHandler().SetNavEngine(engine_);
  host_.SetOwner(this);
  if (!host_.Init()) {
    std::fprintf(stderr, "VelomarApp: the skin VMSkin.skn cannot be loaded\n");
    return false;
  }
  // Taken after Init has succeeded; the units below are all registered with this screen manager.
  IScreenManager* screens = host_.GetScreenManager();
  SkinManager* skin = SkinManager::Instance();

  // The status icons follow the fixes, the device status and the connection.
  if (navigation && !monitorStarted_) {
    // The table and the connection are remembered, so Destroy detaches the monitor from the same
    // objects it was attached to here.
    statusTable_ = navigation->GetStatusTable();
    statusMonitor_.Start(statusTable_, positions_);
    connection_ = core.GetConnection().GetSettings();
    if (connection_) {
      connection_->AddModemStatusListener(&statusMonitor_);
      connection_->AddConnectionStateListener(&statusMonitor_);
    }
    // Makes the navigation component's table the global one; Destroy withdraws it only if it is
    // still the one installed.
    PriorityStateTable::SetInstance(statusTable_);
    monitorStarted_ = true;
  }

  const char* star = skin ? skin->GetSkinOption("lastpromptwithstar") : nullptr;
  // A missing option leaves the repeat on; "yes" in upper or lower case turns it off.
  eventHandler_.SetSuppressRepeat(star && CompareTextsNoCase(star, "yes") == 0);

  // The inner cast takes for granted that the entry under kSimulationId is a PositionDevice. The
  // outer one gives null when nothing is registered there or the device is not a TrackReplay.
  openFileAction_.SetSimulationDevice(dynamic_cast<TrackReplay*>(
      static_cast<PositionDevice*>(core.GetDeviceRegistry().Find(DevicePositionComponent::kSimulationId))));
  openFileAction_.SetScreenManager(screens);
  openFileAction_.SetArea(&openFileArea_);
  RegisterTargets();

  openFileArea_.SetScreenManager(screens);
  openFileArea_.SetSkinHost(&host_);
  openFileArea_.Activate(nullptr);

  if (settings_) {
    // The application object receives a bare pointer while units_ keeps the ownership, which is
    // why Destroy takes the pointer back.
    units_ = std::make_unique<UnitManager>(*settings_);
    units_->Load();
    if (NavAppObject* application = NavAppObject::Get()) application->SetUnitManager(units_.get());
  }

  // The program's units in a fixed order: the settings screen, the destination input's screens
  // (activated once the map view is), the navigation menu and the map view, each under its
  // screen numbers and its object id.
  IFunctionUnit* settings = parts_.GetScreen(HmiParts::kSettingsScreen);
  IFunctionUnit* destination = parts_.GetScreen(HmiParts::kDestinationScreen);
  IFunctionUnit* navigationMenu = parts_.GetScreen(HmiParts::kNavigationScreen);
  IFunctionUnit* map = parts_.GetScreen(HmiParts::kMapScreen);
  // Init hands the unit its context before Activate runs on the screen below. Several of these
  // pointers may be null, such as the engine without a navigation component.
  if (SettingsUnitInit* unit = parts_.GetSettingsUnit()) {
    SettingsUnitContext context;
    context.core = &core;
    context.screens = screens;
    context.devices = &core.GetDeviceRegistry();
    context.positions = positions_;
    context.streams = &core.GetStreamRegistry();
    context.connection = core.GetConnection().GetSettings();
    context.equipment = &core.GetEquipmentRegistry();
    context.units = units_.get();
    context.engine = engine_;
    context.tmc = core.GetTmc();
    context.language = language_.get();
    unit->Init(context);
  }
  if (settings) {
    settings->Activate(nullptr);
    screens->RegisterScreen(HmiParts::kSettingsScreen, settings);
    screens->RegisterObject(kSettingsObject, settings);
  }
  // The alias tables the destination input and the map view share.
  if (aliasTables_ == nullptr && (aliasTables_ = parts_.GetAliasTables()) != nullptr) aliasTables_->CreateTables();
  // The destination unit's listener parts follow the fixes and the status slots, in pairs.
  if (destinationUnit_ == nullptr && (destinationUnit_ = parts_.GetDestinationUnit()) != nullptr) {
    // Kept apart from positions_ and statusTable_, so that the removal in Destroy addresses
    // exactly the objects the listeners were added to.
    destinationPositions_ = positions_;
    destinationTable_ = navigation ? navigation->GetStatusTable() : nullptr;
    for (int pair = 0; pair < DestinationUnitInit::kListenerPairs; ++pair) {
      // Either half of a pair may be missing; the other is still added.
      PositionListener* listener = destinationUnit_->GetPairedPositionListener(pair);
      PriorityStateObserver* observer = destinationUnit_->GetPairedStatusObserver(pair);
      if (destinationPositions_ && listener) destinationPositions_->AddListener(listener);
      if (destinationTable_ && observer) destinationTable_->AddObserver(observer);
    }
  }
  // Registered now but activated further down, after the map view.
  for (int screen : {HmiParts::kDestinationScreen, HmiParts::kDestinationListScreen, HmiParts::kTourScreen}) {
    if (IFunctionUnit* unit = parts_.GetScreen(screen)) screens->RegisterScreen(screen, unit);
  }
  if (destination) screens->RegisterObject(kDestinationObject, destination);
  if (destinationUnit_ && destinationPositions_) {
    if (PositionListener* own = destinationUnit_->GetPositionListener()) destinationPositions_->AddListener(own);
  }
  if (navigationMenu) {
    navigationMenu->Activate(nullptr);
    screens->RegisterScreen(HmiParts::kNavigationScreen, navigationMenu);
    screens->RegisterObject(kNavigationObject, navigationMenu);
  }
  // The map unit learns the destination controller here, and the destination unit gets the map
  // view later, so each knows the other once Create is through.
  if (MapUnitInit* unit = parts_.GetMapUnit()) {
    MapUnitContext context;
    context.engine = engine_;
    context.host = &host_;
    context.positions = positions_;
    context.statusTable = navigation ? navigation->GetStatusTable() : nullptr;
    context.destination = parts_.GetDestinationController();
    context.units = units_.get();
    context.settings = settings_.get();
    context.tmc = core.GetTmc();
    unit->Init(context);
  }
  if (map) {
    map->Activate(nullptr);
    screens->RegisterScreen(HmiParts::kMapScreen, map);
    screens->RegisterObject(kMapObject, map);
  }
  for (IFunctionUnit* unit :
       UnitsOf({HmiParts::kDestinationScreen, HmiParts::kDestinationListScreen, HmiParts::kTourScreen})) {
    // A unit that also serves as settings, navigation or map screen was activated above and must
    // not be activated again.
    if (unit != settings && unit != navigationMenu && unit != map) unit->Activate(nullptr);
  }
  // Comes last among the units because its context carries the map view, which is active by now,
  // and the country and province tables, which were created earlier.
  if (destinationUnit_) {
    DestinationUnitContext context;
    context.engine = engine_;
    context.host = &host_;
    context.statusTable = destinationTable_;
    context.connection = core.GetConnection().GetSettings();
    context.positions = positions_;
    context.countries = aliasTables_ ? aliasTables_->GetCountryTable() : nullptr;
    context.provinces = aliasTables_ ? aliasTables_->GetProvinceTable() : nullptr;
    context.equipment = &core.GetEquipmentRegistry();
    context.settings = settings_.get();
    context.tmc = core.GetTmc();
    context.mapView = map;
    context.soundPlayer = navigation ? navigation->GetSoundPlayer() : nullptr;
    const char* text800 = skin ? skin->GetText(800) : nullptr;
    // Any non-empty text 800 switches this on, even "0"; a missing or empty text leaves it off.
    context.autoContinue = text800 != nullptr && text800[0] != 0;
    destinationUnit_->Init(context);
  }

  csm_.SetSkinHost(&host_);
  csm_.SetNavEngine(engine_);
  csm_.Activate(nullptr);
  systemMessages_.SetSkinHost(&host_);
  systemMessages_.Activate(nullptr);

  mainArea_.SetSkinHost(&host_);
  mainArea_.SetNavEngine(engine_);
  mainArea_.SetDestinationController(parts_.GetDestinationController());
  mainArea_.Activate(nullptr);
  screens->RegisterScreen(MainMenuArea1::kScreenId, &mainArea_);

  eventHandler_.SetCore(&core);
  eventHandler_.SetEngine(engine_);
  // listening_ records that the handler was set, so Destroy clears the listener only in that case.
  if (skin) {
    skin->SetListener(&eventHandler_);
    listening_ = true;
  }

  // The voice prompter the skin names speaks the guidance's notices; the navigation component
  // owns it from here on.
  prompter_ = VoicePrompterChoice::ForSkinText(skin ? skin->GetText(7000) : nullptr);
  // Without a navigation component the choice is kept, but no prompter is made from it.
  if (navigation) {
    navigation->SetVoicePrompter(prompter_.Create(parts_.GetPrompterMakers(), navigation->GetSoundManager(), units_.get()));
  }

  // The parts that work with the running engine and the registered units.
  if (!partsStarted_) {
    HmiPartContext context;
    context.engine = engine_;
    context.screens = screens;
    context.host = &host_;
    // Runs in registration order; Destroy stops the parts in reverse, so a later part may rely on
    // an earlier one throughout.
    for (HmiPartStart* part : parts_.GetPartStarts()) part->Start(context);
    partsStarted_ = true;
  }
  return true;
}

// The units registered by the program start before the component's own, and the screen manager
// shows a screen only when all of them have been started.
bool HmiComponentImpl::Start(AppCore&) {
  openFileArea_.Start();
  for (IFunctionUnit* unit : UnitsOf({HmiParts::kSettingsScreen, HmiParts::kNavigationScreen, HmiParts::kMapScreen,
                                      HmiParts::kDestinationScreen, HmiParts::kDestinationListScreen,
                                      HmiParts::kTourScreen})) {
    unit->Start();
  }
  // The list type is spelled out because the three pointers have different classes, from which the
  // compiler could not deduce a common element type.
  for (FunctionUnit* unit : std::initializer_list<FunctionUnit*>{&csm_, &systemMessages_, &mainArea_}) unit->Start();
  // The result is remembered, so Destroy removes the host from the timer manager only if it was
  // added.
  timerAdded_ = TimerManager::Instance()->Add(&host_);
  if (IScreenManager* screens = host_.GetScreenManager()) {
    screens->Activate(parts_.GetScreen(HmiParts::kDestinationScreen), true, false);
    screens->SetHomeScreen(parts_.GetScreen(HmiParts::kMapScreen));
  }
  return true;
}

// Every step is guarded by a flag, a pointer or a lookup, and most guards are reset afterwards, so
// the call does no harm after a failed Create. Outside sources of calls are cut off first, then
// the units are deactivated, and the skin host exits after them.
void HmiComponentImpl::Destroy(AppCore&) {
  if (partsStarted_) {
    const auto& starts = parts_.GetPartStarts();
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) (*it)->Stop();
    partsStarted_ = false;
  }
  // Off the timer before the host is shut down, so that no tick reaches it halfway through.
  if (timerAdded_) TimerManager::Instance()->Remove(&host_);
  timerAdded_ = false;
  UnregisterTargets();
  openFileAction_.SetSimulationDevice(nullptr);
  // The factory and the menu handler live on inside host_, so their pointers to the engine and the
  // connection are cleared rather than left to outlast those objects.
  AppElementFactory& elements = host_.GetAppElementFactory();
  elements.SetNavigationSource(nullptr);
  elements.SetConnection(nullptr);
  elements.SetRoadIconSet(nullptr);
  elements.SetIconRegistry(nullptr);
  host_.GetMainMenuHandler().SetNavEngine(nullptr);

  // No fix reaches the engine or the status monitor once they are off the position manager;
  // the connection settings no longer call the monitor.
  if (positions_ && feed_) positions_->RemoveListener(feed_);
  feed_ = nullptr;
  if (destinationUnit_) {
    if (destinationPositions_) {
      if (PositionListener* own = destinationUnit_->GetPositionListener()) destinationPositions_->RemoveListener(own);
    }
    // Mirrors the loop in Create, with the same null tests on each half of a pair.
    for (int pair = 0; pair < DestinationUnitInit::kListenerPairs; ++pair) {
      PositionListener* listener = destinationUnit_->GetPairedPositionListener(pair);
      PriorityStateObserver* observer = destinationUnit_->GetPairedStatusObserver(pair);
      if (destinationPositions_ && listener) destinationPositions_->RemoveListener(listener);
      if (destinationTable_ && observer) destinationTable_->RemoveObserver(observer);
    }
  }
  destinationPositions_ = nullptr;
  destinationTable_ = nullptr;
  if (connection_) {
    connection_->RemoveModemStatusListener(&statusMonitor_);
    connection_->RemoveConnectionStateListener(&statusMonitor_);
  }
  connection_ = nullptr;
  if (monitorStarted_) {
    // Compared before statusTable_ is cleared; a table that someone else has installed meanwhile
    // stays.
    if (PriorityStateTable::GetInstance() == statusTable_) PriorityStateTable::SetInstance(nullptr);
    statusTable_ = nullptr;
    statusMonitor_.Stop();
    monitorStarted_ = false;
  }
  positions_ = nullptr;

  SkinManager* skin = SkinManager::Instance();
  if (skin && listening_) skin->SetListener(nullptr);
  listening_ = false;
  // After a failed Init no unit was activated, so there is nothing to deactivate.
  if (host_.IsInitialised()) {
    openFileArea_.Deactivate();
    for (IFunctionUnit* unit : UnitsOf({HmiParts::kSettingsScreen, HmiParts::kDestinationScreen,
                                        HmiParts::kDestinationListScreen, HmiParts::kTourScreen,
                                        HmiParts::kNavigationScreen, HmiParts::kMapScreen})) {
      unit->Deactivate();
    }
    mainArea_.Deactivate();
    // Follows the deactivation because the units open their forms on this host.
    host_.Exit();
  }
  // The alias tables go only now, when the destination and map units that share them have been
  // deactivated.
  destinationUnit_ = nullptr;
  if (aliasTables_) aliasTables_->DestroyTables();
  aliasTables_ = nullptr;
  // Leaves a unit manager set by someone else in place. The object itself lives on in units_ until
  // the component is deleted.
  if (NavAppObject* application = NavAppObject::Get(); application && application->GetUnitManager() == units_.get()) {
    application->SetUnitManager(nullptr);
  }
}
