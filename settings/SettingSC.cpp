/*
 * Runs the settings screens and the program's start-up sequence. Init hands the shared services to
 * the controllers and adds the listeners; Start then checks the device and enters StartupStep,
 * which walks through numbered steps and stops at a screen that needs an answer. Clicks reach
 * OnElementEvent through the dispatcher and become actions or mapped areas; OnAction carries out
 * the numbered actions. Both change the current pair of area and menu, whose forms CreateArea and
 * CreateMenu build and the Destroy methods release. PushHistory and GoBack keep earlier pairs, and
 * Deactivate removes the listeners that Init added.
 */
#include "settings/SettingSC.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "app/AnsiText.h"
#include "app/ServiceRegistry.h"
#include "app/frame/AppComponents.h"
#include "app/frame/AppCore.h"
#include "app/frame/LanguageSettings.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/PositionManager.h"
#include "app/frame/TmcServiceInterface.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/MainMenuForm.h"
#include "app/screen/ScreenForm.h"
#include "devices/position/PosEquipment.h"
#include "devices/position/PosProvider.h"
#include "engine/ScopedLock.h"
#include "foundation/AppServices.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/RouteRequestStatus.h"
#include "navengine/NavEngineApi.h"
#include "navengine/ObjectIdMap.h"
#include "routing/request/RouteRequestManager.h"
#include "search/SearchServiceHolder.h"
#include "settings/ContinentCode.h"
#include "settings/MapConfigArea.h"
#include "settings/PreferredPetrolArea.h"
#include "settings/SelectFastPoiAmbitSearchCategory.h"
#include "settings/LoadFavoritesFromExternalSettingsView.h"
#include "settings/SelectKeyboard.h"
#include "settings/SelectLanguage.h"
#include "settings/SettingsScreens.h"
#include "settings/SpeedLimitWarningSettingsView.h"
#include "settings/TmcStation.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"
#include "skin/SkinFrame.h"
#include "skin/SkinFrameImpl.h"
#include "skin/SkinMessage.h"
#include "skin/SkinResourcePath.h"

