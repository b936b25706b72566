/*
 * Owns the objects behind the live map and decides the order in which they come and go. Init
 * stores borrowed pointers, Activate builds the add-on host, state, controller and renderer on
 * them, and CreateArea later joins these to the map element of the opened form and starts them.
 * TearDownArea undoes that joining, and Deactivate or the destructor then releases the objects,
 * users before the things they use. The day and night switch is the exception: Deactivate stops it
 * but keeps it, registered with the application, until the unit is destroyed.
 */
#include "mapview/MapViewArea.h"

#include <cstring>
#include <new>

#include "app/frame/MapSettings.h"
#include "app/frame/NavAppObject.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/ScreenForm.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceInfo.h"
#include "mapview/AddOnHost.h"
#include "mapview/DayNightSwitch.h"
#include "mapview/DynMapItemSearch.h"
#include "mapview/MapAreaForm.h"
#include "mapview/MapKeyboardEntry.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewElement.h"
#include "mapview/MapViewState.h"
#include "mapview/NamedSkinBitmap.h"
#include "navengine/NavEngineApi.h"
#include "render/MapRenderApi.h"
#include "skin/SkinContainer.h"
#include "search/SearchServiceHolder.h"

namespace {

// The engine's renderer of the map screen.
constexpr int kScreenRenderer = 1;

// The names MenuContainerName can return are all listed here. A container missing from this list
// would stay visible when ShowMenuContainer brings up another one.
constexpr const char* kMenuContainers[] = {"MapMenuDefault", "MapMenuAutozoom", "MapMenuLocation", "MapMenuSelection",
                                           "MapMenuMain",    "MapMenuView",     "DynamicMapItemSelectionMenu"};

// The skin uses these texts as switches: a missing text, an empty one and a missing skin manager
// all count as off.
bool HasText(SkinManager* skin, int number) {
  const char* text = skin != nullptr ? skin->GetText(number) : nullptr;
  return text != nullptr && text[0] != '\0';
}

}  // namespace

MapViewArea::MapViewArea() = default;

// Repeats the teardown of Deactivate for a unit destroyed while still active. After a Deactivate
// the controller, state, renderer and add-on host are already null, and the day and night switch
// is the main thing left to release.
MapViewArea::~MapViewArea() {
  itemSearch_.reset();
  if (areaForm_ != nullptr) TearDownArea();
  if (controller_ != nullptr) {
    controller_->Stop();
    // The map settings outlive the map screen: they must not apply to its controller any more.
    NavAppObject* application = NavAppObject::Get();
    if (MapSettings* map = application != nullptr ? application->GetMapSettings() : nullptr) map->Detach(controller_.get());
  }
  controller_.reset();
  if (state_ != nullptr) {
    state_->SetMapElement(nullptr);
    state_->Detach();
  }
  DestroyRenderer();
  if (dayNight_ != nullptr) {
    // Stopped already when the unit was deactivated: by now its position manager may be gone.
    if (dayNight_->IsStarted()) dayNight_->Stop();
    // The application keeps a bare pointer to the switch. It is cleared while the switch still
    // exists, and just when it is still ours, so that a switch registered later by someone else
    // stays in place.
    if (NavAppObject* application = NavAppObject::Get();
        dayNightRegistered_ && application != nullptr && application->GetDayNightSwitch() == dayNight_.get()) {
      application->SetDayNightSwitch(nullptr);
    }
  }
  StopAddOn();
  // The state holds a pointer to fonts_, which as a member is destroyed after this body has run,
  // so the fonts outlast it here too.
  state_.reset();
  dayNight_.reset();
}

// A search already made, or one set by SetDynMapItemSearch, is returned even without an engine.
// Otherwise one provider out of three is enough, and the others are passed on as null. A failure
// is not remembered: the next call asks the engine again.
DynMapItemSearch* MapViewArea::GetDynMapItemSearch() {
  if (itemSearch_ != nullptr || engine_ == nullptr) return itemSearch_.get();
  SearchServiceHolder* service = engine_->GetSearchService();
  if (service == nullptr) return nullptr;
  MapItemProvider* poi = service->GetPoiItemWorker();
  MapItemProvider* traffic = service->GetTrafficItemWorker();
  MapItemProvider* road = service->GetRoadItemWorker();
  if (poi == nullptr && traffic == nullptr && road == nullptr) return nullptr;
  itemSearch_.reset(new (std::nothrow) DynMapItemSearch(poi, traffic, road));
  return itemSearch_.get();
}

