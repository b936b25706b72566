// The navigation program's graphical engine object: loads the skin "VMSkin.skn", shows the
// splash, owns the screen manager, the four screen areas, the program's element factory and the
// main menu (its "MainMenu" action target and its form), and offers screens and function units
// the ISkinHost interface. Its one-second timer notices when the host's forms have all gone (the
// storage card holding the skin was removed): it warns twice through "SystemHandling" and then
// ends the program with a device reboot. User-interface thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "app/screen/AppElementFactory.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/KeyEventActionTarget.h"
#include "skin/ListBoxActionTarget.h"
#include "app/screen/MainMenuForm.h"
#include "app/screen/MainMenuHandler.h"
#include "app/screen/ScreenAreaSet.h"
#include "app/screen/TapElementAction.h"
#include "foundation/Timer.h"

class ScreenManager;
class SettingsAccess;

class SkinHost : public ISkinHost, public Timer {
 public:
  static constexpr std::int32_t kTimerInterval = 1000;
  static constexpr const char* kSkinFile = "VMSkin.skn";
  // Skin texts of the areas.
  static constexpr int kMainMenuAreaText = 100;
  static constexpr int kMenuAreaText = 101;
  static constexpr int kMainAreaText = 102;
  static constexpr int kKeyboardAreaText = 103;

  // The settings give the skin folder (SkinResources, Path); null reads no folder.
  explicit SkinHost(SettingsAccess* settings = nullptr);
  SkinHost(const SkinHost&) = delete;
  SkinHost& operator=(const SkinHost&) = delete;
  ~SkinHost() override;

  bool Init() override;
  int Exit() override;
  ScreenAreaSet* GetScreenAreas() override { return &areas_; }
  void* GetSplashOwner() override { return splashOwner_; }
  MainMenuForm* GetMainMenuForm() override { return &mainMenuForm_; }
  IScreenManager* GetScreenManager() override;
  void PlaceInMenuArea(SkinForm* form, const AreaRect* rect) override;
  void PlaceInMainArea(SkinForm* form, const AreaRect* rect) override;
  void PlaceInKeyboardArea(SkinForm* form, const AreaRect* rect) override;
  bool FocusElement(int elementId, const char* formName) override;
  int CollectElementIds(const char* formName, IntArray& ids) override;
  bool OpenForm(const char* formName, SkinForm* controller, const AreaRect* rect, SkinMessageHandler* handler,
                ElementFactory* factory, SkinElement* parent, int flag) override;
  bool CloseForm(const char* formName, int repaint) override;
  bool EnableElementById(const char* formName, int elementId, bool redraw) override {
    return EnableElement(formName, elementId, true, redraw);
  }
  bool DisableElementById(const char* formName, int elementId, bool redraw) override {
    return EnableElement(formName, elementId, false, redraw);
  }
  bool EnableElement(const char* formName, int elementId, bool enable, bool redraw) override;
  void UseSmallMainMenu() override;
  void UseNormalMainMenu() override;
  void RedrawMainMenu() override;
  IScreenManager* GetScreenManager2() override { return GetScreenManager(); }
  bool ShowSplash(void* owner) override;
  const char* GetSkinText(int number) override;
  SkinElement* FindElement(const char* formName, int elementId) override;
  bool PostAction(const char* target, const char* action) override;
  AreaRect& GetMenuAreaRect(AreaRect& out) override { return out = areas_.Menu().rect; }
  AreaRect& GetMainAreaRect(AreaRect& out) override { return out = areas_.Main().rect; }
  AreaRect& GetKeyboardAreaRect(AreaRect& out) override { return out = areas_.Keyboard().rect; }
  AreaRect& GetMenuPlacementRect(AreaRect& out) override { return out = areas_.MenuPlacement(); }
  AreaRect& GetMainPlacementRect(AreaRect& out) override { return out = areas_.MainPlacement(); }
  AreaRect& GetKeyboardPlacementRect(AreaRect& out) override { return out = areas_.KeyboardPlacement(); }
  bool IsText997Empty() override;
  bool IsText8006Set() override;
  ElementFactory* GetElementFactory() override { return &elementFactory_; }

  // The storage-card watch: counts idle seconds while the host has no form open.
  void OnTimer() override;

  // "x,y,width,height": the outputs start at 0; true when at least four fields were present and
  // the values lie within the screen (the corner on it, no size larger than it).
  static bool ParseAreaRect(const char* text, int& x, int& y, int& width, int& height);

  AppElementFactory& GetAppElementFactory() { return elementFactory_; }
  MainMenuHandler& GetMainMenuHandler() { return handler_; }
  KeyEventActionTarget& GetKeyEventTarget() { return keyEventTarget_; }
  TapElementAction& GetTapElementAction() { return tapElementAction_; }
  ListBoxActionTarget& GetListBoxTarget() { return listBoxTarget_; }
  ScreenManager* GetScreenManagerObject() const { return screenManager_; }
  void SetSettings(SettingsAccess* settings) { settings_ = settings; }
  // The HMI component that owns the host.
  void SetOwner(void* component) { owner_ = component; }
  void* GetOwner() const { return owner_; }
  bool IsInitialised() const { return initialised_; }
  // Forms the host built and has not removed.
  int GetOpenFormCount() const { return static_cast<int>(openForms_.size()); }
  int GetIdleTicks() const { return idleTicks_; }

 private:
  // Closes the main-menu form and opens it again under another form name, in its area.
  void ReopenMainMenu(const char* formName);

  SettingsAccess* settings_;
  std::string skinFolder_;
  bool initialised_ = false;
  // The host's built forms by name. A close counts only for a form the host built, so the count
  // never drops while forms are still shown (which would end the program as if the storage card
  // had gone).
  std::set<std::string> openForms_;
  std::uint8_t idleTicks_ = 0;
  ScreenAreaSet areas_;
  ScreenManager* screenManager_ = nullptr;
  AppElementFactory elementFactory_;
  void* owner_ = nullptr;
  void* splashOwner_ = nullptr;
  MainMenuHandler handler_;
  MainMenuForm mainMenuForm_;
  // The targets through which a skin drives the toolkit: "KeyEvent", "TapElement", "ListBox".
  KeyEventActionTarget keyEventTarget_;
  TapElementAction tapElementAction_;
  ListBoxActionTarget listBoxTarget_;
};