namespace {

constexpr char16_t kCommon[] = u"CommonSettings";
constexpr int kClick = SkinMessage::kTapAction;  // 30
constexpr int kListChoice = 29;
constexpr int kDropDownChoice = 23;
constexpr int kMaxHelpPath = 256;

constexpr int kOnBoardMapArea = 21;
constexpr int kOnBoardMapConfirmArea = 23;
constexpr int kOnBoardMapJob = 0;

// Element ids that are at the same time actions of the unit.
constexpr int kClickActions[] = {36, 37, 38, 58, 65, 70, 73, 76, 77, 78, 79, 81, 82, 83, 119, 120, 121};

// Element id → area type: the settings main menu's buttons.
constexpr std::pair<int, int> kClickMap[] = {{37, 14}, {38, 15}, {34, 16}, {36, 17},
                                            {35, 18}, {39, 20}, {40, 21}, {43, 32}};

struct MenuForm {
  int type;
  const char* name;
};
// The two config menu pages are not listed, because CreateMenu takes them from page1_ and page2_.
// A type without an entry gives a null name, and then no menu form is opened.
constexpr MenuForm kMenuForms[] = {{4, "YesNoMenu_2"},     {5, "PrevStopMenu"},    {6, "PrevNewSearchMenu"},
                                   {7, "QuitNextMenu"},    {8, "CancelSaveMenu"},  {9, "SPrevNextMenu"},
                                   {10, "PrevNextQuitMenu"}, {11, "ConfigBackMenu"}, {12, "ExitMenu"},
                                   {13, "BackToSettingsMenu"}};

const char* MenuFormName(int type) {
  for (const MenuForm& menu : kMenuForms) {
    if (menu.type == type) return menu.name;
  }
  return nullptr;
}

// The skin forms of the area types this unit builds itself.
struct AreaForm {
  int type;
  const char* name;
};
// Areas with a controller of their own are handled before this table is asked. Types 36, 41 and 42
// share one skin form and differ in the texts that kErrorTexts gives them.
constexpr AreaForm kAreaForms[] = {
    {14, "HardwareConfigArea"}, {15, "AboutArea"},      {19, "SettingErrorArea"},  {20, "MapConfigArea"}, {21, "OnBoardMapConfigArea"},
    {23, "OnBoardMapConfirmArea"}, {26, "HWConfigDiscoverArea"},
    {31, "SettingStartScreen"}, {34, "EulaArea"},        {35, "StVOArea"},          {36, "FatalErrorArea"},
    {40, "UpdateReminderArea"}, {41, "FatalErrorArea"},  {42, "FatalErrorArea"},    {37, "SelectLanguage"}, {47, "LangSelectionExit"},
    {48, "MapSelectionExit"},   {49, "SettingStartScreen2"}, {50, "SelectKeyboard"},
    {57, "SpeedLimitWarningSettingsView"}, {58, "PreferredPetrolArea"}, {59, "SelectFastPoiAmbitSearchCategory"},
    {60, "GettingStartedQuestionForm"}};

const char* AreaFormName(int type) {
  for (const AreaForm& area : kAreaForms) {
    if (area.type == type) return area.name;
  }
  return nullptr;
}

// Message and title texts of the error screens.
struct ErrorTexts {
  int type, message, title;
};
// Area 41, for example, becomes a SettingErrorArea with message text 3008 and title text 30067. A
// type listed here also needs an entry in kAreaForms, or CreateArea returns before it looks at the
// texts.
constexpr ErrorTexts kErrorTexts[] = {{19, 3001, 20070}, {36, 3007, 30045}, {41, 3008, 30067}, {42, 3009, 30068}};

// Reads like the C library's atoi, without its overflow: leading blanks and a sign, then digits up
// to the first other character; no digits read as 0.
int ActionNumber(const char* text) {
  if (!text) return 0;
  const long value = std::strtol(text, nullptr, 10);
  // These limits matter where long is wider than int; where both have 32 bits, strtol already
  // stops at the same values.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

// mapStore_ and timeZones_ are built on access_, and access_ on the store. Members are initialised
// in the order of their declaration, so the class has to declare access_ before the other two.
SettingSC::SettingSC(SettingsStore* store)
    : store_(store), access_(store), mapStore_(access_), timeZones_(access_) {
  exit_ = [](int code) {
    if (SkinManager* skin = SkinManager::Instance()) skin->RequestExit(code);
  };
  launch_ = [](const std::string& path) { return LaunchProcess(path.c_str(), nullptr); };
}

SettingSC::~SettingSC() {
  // The application holds a plain pointer to mapStore_, which dies with this object. It is cleared
  // only while it still points here, so that a store registered by someone else in the meantime
  // stays in place.
  if (NavAppObject* application = NavAppObject::Get(); application && application->GetMapSettings() == &mapStore_) {
    application->SetMapSettings(nullptr);
  }
}

bool SettingSC::SkinDefinesForm(const char* name) {
  SkinManager* skin = SkinManager::Instance();
  SkinFrame* frame = skin ? skin->GetMainFrame() : nullptr;
  return frame && frame->FindFormNode(name) != nullptr;
}

void SettingSC::Init(const SettingsUnitContext& context) {
  core_ = context.core;
  screenManager_ = context.screens;
  engine_ = context.engine;
  units_ = context.units;
  tmc_ = context.tmc;
  // A station service that is already set is kept, and so are the hooks for language, region
  // choice and region check further down: Init fills in just those that are still empty.
  if (!stations_ && tmc_) stations_ = tmc_->GetTmcService();
  languages_ = context.language;
  if (!languageWriter_) {
    languageWriter_ = [this](std::uint32_t index) { return languages_ && languages_->WriteLanguageReg(index); };
  }
  positions_ = context.positions;
  equipment_ = context.equipment;
  formFactory_ = this;
  // The area is set first, because GetMenuForArea depends on it. Both are plain state at this
  // point; no form is opened here.
  areaType_ = GetDefaultArea();
  menuType_ = GetMenuForArea(areaType_);

  page1_.Configure(host_, "ConfigExitMenu", &dispatcher_, nullptr, nullptr);
  page1_.Bind();
  page1_.DisableButton(33);
  page2_.Configure(host_, "ConfigMenu2", &dispatcher_, nullptr, nullptr);
  page2_.Bind();

  dispatcher_.SetOwner(this);
  for (const auto& [element, area] : kClickMap) {
    // The same table is kept in two places for two directions: the dispatcher finds the element of
    // an area, which CreateMenu uses to highlight a button, and clickMap_ finds the area of an
    // element for MappedArea.
    dispatcher_.MapElement(element, area);
    clickMap_[element] = area;
  }
  if (provider_) provider_->Configure(positions_, context.equipment, this);

  if (NavAppObject* application = NavAppObject::Get()) application->SetMapSettings(&mapStore_);
  mapStore_.SetUnitManager(context.units);
  mapStore_.Reload();

  SearchServiceHolder* maps = engine_ ? engine_->GetSearchService() : nullptr;
  regions_ = std::make_unique<SelectMapRegionsController>(host_, maps, &access_);
  regions_->Bind();
  // The hook reaches the controller through this and not by a copied pointer, so it still works
  // when a second Init has replaced regions_.
  if (!regionChoice_) regionChoice_ = [this] { return regions_->Commit(); };
  if (!regionListCheck_) {
    // The region screen is due only when the list changed and offers a real choice: with one
    // region there is nothing to pick.
    regionListCheck_ = [this] { return regions_->IsListChanged() && regions_->GetRegionCount() > 1; };
  }

  // The audio controller applies the stored volumes now: they are the ones the program starts with.
  NavigationComponent* navigation = core_ ? core_->GetNavigation() : nullptr;
  audio_.SetSkinHost(host_);
  audio_.SetScreenManager(screenManager_);
  audio_.SetVolumeControl(navigation ? navigation->GetSpeedVolumeControl() : nullptr);
  audio_.SetStatusTable(navigation ? navigation->GetStatusTable() : nullptr);
  audio_.SetBtu(navigation ? navigation->GetBtuComponent() : nullptr);
  audio_.Bind();

  // The lambda keeps the pointer to the search service found now but asks it for the region at
  // each call, so the continent follows the installed maps. Without a service the code is 0, which
  // counts as Europe.
  timeZoneArea_ = std::make_unique<SelectTimeZoneController>(host_, &timeZones_, [maps] {
    return maps ? ContinentCodeOfMapRegion(maps->GetFirstFileRegion()) : 0;
  });
  if (positions_) positions_->AddListener(&timeZones_);
  timeZones_.Load(maps ? ContinentCodeOfMapRegion(maps->GetFirstFileRegion()) : 0);

  // The online settings: the connection screen, the offboard options (loaded now: the guidance
  // view switch reads the raster-map switch from them) and the proxy keyboard input.
  connection_.SetSkinHost(host_);
  connection_.SetConnectionSettings(context.connection);
  connection_.Bind();
  offboard_.SetSkinHost(host_);
  offboard_.Bind();
  proxyInput_.SetSkinHost(host_);
  proxyInput_.SetUnit(this);
  proxyInput_.SetSettings(&access_);
  proxyInput_.Init();
  SetUserData(&proxyInput_);

  // The RDS-TMC screens: the main one hears the receiver's reports from now on, so that it shows
  // the last station at once when it opens.
  rdsTmc_.SetSkinHost(host_);
  rdsTmc_.SetGuidance(engine_ ? engine_->GetGuidanceInfo() : nullptr);
  tmcPort_.SetSkinHost(host_);
  tmcMode_.SetSkinHost(host_);
  if (stations_) stations_->AddListener(&rdsTmc_);
}

void SettingSC::Deactivate() {
  // Giving up the place as current screen comes first, before the parts below are reset, and the
  // base class is shut down last.
  if (screenManager_ && screenManager_->GetCurrentScreen() == this) screenManager_->Activate(nullptr, false, true);
  if (positions_) positions_->RemoveListener(&timeZones_);
  positions_ = nullptr;
  timeZones_.ResetClockState();
  // stations_ itself stays set, so a later Init adds the listener to the same service again.
  if (stations_) stations_->RemoveListener(&rdsTmc_);
  // The short start without screens requires this flag, so FatalStep has to pass the memory check
  // again after a restart of the unit.
  memoryOk_ = false;
  if (provider_) provider_->Reset();
  page1_.Reset();
  page2_.Reset();
  mapStore_.SaveAndDetach();
  audio_.ClosePopup();
  audio_.Reset();
  FunctionUnit::Deactivate();
}

void SettingSC::OnEnter() {
  if (engine_) engine_->ResumeGuidanceUpdates();
}

int SettingSC::GetDefaultArea() { return HasStartScreen() ? kStartScreenArea : kAudioArea; }

int SettingSC::GetMenuForArea(int area) {
  // With a start screen, every other area gets the fixed menu kStartScreenMenu. The start screen
  // itself, and all areas of a skin without one, get menuPage_, the config menu page that
  // CreateMenu opened last.
  if (HasStartScreen() && area != kStartScreenArea) return kStartScreenMenu;
  return menuPage_;
}

int SettingSC::MappedArea(int element) const {
  auto entry = clickMap_.find(element);
  // -1 means that the element has no area; the callers test for a negative value.
  return entry == clickMap_.end() ? -1 : entry->second;
}

// ---- Forms.

SkinForm* SettingSC::Open(const char* name, ScreenForm* form, const AreaRect* rect, SkinMessageHandler* handler) {
  // Takes ownership of the form. When it cannot be opened, or there is no host, it is deleted
  // here, so after a null result the caller must not touch any pointer to it.
  if (!host_ || !host_->OpenForm(name, form, rect, handler, nullptr, nullptr, 1)) {
    delete form;
    return nullptr;
  }
  return form;
}

void SettingSC::Close(const char* name, SkinForm* form) {
  if (host_ && name) host_->CloseForm(name, 0);
  // The form is freed even when there is no host or no name to close it by.
  delete form;
}

// Shows one sub-form of an open screen and hides the other, in place of a menu form. Null (no
// menu form) when the screen carries them; the screen's own menu decides otherwise.
SkinForm* SettingSC::OpenSubFormMenu(SkinForm* owner, const char* show, const char* hide) {
  auto* shown = dynamic_cast<SkinContainer*>(FindFormElement(owner, show));
  if (!shown) return owner;  // not carried: the caller opens the menu form
  shown->ShowAll(true);
  if (auto* hidden = dynamic_cast<SkinContainer*>(FindFormElement(owner, hide))) hidden->HideAll(true);
  return nullptr;
}

// Builds one of three kinds of menu: a config page, which highlights the button of the current
// area; a sub-form that an open hardware or discovery screen already carries; or a separate menu
// form from kMenuForms. Null is a regular result for the second kind.
SkinForm* SettingSC::CreateMenu(int type, const AreaRect& rect) {
  if (type == kConfigExitMenu || type == kConfigMenu2) {
    RadioButtonArea& page = type == kConfigExitMenu ? page1_ : page2_;
    SkinForm* form = page.CreateForm(type, rect);
    // The button is looked up from areaType_, so the area has to be set before its menu is
    // created. With area 15 current it is element 38, as kClickMap pairs them.
    if (form) page.SelectButton(dispatcher_.FindElementForArea(areaType_));
    // Remembered for GetMenuForArea, which gives later areas the same page, so the user stays on
    // the page opened last.
    menuPage_ = type;
    return form;
  }
  // Menus that an open hardware or discovery screen carries as its own sub-forms.
  SkinForm* owner = nullptr;
  const char* show = nullptr;
  const char* hide = nullptr;
  switch (type) {
    case 5: owner = discoveryForm_, show = "HWPrevStopSub", hide = "HWPrevSearchSub"; break;
    case 6: owner = discoveryForm_, show = "HWPrevSearchSub", hide = "HWPrevStopSub"; break;
    case 7: owner = hardwareForm_, show = "HWQuitNextSub", hide = "HWBackMenuSub"; break;
    case 11: owner = hardwareForm_, show = "HWBackMenuSub", hide = "HWQuitNextSub"; break;
    default: break;
  }
  // A null result from OpenSubFormMenu means that the screen has switched its own sub-form, and no
  // menu form is wanted. Example: type 6 with the discovery screen open shows HWPrevSearchSub and
  // hides HWPrevStopSub; if the screen carries no such sub-form, PrevNewSearchMenu is opened
  // instead.
  if (owner && !OpenSubFormMenu(owner, show, hide)) return nullptr;
  const char* name = MenuFormName(type);
  if (!name) return nullptr;
  // Menu 12 goes with the fatal screens of ShowFatal, and its clicks go to exitListener_ rather
  // than into the settings' own actions.
  SkinMessageHandler* handler = type == 12 ? static_cast<SkinMessageHandler*>(&exitListener_) : &dispatcher_;
  return Open(name, new ScreenForm, &rect, handler);
}

void SettingSC::DestroyMenu(int type, SkinForm* form) {
  if (type == kConfigExitMenu || type == kConfigMenu2) {
    (type == kConfigExitMenu ? page1_ : page2_).DestroyForm(type, form);
    return;
  }
  // The form is null when the menu was a sub-form of an open screen; that screen owns it, so there
  // is nothing to close.
  if (form) Close(MenuFormName(type), form);
}

// Areas with a controller are passed on to it. The others take their skin form name from
// kAreaForms and get a form object by type, which Open then shows. Pointers to forms that other
// methods need are kept in members only after Open succeeded, and DestroyArea has to clear each of
// them again.
SkinForm* SettingSC::CreateArea(int type, const AreaRect& rect) {
  if (type == SelectMapRegionsController::kSettingsArea || type == SelectMapRegionsController::kStartupArea) {
    return regions_ ? regions_->CreateForm(type, rect) : nullptr;
  }
  if (type == kAudioArea) return audio_.CreateForm(type, rect);
  if (type == SelectTimeZoneController::kArea) return timeZoneArea_ ? timeZoneArea_->CreateForm(type, rect) : nullptr;
  if (type == kConnectionArea) {
    if (SkinForm* form = connection_.CreateForm(type, rect)) return form;
    // The entries could not be listed: the error screen stands in its place.
    connectionReplaced_ = true;
    // Area and menu now name the error screen, so that the history and the menu match what is
    // shown. DestroyArea can still be called with the connection area; connectionReplaced_ tells
    // it which form is really open.
    areaType_ = kErrorArea;
    menuType_ = GetMenuForArea(kErrorArea);
    return CreateArea(kErrorArea, rect);
  }
  if (type == AbroadConfigAreaController::kArea) return offboard_.CreateForm(type, rect);
  if (type == SelectRdsTmcController::kArea) return rdsTmc_.CreateForm(type, rect);
  if (type == SelectTmcPortViewController::kArea) return tmcPort_.CreateForm(type, rect);
  if (type == SelectTmcRdsModeViewController::kArea) return tmcMode_.CreateForm(type, rect);
  if (type == LoadFavoritesFromExternalSettingsView::kArea) {
    auto* view = new LoadFavoritesFromExternalSettingsView(&access_);
    String deviceCode;
    GetDeviceIdText(deviceCode);
    // The text may come in either encoding; the view takes 8-bit text.
    const String wide(kEncodingWide, deviceCode);
    view->SetDeviceCode(NarrowAnsi(wide.GetWide() != nullptr ? wide.GetWide() : u"").c_str());
    return Open("LoadFavoritesFromExternalSettingsView", view, &rect, nullptr);
  }
  const char* name = AreaFormName(type);
  if (!name) return nullptr;
  ScreenForm* form = nullptr;
  for (const ErrorTexts& error : kErrorTexts) {
    // Area 36, for example, gets message 3007 and title 30045. For types without an entry the form
    // stays null and is chosen below.
    if (error.type == type) form = new SettingErrorArea(error.message, error.title);
  }
  SettingStartScreen* start = nullptr;
  if (type == kAboutArea) {
    auto* about = new AboutArea;
    about->SetMapData(engine_ ? engine_->GetSearchService() : nullptr);
    form = about;
  } else if (type == kStartScreenArea || type == kSecondPageArea) {
    start = new SettingStartScreen;
    start->SetTmc(tmc_);
    form = start;
  } else if (type == kOnBoardMapArea) {
    form = new OnBoardMapConfigArea(engine_, onBoardMap_);
  } else if (type == kOnBoardMapConfirmArea) {
    form = new OnBoardMapConfirmArea(onBoardMap_);
  } else if ((type == kHardwareArea || type == kDiscoveryArea) && provider_) {
    form = provider_->CreateForm(type);
  } else if (type == kMapConfigArea) {
    // A raster switch set from outside takes precedence; otherwise the offboard options serve as
    // the switch.
    form = new MapConfigArea(mapStore_, rasterSwitch_ ? rasterSwitch_ : &offboard_);
  } else if (type == kPetrolArea) {
    form = new PreferredPetrolArea(&access_);
  } else if (type == kFastPoiArea) {
    form = new SelectFastPoiAmbitSearchCategory(core_ ? core_->GetNavigation() : nullptr, store_);
  } else if (type == kLanguageArea) {
    form = new SelectLanguage(languages_);
  } else if (type == kKeyboardArea) {
    form = new SelectKeyboard(&access_);
  } else if (type == kSpeedLimitArea) {
    form = new SpeedLimitWarningSettingsView(engine_, &access_, units_);
  } else if (type == 40) {
    form = new ScreenForm;
    if (host_) form->AddElementText(10191, host_->GetSkinText(61002));
  }
  // Areas that need no code of their own, such as 34 or 47, get a plain ScreenForm. So do the
  // hardware and discovery areas when there is no provider to build their form.
  if (!form) form = new ScreenForm;
  // Clicks on these screens go to the dispatcher and so reach OnElementEvent. The keyboard, map
  // and petrol screens below handle their own messages instead; the casts hold because the
  // branches above created exactly these classes for these types.
  const bool dispatched = type == kHardwareArea || type == 21 || type == kDiscoveryArea || type == kStartScreenArea;
  // These screens are opened without a rectangle; the others get the one handed in.
  const bool whole = type == kAboutArea || type == kErrorArea || type == 23;
  SkinMessageHandler* handler = dispatched ? &dispatcher_ : nullptr;
  if (type == kKeyboardArea) handler = static_cast<SelectKeyboard*>(form);
  if (type == kMapConfigArea) handler = static_cast<MapConfigArea*>(form);
  if (type == kPetrolArea) handler = static_cast<PreferredPetrolArea*>(form);
  SkinForm* opened = Open(name, form, whole ? nullptr : &rect, handler);
  // Open has already deleted the form here, so form and start both dangle and must not be used.
  if (!opened) return nullptr;
  switch (type) {
    case kAboutArea: aboutForm_ = static_cast<AboutArea*>(opened); break;
    case kErrorArea: errorForm_ = opened; break;
    case kLanguageArea: languageForm_ = static_cast<SelectLanguage*>(opened); break;
    case kStartScreenArea:
      startForm_ = start;
      // The start screen listens to the station service while it is open. DestroyArea removes it
      // before the form is deleted, or the service would call a dead object. The second page uses
      // the same class but is not registered.
      if (stations_) stations_->AddListener(start);
      break;
    case kHardwareArea:
    case kDiscoveryArea:
      (type == kHardwareArea ? hardwareForm_ : discoveryForm_) = opened;
      // The provider keeps working with the open form from here on; DestroyArea hands it null
      // before the form is deleted.
      if (provider_) provider_->Attach(type, opened);
      break;
    default: break;
  }
  return opened;
}

// Undoes CreateArea with the same division: the controllers destroy their own forms, while a form
// built here is stored, closed, cut off from its users and then deleted, in that order.
void SettingSC::DestroyArea(int type, SkinForm* form) {
  // The failed connection screen was replaced by the error screen, so the call is turned into one
  // for the error area. Otherwise the connection controller would be given a form that is not its
  // own.
  if (type == kConnectionArea && connectionReplaced_) {
    connectionReplaced_ = false;
    type = kErrorArea;
  }
  if (type == kConnectionArea) {
    connection_.DestroyForm(type, form);
    return;
  }
  if (type == AbroadConfigAreaController::kArea) {
    if (form) offboard_.DestroyForm(type, form);
    return;
  }
  if (type == LoadFavoritesFromExternalSettingsView::kArea) {
    if (form) Close("LoadFavoritesFromExternalSettingsView", form);
    return;
  }
  if (type == SelectRdsTmcController::kArea) {
    // The screen stores its values before the controller destroys it. The port and mode lists
    // below have no such step: action 10182 writes the port while its list is still open.
    if (auto* screen = dynamic_cast<ScreenForm*>(form)) screen->OnStore();
    rdsTmc_.DestroyForm(type, form);
    return;
  }
  if (type == SelectTmcPortViewController::kArea || type == SelectTmcRdsModeViewController::kArea) {
    (type == SelectTmcPortViewController::kArea ? static_cast<AreaDelegate&>(tmcPort_) : tmcMode_).DestroyForm(type, form);
    return;
  }
  if (type == SelectMapRegionsController::kSettingsArea || type == SelectMapRegionsController::kStartupArea) {
    if (regions_) regions_->DestroyForm(type, form);
    return;
  }
  if (type == kAudioArea) {
    if (form) audio_.DestroyForm(type, form);
    return;
  }
  if (type == SelectTimeZoneController::kArea) {
    if (timeZoneArea_) timeZoneArea_->DestroyForm(type, form);
    return;
  }
  if (!form || !AreaFormName(type)) return;
  // Storing comes before closing, while the form's elements can still be read.
  if (auto* screen = dynamic_cast<ScreenForm*>(form)) screen->OnStore();
  if (host_) host_->CloseForm(AreaFormName(type), 0);
  switch (type) {
    case kAboutArea: aboutForm_ = nullptr; break;
    case kErrorArea: errorForm_ = nullptr; break;
    case kLanguageArea: languageForm_ = nullptr; break;
    case kStartScreenArea:
      if (stations_ && startForm_) stations_->RemoveListener(startForm_);
      startForm_ = nullptr;
      break;
    case kHardwareArea:
    case kDiscoveryArea:
      (type == kHardwareArea ? hardwareForm_ : discoveryForm_) = nullptr;
      if (provider_) provider_->Attach(type, nullptr);
      break;
    default: break;
  }
  delete form;
}

SkinForm* SettingSC::CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) {
  return proxyInput_.OpenKeyboardArea(request, rect);
}

void SettingSC::DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) {
  proxyInput_.CloseKeyboardArea(request, form);
}