void MapViewArea::SetDynMapItemSearch(std::unique_ptr<DynMapItemSearch> search) { itemSearch_ = std::move(search); }

// Has to come before Activate, which hands these pointers on to the objects it makes. The unit
// owns none of them. The guidance info is taken from the engine here, so it is null without an
// engine.
void MapViewArea::Init(const MapUnitContext& context) {
  engine_ = context.engine;
  host_ = context.host;
  positions_ = context.positions;
  statusTable_ = context.statusTable;
  destination_ = context.destination;
  units_ = context.units;
  settings_ = context.settings;
  tmc_ = context.tmc;
  guidance_ = engine_ != nullptr ? engine_->GetGuidanceInfo() : nullptr;
}

// ---- Activation.

void MapViewArea::SetKeyboardEntry(MapKeyboardEntry* entry) {
  // The entry is bound to the unit in Activate, so an entry set while the map is active is bound
  // at the next activation. A null entry clears the user data as well.
  keyboardEntry_ = entry;
  SetUserData(entry != nullptr ? entry->GetInputArea() : nullptr);
}

SkinForm* MapViewArea::CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) {
  return keyboardEntry_ != nullptr ? keyboardEntry_->OpenKeyboardArea(request, rect) : nullptr;
}

void MapViewArea::DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) {
  if (keyboardEntry_ != nullptr) keyboardEntry_->CloseKeyboardArea(request, form);
}

// Parts that still exist are kept, so a second call without a Deactivate between does not build
// them twice. The order matters: the add-on host comes before the state that is linked to it, and
// the state before the controller and the renderer. The result is the area type 10 carried in a
// pointer, not an address.
void* MapViewArea::Activate(void* context) {
  FunctionUnit::Activate(context);
  screenManager_ = host_ != nullptr ? host_->GetScreenManager() : nullptr;
  formFactory_ = this;
  // Made once and kept over deactivations, since the application holds its address. Without a
  // position manager there is no switch, and the code below runs without one.
  if (dayNight_ == nullptr && positions_ != nullptr) {
    dayNight_ = std::make_unique<DayNightSwitch>(positions_);
    if (NavAppObject* application = NavAppObject::Get()) {
      application->SetDayNightSwitch(dayNight_.get());
      dayNightRegistered_ = true;
    }
  }
  if (addOn_ == nullptr) {
    addOn_ = std::make_unique<AddOnHost>();
    addOn_->Start();
    addOn_->AttachGuidanceInfo(guidance_);
  }
  SkinManager* skin = SkinManager::Instance();
  if (state_ == nullptr) {
    state_ = std::make_unique<MapViewState>(settings_);
    addOn_->SetMapViewState(state_.get());
    state_->SetAddOnHost(addOn_.get());
    state_->SetViewOptions(HasText(skin, kAutoViewText), HasText(skin, kRawPositionText));
    fonts_ = std::make_unique<SkinMapFonts>(skin);
    state_->SetFontSource(fonts_.get());
  }
  if (controller_ == nullptr) {
    controller_ = std::make_unique<MapViewController>(state_.get());
    controller_->SetExtentSource(engine_ != nullptr ? engine_->GetSearchService() : nullptr);
  }
  // The switch may be older than the state, which is new after each Deactivate, so the two are
  // connected again here.
  if (dayNight_ != nullptr) {
    state_->SetDayNightSwitch(dayNight_.get());
    state_->SetPositionSource(positions_);
  }
  controller_->SetGuidanceInfo(guidance_);
  // Follows the connection of the switch above, because the stored settings are applied to the
  // state's switch too.
  ApplyMapSettings();
  CreateRenderer();
  if (keyboardEntry_ != nullptr) keyboardEntry_->BindToMapUnit(this, host_, positions_);
  menuType_ = kMenuType;
  areaType_ = kAreaType;
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(kAreaType));
}

