/*
 * Loads the skin, cuts the screen into the areas the skin's texts describe and connects the skin's
 * actions and forms to the screen manager. Init must succeed before forms can be placed: it builds
 * the manager, loads the main frame, reads the areas, registers the action targets and last
 * creates the main-menu form. OpenForm and CloseForm keep the set of open form names, which
 * OnTimer reads to notice that nothing is shown any more. Exit takes the parts down again,
 * starting with the manager, and the destructor also covers a host that ended without Exit.
 */
#include "app/screen/SkinHost.h"

#include <utility>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "app/screen/RebootRequest.h"
#include "app/screen/ScreenManager.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/DisplayEnvironment.h"
#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"
#include "platform/Clock.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"
#include "skin/SkinForm.h"

namespace {

// Platforms whose input panel covers the lower screen: the main menu moves above it.
bool MovesMenuAboveSip(int platformId) {
  return platformId == 1 || platformId == 2 || platformId == 3 || platformId == 9 || platformId == 10;
}

}  // namespace

SkinHost::SkinHost(SettingsAccess* settings) : Timer(kTimerInterval, true), settings_(settings) {}

SkinHost::~SkinHost() {
  // After Exit the pointer is already null and the delete does nothing.
  delete screenManager_;
  screenManager_ = nullptr;
  // A host that ends without Exit leaves no target of its own registered: the next registration
  // under the same name would tell the freed target that it was replaced.
  if (SkinManager* skin = SkinManager::Instance()) {
    const std::pair<const char*, ActionTarget*> own[] = {{MainMenuHandler::kTargetName, &handler_},
                                                         {TapElementAction::kTargetName, &tapElementAction_},
                                                         {ListBoxActionTarget::kTargetName, &listBoxTarget_},
                                                         {KeyEventActionTarget::kTargetName, &keyEventTarget_}};
    for (const auto& [name, target] : own) {
      // Another object may have registered under the same name since. Only a name that still leads
      // to this host's own member is removed, so the newer target stays in place.
      if (skin->FindActionTarget(name) == target) skin->UnregisterActionTarget(name);
    }
  }
}

IScreenManager* SkinHost::GetScreenManager() { return screenManager_; }

// Splits the text at commas and checks the first four numbers against the screen. On an 800 x 480
// screen "0,400,800,80" is accepted as x 0, y 400, width 800, height 80, while "800,0,10,10" is
// refused because the last valid x is 799. An empty or non-numeric field reads as 0, and fields
// after the fourth are counted but not used. The outputs stay 0 on every refusal, so a caller
// never sees half a rectangle.
bool SkinHost::ParseAreaRect(const char* text, int& x, int& y, int& width, int& height) {
  x = y = width = height = 0;
  if (!text) return false;
  long long values[4] = {};
  int fields = 0;
  const char* start = text;
  for (;;) {
    const char* comma = start;
    while (*comma && *comma != ',') ++comma;
    // Read as wide as the text allows (a number too large for any type saturates), so that a
    // value beyond the screen is seen and refused instead of overflowing.
    if (fields < 4) values[fields] = std::strtoll(std::string(start, comma).c_str(), nullptr, 10);
    ++fields;
    if (!*comma) break;
    start = comma + 1;
  }
  // The count rises once per field, also for the last one without a comma: "1,2,3" ends with 3 and
  // is refused.
  if (fields < 4) return false;
  // The area lies on the screen: its corner on it, its size no larger than it (a size of 0 or
  // below stands for one pixel).
  const long long screenWidth = GetScreenWidth();
  const long long screenHeight = GetScreenHeight();
  const bool onScreen = values[0] >= 0 && values[0] < screenWidth && values[1] >= 0 && values[1] < screenHeight &&
                        values[2] >= -screenWidth && values[2] <= screenWidth && values[3] >= -screenHeight &&
                        values[3] <= screenHeight;
  if (!onScreen) {
    std::fprintf(stderr, "Velomar: the skin area \"%s\" lies outside the %lld x %lld screen\n", text, screenWidth,
                 screenHeight);
    return false;
  }
  // The casts lose nothing, because the check above has bounded all four values by the screen
  // size.
  x = static_cast<int>(values[0]);
  y = static_cast<int>(values[1]);
  width = static_cast<int>(values[2]);
  height = static_cast<int>(values[3]);
  return true;
}