// ---- Events.

bool SettingSC::Dispatcher::HandleMessage(SkinElement* element, SkinMessage* message) {
  return message && unit_.OnElementEvent(element, message->type);
}

// Sorts the events of the elements: a search for devices, a choice in the device or provider list,
// and clicks. Clicks are first compared with the action numbers and then with the area map. The
// result tells whether the event was used.
bool SettingSC::OnElementEvent(SkinElement* element, int event) {
  const int id = element ? element->GetId() : 0;
  // A click (30) and the events 33 to 42 on element 1 start a search; 31 and 32 do not.
  if (id == 1 && (event == kClick || (event >= 33 && event <= 42))) {
    // A new search on the discovery screen keeps the screen: a switch marked then would stay
    // pending, and leaving the settings from there would not run the position manager again.
    if (provider_ && areaType_ != kDiscoveryArea) provider_->SetSwitchPending();
    // Menu 5 is shown while the search runs. When the provider reports that it is idle,
    // OnProviderStateChanged replaces it with menu 6.
    SetMenuAndArea(5, kDiscoveryArea);
    if (provider_) provider_->StartDiscovery();
    return true;
  }
  if (id == 114 && event == kListChoice) {
    // The switch is marked only when a device was really taken from the list. Without one the
    // discovery screen stays open, and the event still counts as handled.
    if (provider_ && provider_->TakeSelectedDevice(element)) {
      provider_->SetSwitchPending();
      StartupStep(7);
    }
    return true;
  }
  if (id == 115 && event == kDropDownChoice) {
    if (provider_) provider_->SelectProviderAt(element);
    StartupStep(7);
    return true;
  }
  if (event == kClick) {
    // The list wins over the area map, and a number can differ between the two. A click on element
    // 40 shows area 21 through clickMap_, while action 40 opens area 39 when a station is found;
    // adding 40 to the list would change what the button does.
    for (int action : kClickActions) {
      if (action == id) return OnAction(std::to_string(id).c_str(), nullptr);
    }
    const int area = MappedArea(id);
    if (area < 0) return false;
    ShowMappedArea(area);
    return true;
  }
  return false;
}

