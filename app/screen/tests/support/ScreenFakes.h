// Test doubles of the screen layer: function units whose form factories record every call into a
// shared log and make plain forms, a main menu that records what the screen manager asks of its
// buttons, and a skin host that records placements (for the screen manager's tables, which need
// no skin).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/screen/FunctionUnit.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/MainMenuButtons.h"
#include "skin/SkinForm.h"

using Log = std::vector<std::string>;

// A unit named by a letter; its factory logs "<name> create menu <type>" and the like, and
// "<name> enter" / "<name> leave" for the manager's notices.
class RecordingUnit : public FunctionUnit, public IFormFactory {
 public:
  RecordingUnit(Log& log, std::string name) : log_(log), name_(std::move(name)) { formFactory_ = this; }
  ~RecordingUnit() override {
    for (SkinForm* form : live_) delete form;
  }

  // Binds to the manager with the given form types.
  void Bind(IScreenManager* manager, int menuType, int areaType) {
    screenManager_ = manager;
    menuType_ = menuType;
    areaType_ = areaType;
  }
  void SetTypes(int menuType, int areaType) {
    menuType_ = menuType;
    areaType_ = areaType;
  }
  void SetKeyboard(bool show, bool ownArea) {
    keyboardRequest_.show = show;
    keyboardRequest_.ownArea = ownArea;
  }
  // Creating a menu of this type gives null (as does every negative type).
  void SetNullMenu(int type) { nullMenu_ = type; }
  void SetOverlayState(int priority, bool modal) {
    overlay_.priority = priority;
    overlay_.modal = modal;
  }

  void OnEnter() override { Add("enter"); }
  void OnLeave() override { Add("leave"); }

  SkinForm* CreateMenu(int type, const AreaRect&) override {
    Add("create menu " + std::to_string(type));
    return type == nullMenu_ || type < 0 ? nullptr : Make();
  }
  void DestroyMenu(int type, SkinForm* form) override {
    Add("destroy menu " + std::to_string(type));
    Drop(form);
  }
  SkinForm* CreateArea(int type, const AreaRect&) override {
    Add("create area " + std::to_string(type));
    return type < 0 ? nullptr : Make();
  }
  void DestroyArea(int type, SkinForm* form) override {
    Add("destroy area " + std::to_string(type));
    Drop(form);
  }
  SkinForm* CreateKeyboardForm(const KeyboardRequest& request, const AreaRect&) override {
    Add(std::string("create keyboard") + (request.ownArea ? " own" : ""));
    return Make();
  }
  void DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) override {
    Add(std::string("destroy keyboard") + (request.ownArea ? " own" : ""));
    Drop(form);
  }

  const std::string& Name() const { return name_; }
  int LiveForms() const { return static_cast<int>(live_.size()); }

 protected:
  virtual void Add(const std::string& what) { log_.push_back(name_ + " " + what); }

 private:
  SkinForm* Make() {
    live_.push_back(new SkinForm());
    return live_.back();
  }
  void Drop(SkinForm* form) {
    for (auto it = live_.begin(); it != live_.end(); ++it) {
      if (*it == form) {
        delete form;
        live_.erase(it);
        return;
      }
    }
  }

  Log& log_;
  std::string name_;
  int nullMenu_ = -100;
  std::vector<SkinForm*> live_;
};

// Records the screen manager's button requests as "select 4", "enable 3", "lock", "unlock" and
// the screen ids it maps.
class RecordingMainMenu : public MainMenuButtons, public ScreenIdMap {
 public:
  explicit RecordingMainMenu(Log& log) : log_(log) {}
  bool SelectButton(int id) override {
    log_.push_back("select " + std::to_string(id));
    return true;
  }
  void EnableButton(int id) override { log_.push_back("enable " + std::to_string(id)); }
  void DisableButton(int id) override { log_.push_back("disable " + std::to_string(id)); }
  void LockButtons() override { log_.push_back("lock"); }
  void UnlockButtons() override { log_.push_back("unlock"); }
  void MapScreenId(int id, IFunctionUnit* unit) override { screens[id] = unit; }

  std::map<int, IFunctionUnit*> screens;

 private:
  Log& log_;
};

// A skin host without skin: fixed areas, and placements logged as "place menu", "place area",
// "place keyboard" (with "none" for a null form).
class RecordingHost : public ISkinHost {
 public:
  explicit RecordingHost(Log& log) : log_(log) {}
  bool Init() override { return true; }
  int Exit() override { return 0; }
  ScreenAreaSet* GetScreenAreas() override { return nullptr; }
  void* GetSplashOwner() override { return nullptr; }
  MainMenuForm* GetMainMenuForm() override { return nullptr; }
  IScreenManager* GetScreenManager() override { return manager; }
  void PlaceInMenuArea(SkinForm* form, const AreaRect*) override { Place("menu", form); }
  void PlaceInMainArea(SkinForm* form, const AreaRect*) override { Place("area", form); }
  void PlaceInKeyboardArea(SkinForm* form, const AreaRect*) override { Place("keyboard", form); }
  bool FocusElement(int, const char*) override { return true; }
  int CollectElementIds(const char*, IntArray&) override { return 0; }
  bool OpenForm(const char*, SkinForm*, const AreaRect*, SkinMessageHandler*, ElementFactory*, SkinElement*,
                int) override {
    return true;
  }
  bool CloseForm(const char*, int) override { return true; }
  bool EnableElementById(const char*, int, bool) override { return false; }
  bool DisableElementById(const char*, int, bool) override { return false; }
  bool EnableElement(const char*, int, bool, bool) override { return false; }
  void UseSmallMainMenu() override {}
  void UseNormalMainMenu() override {}
  void RedrawMainMenu() override {}
  IScreenManager* GetScreenManager2() override { return manager; }
  bool ShowSplash(void*) override { return true; }
  const char* GetSkinText(int) override { return nullptr; }
  SkinElement* FindElement(const char*, int) override { return nullptr; }
  bool PostAction(const char*, const char*) override { return false; }
  AreaRect& GetMenuAreaRect(AreaRect& out) override { return out = {0, 319, 200, 239}; }
  AreaRect& GetMainAreaRect(AreaRect& out) override { return out = {0, 319, 40, 199}; }
  AreaRect& GetKeyboardAreaRect(AreaRect& out) override { return out = {0, 319, 120, 239}; }
  AreaRect& GetMenuPlacementRect(AreaRect& out) override { return GetMenuAreaRect(out); }
  AreaRect& GetMainPlacementRect(AreaRect& out) override { return GetMainAreaRect(out); }
  AreaRect& GetKeyboardPlacementRect(AreaRect& out) override { return GetKeyboardAreaRect(out); }
  bool IsText997Empty() override { return true; }
  bool IsText8006Set() override { return false; }
  ElementFactory* GetElementFactory() override { return nullptr; }

  IScreenManager* manager = nullptr;
  bool logPlacements = false;

 private:
  void Place(const char* area, SkinForm* form) {
    if (logPlacements) log_.push_back(std::string("place ") + area + (form ? "" : " none"));
  }
  Log& log_;
};