bool SkinHost::Init() {
  initialised_ = true;
  std::u16string folder;
  if (settings_) settings_->ReadString(u"SkinResources", u"Path", folder, u"");
  skinFolder_ = NarrowAnsi(folder);

  delete screenManager_;
  screenManager_ = new ScreenManager(this, &mainMenuForm_, &handler_);
  screenManager_->Init();

  SkinManager* skin = SkinManager::Instance();
  if (!skin) return false;
  // Folder and file name are joined without a separator, so the configured path has to end with
  // one.
  const std::string file = skinFolder_ + kSkinFile;
  const int loaded = skin->LoadMainFrame(file.c_str(), 0);
  // Gives the processor away after the long load; a timed sleep would stall a scripted start,
  // whose clock moves only when every thread waits.
  ce::Sleep(0);
  if (loaded != SkinManager::kOk || !skin->GetMainFrame()) return false;

  int x = 0, y = 0, width = 0, height = 0;
  // These three areas are required. A missing or malformed text ends Init with false before any
  // action target is registered or the main-menu form is created. The four variables can be reused
  // because ParseAreaRect sets them to 0 at each call.
  if (!ParseAreaRect(skin->GetText(kMainMenuAreaText), x, y, width, height)) return false;
  areas_.SetMainMenuRect(x, y, width, height);
  if (!ParseAreaRect(skin->GetText(kMenuAreaText), x, y, width, height)) return false;
  areas_.SetMenuRect(x, y, width, height);
  if (!ParseAreaRect(skin->GetText(kMainAreaText), x, y, width, height)) return false;
  areas_.SetMainRect(x, y, width, height);
  // The keyboard area is optional: without it, a one-pixel area at the origin.
  if (!ParseAreaRect(skin->GetText(kKeyboardAreaText), x, y, width, height)) x = y = width = height = 0;
  areas_.SetKeyboardRect(x, y, width, height);

  // Both targets that need the screen manager receive it before they are registered, so an action
  // that arrives right after the registration already finds it.
  handler_.SetScreenManager(screenManager_);
  mainMenuForm_.Bind(this, MainMenuForm::kFormName);
  mainMenuForm_.Bind();
  skin->RegisterActionTarget(MainMenuHandler::kTargetName, &handler_);
  tapElementAction_.SetScreenManager(screenManager_);
  skin->RegisterActionTarget(TapElementAction::kTargetName, &tapElementAction_);
  skin->RegisterActionTarget(ListBoxActionTarget::kTargetName, &listBoxTarget_);
  skin->RegisterActionTarget(KeyEventActionTarget::kTargetName, &keyEventTarget_);

  // The form comes last because it needs the main-menu rectangle read above and the form name
  // bound above.
  areas_.PlaceMainMenuForm(mainMenuForm_.CreateForm(0, areas_.MainMenu().rect));
  return true;
}

// Ends the screens first, while the areas, the main-menu form and the skin's main frame still
// exist, and destroys that frame last. The result is that of DestroyMainFrame, or 0 without a skin
// manager. A second call finds no screen manager and skips that step.
int SkinHost::Exit() {
  if (screenManager_) {
    screenManager_->Reset();
    delete screenManager_;
    screenManager_ = nullptr;
  }
  // Both objects are members and outlive the manager deleted above, so their pointers to it are
  // cleared here.
  handler_.SetScreenManager(nullptr);
  tapElementAction_.SetScreenManager(nullptr);
  areas_.Clear();
  mainMenuForm_.Reset();
  openForms_.clear();
  SkinManager* skin = SkinManager::Instance();
  // The targets go with the host: a later tap or key must not reach a host that has ended.
  if (skin) {
    for (const char* name : {TapElementAction::kTargetName, ListBoxActionTarget::kTargetName,
                             KeyEventActionTarget::kTargetName}) {
      skin->UnregisterActionTarget(name);
    }
  }
  return skin ? skin->DestroyMainFrame() : 0;
}