void SettingSC::OnProviderStateChanged(int) {
  // Intermediate states are ignored. Once the provider is idle, the hardware screen gets its
  // regular menu back, and the discovery screen gets the menu that offers a new search.
  if (!provider_ || !provider_->IsIdle()) return;
  if (areaType_ == kHardwareArea) SetMenu(GetMenuForCurrentArea());
  if (areaType_ == kDiscoveryArea) SetMenu(6);
}

// ---- Actions.

void SettingSC::PushAndShow(int menu, int area) {
  // The current pair has to be saved before SetMenuAndArea replaces it, or GoBack would return to
  // the new area itself.
  PushHistory();
  SetMenuAndArea(menu, area);
}

void SettingSC::ShowMappedArea(int area) {
  // Only the two start pages are remembered. Moving between areas of the settings menu adds no
  // history, so going back leads to the start page and not through each area visited.
  if (areaType_ == kStartScreenArea || areaType_ == kSecondPageArea) PushHistory();
  SetMenuAndArea(GetMenuForArea(area), area);
}

void SettingSC::ActivateSelf() {
  if (screenManager_) screenManager_->Activate(this, false, true);
}

void SettingSC::RequestExit(int code) {
  if (exit_) exit_(code);
}

void SettingSC::LanguageChosen() {
  std::uint32_t language = 0;
  if (languageForm_ && languageForm_->GetChosenLanguage(language)) {
    // The number is copied because languageForm_ is cleared when its screen closes, and action
    // 10188 needs the choice later, on the confirmation screen. Nothing is stored yet.
    chosenLanguage_ = static_cast<int>(language);
    Show(kBackToSettingsMenu, kLanguageExitArea);
    return;
  }
  ClearHistory();
  SendAction("MapMenu", "leave");
}