// The store keeps the controller after Attach. Deactivate and the destructor therefore call Detach
// before they delete it.
void MapViewArea::ApplyMapSettings() {
  NavAppObject* application = NavAppObject::Get();
  MapSettings* map = application != nullptr ? application->GetMapSettings() : nullptr;
  // The store reads the settings again and applies them to the controller, its state and the
  // state's day and night switch, now and whenever it loads or saves them.
  if (map != nullptr) map->Attach(controller_.get());
}

void MapViewArea::CreateRenderer() {
  // An existing renderer is kept, so the style and its bitmaps are not exchanged under it.
  if (state_ == nullptr || renderer_ != nullptr || engine_ == nullptr) return;
  SkinManager* skin = SkinManager::Instance();
  // Slot 0 takes the day sky and slot 1 the night sky. Both have to be in the style before
  // CreateMapRenderer copies it; a bitmap set later would not reach the renderer.
  for (int slot = 0; slot < 2; ++slot) {
    sky_[slot] = NamedSkinBitmap::Create(skin != nullptr ? skin->GetText(slot == 0 ? kDaySkyText : kNightSkyText)
                                                         : nullptr,
                                         skin);
    style_.SetBitmap(slot, sky_[slot].get());
  }
  renderer_ = engine_->CreateMapRenderer(kScreenRenderer, &style_);
  state_->SetRenderEngine(renderer_);
}

void MapViewArea::DestroyRenderer() {
  if (renderer_ != nullptr) {
    // Nothing of ours may still render when the renderer goes.
    if (state_ != nullptr) {
      state_->AbortRender();
      state_->SetRenderEngine(nullptr);
    }
    if (engine_ != nullptr) engine_->DestroyMapRenderer(renderer_);
    renderer_ = nullptr;
  }
  // Runs without a renderer too. The style drops its pointer before the bitmap is freed, so
  // style_, which lives on to the next activation, holds no dangling one.
  for (int slot = 0; slot < 2; ++slot) {
    style_.SetBitmap(slot, nullptr);
    sky_[slot].reset();
  }
}

void MapViewArea::Deactivate() {
  // Takes the map off the screen while its parts still exist; the steps below then find what is
  // left to tear down.
  if (screenManager_ != nullptr && screenManager_->GetCurrentScreen() == this) {
    screenManager_->Activate(nullptr, false, true);
  }
  // The items under a tap belong to the map as it was shown; the program deactivates its units
  // before the engine and its providers go.
  itemSearch_.reset();
  if (keyboardEntry_ != nullptr) keyboardEntry_->UnbindFromMapUnit();
  if (areaForm_ != nullptr) TearDownArea();
  if (controller_ != nullptr) {
    controller_->Stop();
    // The map settings outlive the map screen: they must not apply to its controller any more.
    NavAppObject* application = NavAppObject::Get();
    if (MapSettings* map = application != nullptr ? application->GetMapSettings() : nullptr) map->Detach(controller_.get());
  }
  // The controller goes before the state, whose pointer it was made with.
  controller_.reset();
  if (state_ != nullptr) {
    state_->SetMapElement(nullptr);
    state_->Detach();
  }
  DestroyRenderer();
  // Stopped but not deleted: the application still points to it, and the next Activate uses it
  // again.
  if (dayNight_ != nullptr && dayNight_->IsStarted()) dayNight_->Stop();
  StopAddOn();
  state_.reset();
  fonts_.reset();
  FunctionUnit::Deactivate();
}

// Has to run while state_ still exists, because both directions of the link are cut before the
// host stops: the state forgets the host, and the host forgets the state.
void MapViewArea::StopAddOn() {
  if (addOn_ == nullptr) return;
  if (state_ != nullptr) state_->SetAddOnHost(nullptr);
  addOn_->SetMapViewState(nullptr);
  addOn_->Stop();
  addOn_.reset();
}

void MapViewArea::OnEnter() {
  if (engine_ != nullptr) engine_->ResumeGuidanceUpdates();
}

// ---- Menus.