// A given rectangle replaces the stored placement before the form is placed. With null the
// placement set earlier stays in force. The main and keyboard variants below follow the same rule.
void SkinHost::PlaceInMenuArea(SkinForm* form, const AreaRect* rect) {
  if (rect) areas_.MenuPlacement() = *rect;
  areas_.PlaceMenuForm(form);
}

void SkinHost::PlaceInMainArea(SkinForm* form, const AreaRect* rect) {
  if (rect) areas_.MainPlacement() = *rect;
  areas_.PlaceMainForm(form);
}

void SkinHost::PlaceInKeyboardArea(SkinForm* form, const AreaRect* rect) {
  if (rect) areas_.KeyboardPlacement() = *rect;
  areas_.PlaceKeyboardForm(form);
}

// The answer is true on every path, so it does not tell a caller whether the element was found.
bool SkinHost::FocusElement(int elementId, const char* formName) {
  SkinManager* skin = SkinManager::Instance();
  if (SkinElement* element = skin ? skin->FindElementInForm(formName, elementId) : nullptr) skin->SetFocus(element);
  return true;
}

// Adds the ids of the form's direct children to what the caller passes in; the array is not
// emptied first and nested children are not visited. An unknown form or one that is no container
// adds nothing, and the result is 0 in each case.
int SkinHost::CollectElementIds(const char* formName, IntArray& ids) {
  SkinManager* skin = SkinManager::Instance();
  SkinElement* form = skin ? skin->FindNodeElement(formName) : nullptr;
  // The container test is what makes the static_cast below valid.
  if (form && form->IsContainer()) {
    auto* container = static_cast<SkinContainer*>(form);
    for (int i = 0; i < container->GetChildCount(); ++i) {
      if (SkinElement* child = container->GetChild(i)) ids.Add(child->GetId());
    }
  }
  return 0;
}

// Builds a form from the skin and records its name once the load has succeeded. A null factory
// selects the host's own element factory, and a null rectangle leaves the request without one.
bool SkinHost::OpenForm(const char* formName, SkinForm* controller, const AreaRect* rect, SkinMessageHandler* handler,
                        ElementFactory* factory, SkinElement* parent, int flag) {
  SkinManager* skin = SkinManager::Instance();
  if (!skin || !formName) return false;
  // Declared outside the branch below because the request keeps a pointer to it, which must stay
  // valid until LoadForm returns.
  DisplayRect placement;
  FormBuildRequest request;
  request.name = formName;
  request.factory = factory ? factory : &elementFactory_;
  request.form = controller;
  request.handler = handler;
  request.parent = parent;
  request.repaint = flag != 0;
  if (rect) {
    // The two horizontal edges come first, then the two vertical ones: left 0, top 400, right 800,
    // bottom 480 becomes 0, 800, 400, 480.
    placement = DisplayRect{rect->left, rect->right, rect->top, rect->bottom};
    request.rect = &placement;
  }
  if (skin->LoadForm(request) != SkinManager::kOk) return false;
  // The names form a set, so opening the same name twice counts as one open form.
  openForms_.insert(formName);
  // A form on screen ends any countdown that OnTimer had begun.
  idleTicks_ = 0;
  return true;
}

bool SkinHost::CloseForm(const char* formName, int repaint) {
  SkinManager* skin = SkinManager::Instance();
  // A failed unload returns before the erase, so the form goes on counting as open.
  if (!skin || !formName || skin->UnloadForm(formName, repaint) != SkinManager::kOk) return false;
  openForms_.erase(formName);
  return true;
}

bool SkinHost::EnableElement(const char* formName, int elementId, bool enable, bool redraw) {
  SkinElement* element = FindElement(formName, elementId);
  if (!element) return false;
  if (enable) {
    element->Enable(redraw);
  } else {
    element->Disable(redraw);
  }
  return true;
}

SkinElement* SkinHost::FindElement(const char* formName, int elementId) {
  SkinManager* skin = SkinManager::Instance();
  return skin && formName ? skin->FindElementInForm(formName, elementId) : nullptr;
}

const char* SkinHost::GetSkinText(int number) {
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->GetText(number) : nullptr;
}

bool SkinHost::PostAction(const char* target, const char* action) {
  SkinManager* skin = SkinManager::Instance();
  return skin && skin->InvokeAction(target, action, nullptr);
}