void SettingSC::SaveSettings() {
  if (store_) store_->Flush();
}

void SettingSC::SendAction(const char* target, const char* parameter) {
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction(target, parameter, nullptr);
}

void SettingSC::OpenKeyboard(const char* standard, const char* phone) {
  std::u16string keyboard;
  access_.ReadString(kCommon, u"Keyboard", keyboard, u"standardkeyboard");
  // Any stored value other than "standardkeyboard" selects the phone layout; without a stored
  // value the default gives the standard one.
  SendAction("OpenKeyboard", keyboard == u"standardkeyboard" ? standard : phone);
}

// The getting-started viewer. Its own settings store reads the settings file when it starts, so
// the finishing step's deletions must be in the file first: they are saved at once, not by the
// store's delayed save, or the viewer would bring the deleted values back and lose the changes.
// Without a viewer to start (no "HelpApp" value) the action does nothing.
void SettingSC::LaunchHelp() {
  const std::string path = HelpPath();
  if (path.empty()) return;
  StartupStep(9);
  SaveSettings();
  launch_(path);
}

// Returns an empty string when no viewer can be started: no skin manager, no option, or a path
// longer than kMaxHelpPath. A path of 256 characters still passes, one of 257 does not.
// GettingStartedDue and LaunchHelp both rely on the empty result.
std::string SettingSC::HelpPath() {
  SkinManager* skin = SkinManager::Instance();
  const char* help = skin ? skin->GetSkinOption("HelpApp") : nullptr;
  if (!help || !*help) return {};
  auto* frame = dynamic_cast<SkinFrameImpl*>(skin->GetMainFrame());
  const std::string path = ResolveSkinFilePath(help, frame ? frame->GetFolder().c_str() : nullptr);
  return path.size() <= static_cast<std::size_t>(kMaxHelpPath) ? path : std::string();
}

bool SettingSC::GettingStartedDue() {
  std::uint32_t seen = 0;
  access_.ReadDword(u"Help", u"GettingStarted", seen, 0);
  // The question is due only while the pages have not been seen and there is a viewer to show
  // them.
  return seen == 0 && !HelpPath().empty();
}