const char* MapViewArea::MenuFormName(int type) {
  // Types 1, 7, 23 and 25 share one skin form and differ in the container shown. A type not
  // listed, such as the 24 that comes with the go-to view, has no form, and CreateMenu then
  // returns null.
  switch (type) {
    case 1: case 7: case 23: case 25: return "MapMenu";
    case 3: return "MapLocationMenu";
    case 4: return "MapSelectionMenu";
    case 5: return "MapAutozoomMenu";
    case 6: return "MapLocationSelectionMenu";
    default: return nullptr;
  }
}

const char* MapViewArea::MenuContainerName(int type) {
  switch (type) {
    case 1: return "MapMenuDefault";
    case 3: return "MapMenuLocation";
    case 4: case 6: return "MapMenuSelection";
    case 5: return "MapMenuAutozoom";
    case 7: return "MapMenuMain";
    case 23: return "MapMenuView";
    case 25: return "DynamicMapItemSelectionMenu";
    default: return nullptr;
  }
}

// On success the caller gets a form that is open in the host, and DestroyMenu or DestroyArea
// deletes it later. When the host refuses the form it is deleted here, and the result is null.
SkinForm* MapViewArea::OpenForm(const char* name, const AreaRect&) {
  if (host_ == nullptr || name == nullptr) return nullptr;
  auto* form = new (std::nothrow) ScreenForm();
  if (form == nullptr) return nullptr;
  if (!host_->OpenForm(name, form, nullptr, nullptr, nullptr, nullptr, 1)) {
    delete form;
    return nullptr;
  }
  return form;
}

// False means that nothing was changed: there is no map area form, or it has no container of that
// name. CreateMenu and CreateArea then open a skin form instead.
bool MapViewArea::ShowMenuContainer(const char* name) {
  auto* root = areaForm_ != nullptr ? dynamic_cast<SkinContainer*>(areaForm_->GetElement()) : nullptr;
  SkinElement* wanted = root != nullptr ? root->FindChildByName(name) : nullptr;
  if (wanted == nullptr) return false;
  for (const char* menu : kMenuContainers) {
    if (SkinElement* container = root->FindChildByName(menu); container != nullptr && container != wanted) {
      container->Hide(true);
    }
  }
  wanted->Show(true);
  return true;
}

// A null result is not necessarily a failure. When a container of the map area form serves as the
// menu there is no form to own, and DestroyMenu later gets null for it.
SkinForm* MapViewArea::CreateMenu(int type, const AreaRect& rect) {
  const char* form = MenuFormName(type);
  const char* container = MenuContainerName(type);
  if (form == nullptr || container == nullptr) return nullptr;
  if (type == 25) {
    if (SkinManager* skin = SkinManager::Instance()) {
      if (SkinElement* view = skin->FindElement("DynMapItemViewSubform")) {
        view->Show(true);
        view->Invalidate();
      }
    }
  }
  if (ShowMenuContainer(container)) return nullptr;
  return OpenForm(form, rect);
}

// Type 7 shown as a container arrives with a null form, so nothing is closed or deleted; opened as
// a form, it is closed by the name MapMenu and then deleted.
void MapViewArea::DestroyMenu(int type, SkinForm* form) {
  if (host_ != nullptr) {
    // The forms of types 1 to 6 are closed by name; those of the main menu's types only when they
    // were opened as skin forms, since their container may have stood in for them.
    const char* name = type == 2 ? "OkMenu" : MenuFormName(type);
    if (name != nullptr && ((type >= 1 && type <= 6) || form != nullptr)) host_->CloseForm(name, 0);
  }
  delete form;
}

// ---- The map area.