bool SkinHost::IsText997Empty() {
  const char* text = GetSkinText(997);
  return !text || !*text;
}

bool SkinHost::IsText8006Set() {
  const char* text = GetSkinText(8006);
  return text && *text;
}

void SkinHost::RedrawMainMenu() {
  SkinForm* form = areas_.GetMainMenuForm();
  if (form && form->IsWindowCreated()) form->InvalidateWindow(true);
}

bool SkinHost::ShowSplash(void* owner) {
  splashOwner_ = owner;
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return true;
  skin->CreateMainFrame();
  switch (GetPlatformIdFromOemInfo()) {
    case 5:
      skin->ShowSplash("SplashScreen.bmp", true);
      break;
    case 8:
      skin->ShowSplash("SplashScreen.png", false);
      break;
    default:
      skin->ShowSplash("SplashScreen.png", true);
      break;
  }
  return true;
}

// Counts ticks while no form is open. Starting from 0, ticks one to three only count, ticks four
// and five post the warning, and the sixth requests the reboot and posts the action to the
// main-menu target. If handling a warning opens a form through OpenForm, the set is no longer
// empty and the counter returns to 0, so the sequence stops there.
void SkinHost::OnTimer() {
  if (!openForms_.empty()) return;
  if (idleTicks_ < 3) {
    ++idleTicks_;
    return;
  }
  if (idleTicks_ < 5) {
    PostAction("SystemHandling", "StorageCardOut");
    ++idleTicks_;
    return;
  }
  // The request is set before the action is posted, so whatever handles the action can already see
  // it.
  RebootRequest::Set(true);
  PostAction(MainMenuHandler::kTargetName, "1");
  ++idleTicks_;
}

// The old form is destroyed while its own name is still set, and the area lets go of it before the
// new one is created. Without an old form only the creation takes place.
void SkinHost::ReopenMainMenu(const char* formName) {
  SkinForm* old = areas_.GetMainMenuForm();
  if (old) {
    mainMenuForm_.DestroyForm(0, old);
    areas_.PlaceMainMenuForm(nullptr);
  }
  mainMenuForm_.SetFormName(formName);
  areas_.PlaceMainMenuForm(mainMenuForm_.CreateForm(0, areas_.MainMenu().rect));
}

void SkinHost::UseSmallMainMenu() {
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return;
  skin->GetDisplay().ShowSip(nullptr, true, false);
  // Other platforms only get the input panel; their areas and menu form stay as they are.
  if (!MovesMenuAboveSip(GetPlatformIdFromOemInfo())) return;
  SipState sip;
  skin->GetDisplay().GetSipInfo(sip);
  const int top = sip.panel.yFrom;
  const ScreenAreaSet::Area& menu = areas_.Menu();
  const ScreenAreaSet::Area& main = areas_.Main();
  // The menu is set directly on top of the panel and the main area fills what remains above it.
  // With the panel starting at 300, a menu height of 60 and the main area at y 40, the menu moves
  // to 240 and the main area becomes 300 - 60 - 40 = 200 high, ending at 240 where the menu
  // begins.
  areas_.MoveMenuArea(menu.x, top - menu.height, menu.width, menu.height);
  areas_.MoveMainArea(main.x, main.y, main.width, top - menu.height - main.y);
  ReopenMainMenu(MainMenuForm::kSmallFormName);
  skin->GetDisplay().ShowSip(nullptr, true, false);
}

// Brings back the normal menu form and moves both areas with the values held in the area set, on
// the platforms where UseSmallMainMenu moves them. The input panel is hidden last, on every
// platform.
void SkinHost::UseNormalMainMenu() {
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return;
  if (MovesMenuAboveSip(GetPlatformIdFromOemInfo())) {
    ReopenMainMenu(MainMenuForm::kFormName);
    const ScreenAreaSet::Area& menu = areas_.Menu();
    const ScreenAreaSet::Area& main = areas_.Main();
    areas_.MoveMainArea(main.x, main.y, main.width, main.height);
    areas_.MoveMenuArea(menu.x, menu.y, menu.width, menu.height);
  }
  skin->GetDisplay().ShowSip(nullptr, false, false);
}