// Recognises a sequence of four neighbouring action numbers starting at kHiddenBlock. hidden_
// holds the step reached: after steps 0, 1 and 2 it is 2, and step 3 then shows the unique id if
// the about screen is open. A step out of order, such as 3 after 1, sets it back to 0. All four
// numbers count as handled, whether or not they fit the sequence.
bool SettingSC::HiddenAction(int number) {
  const int step = number - kHiddenBlock;
  if (step < 0 || step > 3) return false;
  if (step == 0 || hidden_ != step - 1) {
    hidden_ = 0;
    return true;
  }
  hidden_ = step;
  if (step == 3 && aboutForm_) {
    aboutForm_->ShowUniqueId();
    hidden_ = 0;
  }
  return true;
}

// Runs an action given as text. The hidden sequence is tried first, then the numbered cases, then
// the area map; false means that the number is unknown in all three. Cases with PushAndShow can be
// undone by GoBack, while those with Show replace the current screen without a history entry.
bool SettingSC::OnAction(const char* action, SkinElement*) {
  const int number = ActionNumber(action);
  if (HiddenAction(number)) return true;
  switch (number) {
    case 36: PushAndShow(13, 17); return true;
    case 37: PushHistory(); StartupStep(7); return true;
    case 100: audio_.VolumeUp(); return true;
    case 101: audio_.VolumeDown(); return true;
    case 38: PushAndShow(13, 15); return true;
    case 39: PushAndShow(13, 20); return true;
    case 40:
      // Without a station nothing opens, but the action still counts as handled.
      if (IsTmcStationFound(tmc_)) PushAndShow(13, 39);
      return true;
    case 41: PushAndShow(13, 50); return true;
    case 42:
      if (HasStartScreen()) Show(13, 39);
      ActivateSelf();
      return true;
    case 58: SetMenu(kConfigMenu2); return true;
    case 65: SetMenu(kConfigExitMenu); return true;
    case 70: Show(4, 23); return true;
    case 73:
    case 121: StartupStep(9); return true;
    case 76: Show(GetMenuForArea(kOnBoardMapArea), kOnBoardMapArea); return true;
    case 77:
      if (RouteJobBase* job = engine_ ? engine_->GetRouteJob(kOnBoardMapJob) : nullptr) {
        // Action 77 hands the entered reference to the route job and then returns to the map area;
        // action 76 returns there and leaves the job as it was.
        job->SetMapReference(onBoardMap_.referenceText.c_str());
      }
      Show(GetMenuForArea(kOnBoardMapArea), kOnBoardMapArea);
      return true;
    case 78:
    case 119:
      // The screen being left decides where the start-up sequence goes on. From area 34, for
      // example, step 2 records the accepted agreement and the loop then runs on to the next
      // screen that is due.
      switch (areaType_) {
        case 14: StartupStep(8); break;
        case 34: StartupStep(2); break;
        case 35: StartupStep(4); break;
        case 40: StartupStep(9); break;
        default: break;
      }
      return true;
    case 79:
    case 82:
      if (provider_) {
        provider_->SetSwitchPending();
        provider_->StopDiscovery();
      }
      StartupStep(7);
      return true;
    case 81:
      // The search is ended but the discovery screen stays, now with menu 6. Actions 79 and 82
      // also end the search, but mark a switch and go on to step 7.
      SetMenu(6);
      if (provider_) provider_->StopDiscovery();
      return true;
    case 83: {
      // The action brings no usable element, so the list is found by name in the open discovery
      // form; the rest matches a choice made directly in the list.
      SkinElement* list = discoveryForm_ ? FindFormElement(discoveryForm_, "PosProviderListBox") : nullptr;
      if (list && provider_ && provider_->TakeSelectedDevice(list)) {
        provider_->SetSwitchPending();
        StartupStep(7);
      }
      return true;
    }
    // The second start page is the last: its menu goes back, as every page below the first.
    case 98: PushAndShow(GetMenuForArea(kSecondPageArea), kSecondPageArea); return true;
    case 99:
      // Leaves through the screen manager's own history. Action 10077 instead goes back one step
      // inside the settings and turns to the manager when no step is left.
      if (screenManager_) screenManager_->Back(false);
      return true;
    case 120: RequestExit(0); return true;
    case 10077: GoBack(); return true;
    case 10157: PushAndShow(13, 38); return true;
    case 10159: PushAndShow(13, 39); return true;
    case 10167: PushAndShow(13, 37); return true;
    case 10168: PushAndShow(13, 43); return true;
    case 10169: LanguageChosen(); return true;
    case 10170: {
      // The choice is committed first in either case. During start-up a change is noted and the
      // program ends with code 99, so that Start can resume at this step; without a change the
      // sequence goes on with step 15. Later, a change leads to area 48, and no change leads back
      // to the map.
      const bool changed = regionChoice_ ? regionChoice_() : false;
      if (startupStep_ == 17) {
        if (changed) {
          access_.WriteDword(kCommon, u"MapRegionRestart", 1);
          // The mark must be in the file before the exit, as the next run depends on it to skip
          // the earlier steps.
          SaveSettings();
          RequestExit(99);
        } else {
          StartupStep(15);
        }
      } else if (changed) {
        Show(13, 48);
      } else {
        ClearHistory();
        SendAction("MapMenu", "back");
      }
      return true;
    }
    case 10181: if (stations_) stations_->Command(ITmcService::kReInit); return true;
    case 10183: if (stations_) stations_->Command(ITmcService::kTuneUp); return true;
    case 10184: if (stations_) stations_->Command(ITmcService::kTuneDown); return true;
    case 10182:
      // The port is committed before the receiver is told to reopen, so that it finds the new
      // value, and before Show replaces the list from which the choice is read.
      tmcPort_.CommitPort();
      if (stations_) stations_->Command(ITmcService::kReopen);
      Show(13, 39);
      return true;
    case 10187: SendAction("MainMenu", "5"); return true;
    case 10188: {
      access_.WriteDword(kCommon, u"LangID", static_cast<std::uint32_t>(chosenLanguage_));
      // The reboot flag is set only when the language was written successfully. The settings are
      // saved and the program exits with code 99 in either case.
      if (languageWriter_ && languageWriter_(static_cast<std::uint32_t>(chosenLanguage_))) {
        if (NavAppObject* application = NavAppObject::Get()) application->SetRebootFlag(true);
      }
      SaveSettings();
      RequestExit(99);
      return true;
    }
    case 10189:
      SaveSettings();
      RequestExit(99);
      return true;
    case 10229: PushAndShow(9, 51); return true;
    case 10231: OpenKeyboard("4,AlphaBig,enterProxy,915.standardkeyboard",
                             "4,PhoneAlphaBig,enterProxy,915.phonekeyboard,PhoneInputKeyboard");
      return true;
    case 10232: OpenKeyboard("4,Symbolic,enterPort,916.standardkeyboard",
                             "4,PhoneKeyboardBlockNumeric,enterPort,916.phonekeyboard,PhoneInputKeyboard");
      return true;
    case 10250: PushAndShow(13, 57); return true;
    case 10251: LaunchHelp(); return true;
    default: break;
  }
  // Numbers without a case above are looked up as elements: 34, 35 and 43 lead to areas 16, 18 and
  // 32. The entries for 36 to 40 are not reached from here, because those numbers have cases of
  // their own.
  const int area = MappedArea(number);
  if (area < 0) return false;
  ShowMappedArea(area);
  // An action can arrive while another unit is on the screen; the area is set first, then the unit
  // is brought to the front.
  if (screenManager_ && screenManager_->GetCurrentScreen() != this) ActivateSelf();
  return true;
}