SkinForm* MapViewArea::CreateArea(int type, const AreaRect& rect) {
  // Area 8 is the go-to view, which follows the same rule as the menus: the container if the map
  // area form has it, else a form of its own.
  if (type == 8) {
    if (ShowMenuContainer("MapMenuSelection")) return nullptr;
    return OpenForm("GotoView", rect);
  }
  if (type != kAreaType || host_ == nullptr) return nullptr;
  auto* form = new (std::nothrow) MapAreaForm();
  if (form == nullptr) return nullptr;
  form->SetPositionManager(positions_);
  form->SetStatusTable(statusTable_);
  form->SetGuidanceInfo(guidance_);
  form->SetController(controller_.get());
  form->SetMapViewState(state_.get());
  form->SetDestinationController(destination_);
  form->SetUnitManager(units_);
  form->SetSettings(settings_);
  form->SetDayNightSwitch(dayNight_.get());
  form->SetTmcComponent(tmc_);
  if (!host_->OpenForm(MapAreaForm::kFormName, form, nullptr, nullptr, nullptr, nullptr, 1)) {
    delete form;
    return nullptr;
  }
  // Set after the host has accepted the form, so TearDownArea does not meet a form that was never
  // opened.
  areaForm_ = form;
  auto* root = dynamic_cast<SkinContainer*>(form->GetElement());
  auto* map = root != nullptr ? dynamic_cast<MapViewElement*>(root->FindChildById(kMapViewId)) : nullptr;
  // A skin without a map element of id 42 still gets its form, but state, switch and controller
  // are not started. Otherwise the state gets its element before it is attached, and the
  // controller that drives it starts last.
  if (map != nullptr && state_ != nullptr) {
    state_->SetMapElement(map);
    state_->SetForceRender();
    map->SetState(state_.get());
    map->SetAddOnHost(addOn_.get());
    if (dayNight_ != nullptr) dayNight_->Start();
    state_->Attach();
    controller_->Start();
  }
  return form;
}

// Needs a non-null areaForm_, which its callers check. The controller stops first, then the map
// element and the state let go of each other, and the form that owns the element is deleted last.
void MapViewArea::TearDownArea() {
  if (controller_ != nullptr) controller_->Stop();
  auto* root = dynamic_cast<SkinContainer*>(areaForm_->GetElement());
  if (auto* map = root != nullptr ? dynamic_cast<MapViewElement*>(root->FindChildById(kMapViewId)) : nullptr) {
    map->SetState(nullptr);
    map->SetAddOnHost(nullptr);
  }
  if (state_ != nullptr) {
    state_->Detach();
    state_->SetMapElement(nullptr);
  }
  if (dayNight_ != nullptr && dayNight_->IsStarted()) dayNight_->Stop();
  if (host_ != nullptr) host_->CloseForm(MapAreaForm::kFormName, 0);
  delete areaForm_;
  areaForm_ = nullptr;
}

void MapViewArea::DestroyArea(int type, SkinForm* form) {
  if (type == kAreaType) {
    if (areaForm_ != nullptr && form == areaForm_) {
      // TearDownArea has deleted the form, so the return keeps the delete at the end from running
      // on it a second time.
      TearDownArea();
      return;
    }
  } else if (type == 8 && form != nullptr && host_ != nullptr) {
    host_->CloseForm("GotoView", 0);
  }
  delete form;
}

// ---- The pending view.

void MapViewArea::SavePendingView() {
  // The saved menu type doubles as the mark that a view is pending; 0 means none.
  if (controller_ == nullptr || state_ == nullptr) return;
  pendingMenuType_ = menuType_;
  pendingViewFlags_ = controller_->GetViewFlags();
  pendingView_.Assign(state_->BeginEdit());
  state_->EndEdit();
}

void MapViewArea::RestorePendingView() {
  if (pendingMenuType_ == 0 || controller_ == nullptr || state_ == nullptr) return;
  SetMenu(pendingMenuType_);
  state_->BeginEdit().Assign(pendingView_);
  // The rendered settings get the saved view as well. ComputeView moves on from the rendered view
  // in steps, so the map would otherwise glide in from wherever it was last drawn.
  state_->SetRenderedSettings(pendingView_);
  state_->EndEdit();
  controller_->ApplyViewMode(pendingViewFlags_);
  // A saved view is used once; a second call without a new SavePendingView does nothing.
  pendingMenuType_ = 0;
}

void MapViewArea::ShowSubform(int code) {
  if (areaForm_ != nullptr) areaForm_->ShowSubform(code);
}

void MapViewArea::HideSubform() {
  if (areaForm_ != nullptr) areaForm_->HideSubform();
}