// ---- Start-up and history.

bool SettingSC::IsPositionEquipmentConfigured() {
  if (!equipment_) return false;
  // -1 stands for no selection. 0 is a valid id and is looked up like the others.
  const std::int32_t id = equipment_->ReadSelectedId(&access_, -1);
  auto* entry = id >= 0 ? static_cast<EquipmentEntry*>(equipment_->Get(id)) : nullptr;
  PosProvider* provider = entry ? static_cast<PosEquipment*>(entry)->GetProvider() : nullptr;
  return provider && provider->IsConfigured();
}

// Returns the start-up step of the fatal screen to show, or 0 when the program may go on: 12 for
// too little memory, 13 and 14 for results that the route jobs report.
int SettingSC::FatalStep() {
  SkinManager* skin = SkinManager::Instance();
  const char* limitText = skin ? skin->GetText(8007) : nullptr;
  // The limit comes from skin text 8007 as a decimal number, or from the default when the text is
  // empty. A text without digits reads as 0, and then no amount of free memory is too small.
  const std::uint32_t limit = limitText && *limitText ? static_cast<std::uint32_t>(std::strtoul(limitText, nullptr, 10))
                                                      : kDefaultMemoryLimit;
  std::uint32_t free = 0;
  // If the free memory cannot be read, the check passes. An amount equal to the limit passes as
  // well.
  if (GetFreePhysicalMemory(free) && free < limit) return 12;
  memoryOk_ = true;

  GuidanceInfo* guidance = engine_ ? engine_->GetGuidanceInfo() : nullptr;
  if (!guidance) return 0;
  ObjectIdMap jobs;
  engine_->CollectRouteJobs(false, &jobs);
  bool noted900 = false, noted901 = false, other = false;
  {
    // The status pointers lead into data of the guidance object, so the lock is held as long as
    // they are read; the braces release it before the result is formed.
    ScopedLock hold(guidance->lock);
    const ObjectIdMap::Map& map = jobs.GetMap();
    for (MapPosition at = map.GetStartPosition(); at != nullptr;) {
      std::int32_t id = 0;
      RouteJobBase* job = nullptr;
      map.GetNextAssoc(at, id, job);
      const RouteRequestStatus* status = job ? guidance->GetRouteRequestStatus(job->GetId()) : nullptr;
      if (!status) continue;
      if (status->state != 5) {
        other = true;
      } else if (status->resultCode == 900) {
        noted900 = true;
      } else if (status->resultCode == 901) {
        noted901 = true;
      }
    }
  }
  // State 5 with 901 leads to 13 only if no job is in another state; 900 leads to 14 regardless of
  // the others. Two jobs in state 5 with 901 and 900 give 13; a third job in state 3 makes it 14.
  if (noted901 && !other) return 13;
  if (noted900) return 14;
  return 0;
}

// Collects what is still due before any screen is shown: agreement, position device, fatal
// conditions, notice, update reminder and region choice. It then takes one of four ways: a fatal
// screen, the rest of an interrupted sequence, a direct finish, or the whole sequence from step 0.
void SettingSC::Start() {
  const char* agreement = SkinManager::Instance() ? SkinManager::Instance()->GetText(8005) : nullptr;
  std::uint32_t accepted = 0;
  access_.ReadDword(kCommon, u"AcceptedEula", accepted, 0);
  // A skin without an agreement text counts as accepted. Step 2 then finds the flag set and writes
  // nothing, so a skin that does have a text will still ask.
  eulaAccepted_ = accepted != 0 || !agreement || !*agreement;
  positionConfigured_ = IsPositionEquipmentConfigured();
  if (const int fatal = FatalStep()) {
    StartupStep(fatal);
    return;
  }
  // The acknowledgement is not stored, so a skin with this form shows the notice again on the next
  // start.
  noticeAcknowledged_ = !SkinDefinesForm("StVOArea");
  updateDue_ = CheckFirstStart();
  regionChoiceDue_ = regionListCheck_ && regionListCheck_();

  std::uint32_t restart = 0;
  access_.ReadDword(kCommon, u"MapRegionRestart", restart, 0);
  // Deleted as soon as it is read, so that the mark shortens one start and not those after it.
  if (store_) store_->DeleteValue(String(kCommon), String(u"MapRegionRestart"));
  if (restart != 0) {
    // The previous run ended after a region change: the rest of the sequence, covering the other
    // screens with the menu locked when one of its screens is due (the unit is not the current one,
    // so its screens would not show otherwise).
    const bool screenDue = regionChoiceDue_ || updateDue_ || GettingStartedDue();
    if (screenDue) {
      LockMainMenu();
      SetHotKeysEnabled(false);
    }
    StartupStep(17);
    // StartupStep may have run through to the end, where FinishStartup removes the overlay.
    // Setting it afterwards would cover the other screens for good, so it is set only while a
    // screen is still waiting.
    if (screenDue && !startupFinished_) SetOverlay(kOverlayPriority, false);
    return;
  }
  // The getting-started question is offered among the screens of a start that shows some: a device
  // that is set up starts without any, else it asked at every start (a language change restarts
  // the program) until the pages had been looked at once.
  if (eulaAccepted_ && noticeAcknowledged_ && positionConfigured_ && memoryOk_ && !updateDue_ && !regionChoiceDue_) {
    StartupStep(9);
    return;
  }
  StartupStep(0);
  if (!startupFinished_) SetOverlay(kOverlayPriority, false);
}

// Tells whether the update reminder is due for the installed maps. The setting names carry the map
// identification, as in "FirstStart_" plus the id, so other maps start a new period. The names
// must be set before the listener is added, because OnClockConfirmed uses them.
bool SettingSC::CheckFirstStart() {
  SearchServiceHolder* maps = engine_ ? engine_->GetSearchService() : nullptr;
  const std::string id = AboutArea::MapIdentification(maps);
  const std::u16string suffix = id.empty() ? std::u16string() : u"_" + WidenAnsi(id);
  firstStartName_ = u"FirstStart" + suffix;
  updateName_ = u"ShowUpdateScreen" + suffix;
  std::uint32_t due = 0;
  access_.ReadDword(kCommon, updateName_, due, 0);
  // Once the reminder is due the date needs no further checking, so the clock is not listened to.
  if (due != 0) return true;
  timeZones_.AddClockListener(this);
  return false;
}

void SettingSC::OnClockConfirmed(const CalendarTime&, const CalendarTime& gpsUtc) {
  const std::uint32_t now = gpsUtc.ToSecondsSince1970();
  std::uint32_t first = 0;
  access_.ReadDword(kCommon, firstStartName_, first, 0);
  // The first confirmed date for these maps starts the period. Later dates are compared with it,
  // and the reminder appears at the next start, when CheckFirstStart reads the value written
  // below.
  if (first == 0) {
    access_.WriteDword(kCommon, firstStartName_, now);
  } else if (now - first > kUpdateAfterSeconds) {
    // Unsigned: a GPS date before the stored one is a huge difference and asks for an update too.
    access_.WriteDword(kCommon, updateName_, 1);
  }
}

void SettingSC::LockMainMenu() {
  if (MainMenuForm* menu = host_ ? host_->GetMainMenuForm() : nullptr) {
    // Everything is disabled first and the quit button enabled again after it; in the other order
    // the quit button would be lost too.
    menu->DisableAllButtons();
    menu->EnableButton(kQuitButton);
  }
}

void SettingSC::SetHotKeysEnabled(bool enabled) {
  SkinManager* skin = SkinManager::Instance();
  if (auto* frame = skin ? dynamic_cast<SkinFrameImpl*>(skin->GetMainFrame()) : nullptr) {
    frame->SetGlobalHotKeysEnabled(enabled);
  }
}

void SettingSC::ShowFatal(int area) {
  // No further step follows a fatal screen, so the locks set here stay until the program ends.
  SetOverlay(kOverlayPriority, false);
  LockMainMenu();
  SetHotKeysEnabled(false);
  Show(12, area);
}

// Runs the start-up sequence as a loop over numbered steps. A case either sets the next step and
// goes round again, or shows a screen and returns; the action for that screen calls in again with
// the step that follows. The order is 0, 1, 2, 3, 4, 6, 7, 8, 17, 15, 18, 9. If only the update
// reminder is due, one call runs from 0 to 15 and stops there.
void SettingSC::StartupStep(int step) {
  for (;;) {
    // Kept while a screen waits, so that action 10170 can tell a region choice during start-up
    // (17) from one made later.
    startupStep_ = step;
    switch (step) {
      case 0:
        LockMainMenu();
        SetHotKeysEnabled(false);
        step = 1;
        break;
      case 1:
        if (!eulaAccepted_) return Show(7, kEulaArea);
        step = 2;
        break;
      case 2:
        // Reached in two ways: straight from step 1 when the agreement was accepted before, and
        // from its screen when the user goes on. Only the second way has something to write.
        if (!eulaAccepted_) {
          eulaAccepted_ = true;
          access_.WriteDword(kCommon, u"AcceptedEula", 1);
        }
        step = 3;
        break;
      case 3:
        if (!noticeAcknowledged_) return Show(7, kNoticeArea);
        step = 4;
        break;
      case 4:
        noticeAcknowledged_ = true;
        step = 6;
        break;
      case 6:
        step = startupFinished_ ? 9 : 7;
        break;
      case 7:
        // The hardware screen; after the sequence with the settings' own menu.
        if (!positionConfigured_ || startupFinished_) {
          return Show(startupFinished_ ? GetMenuForArea(kHardwareArea) : 7, kHardwareArea);
        }
        step = 8;
        break;
      case 8:
        // Going on from the hardware screen counts as configured for this run, even if no device
        // was set up; the next Start checks the equipment again.
        positionConfigured_ = true;
        step = 17;
        break;
      case 17:
        if (regionChoiceDue_) return Show(7, SelectMapRegionsController::kStartupArea);
        step = 15;
        break;
      case 15:
        if (updateDue_) return Show(7, kUpdateArea);
        step = 18;
        break;
      case 18:
        if (GettingStartedDue()) return Show(9, kGettingStartedArea);
        step = 9;
        break;
      case 9: return FinishStartup();
      case 12: return ShowFatal(36);
      case 13: return ShowFatal(41);
      case 14: return ShowFatal(42);
      default: return;
    }
  }
}

// Ends the sequence, and also runs when actions such as 73 or the help viewer ask for step 9
// later. It lifts the overlay and the locks, shows the default area and carries out a requested
// start-up action.
void SettingSC::FinishStartup() {
  ClearOverlay();
  // Start tests this flag after StartupStep returns, and step 7 uses it to show the hardware
  // screen with the regular menu.
  startupFinished_ = true;
  SetHotKeysEnabled(true);
  const int area = GetDefaultArea();
  Show(GetMenuForArea(area), area);
  if (MainMenuForm* menu = host_ ? host_->GetMainMenuForm() : nullptr) menu->EnableAllButtons();
  std::u16string name;
  std::u16string parameters;
  access_.ReadString(kCommon, u"StartupFunctionUnitName", name, u"");
  access_.ReadString(kCommon, u"StartupFunctionUnitParams", parameters, u"");
  if (!name.empty()) SendAction(NarrowAnsi(name).c_str(), NarrowAnsi(parameters).c_str());
  if (store_) {
    // The request holds for one start: both values are removed after use, or the same action would
    // run again each time this step is reached.
    store_->DeleteValue(String(kCommon), String(u"StartupFunctionUnitName"));
    store_->DeleteValue(String(kCommon), String(u"StartupFunctionUnitParams"));
  }
}

void SettingSC::PushHistory() {
  areaHistory_.push_back(areaType_);
  menuHistory_.push_back(menuType_);
}

void SettingSC::GoBack() {
  if (areaHistory_.empty() || menuHistory_.empty()) {
    // Pushed in pairs: one empty list means both are.
    ClearHistory();
    if (screenManager_) screenManager_->Back(false);
    return;
  }
  const int menu = menuHistory_.back();
  const int area = areaHistory_.back();
  menuHistory_.pop_back();
  areaHistory_.pop_back();
  // The pair is restored without PushHistory, so repeated calls walk further back instead of
  // switching between two screens.
  SetMenuAndArea(menu, area);
}

void SettingSC::ClearHistory() {
  areaHistory_.clear();
  menuHistory_.clear();
}
