// The settings function unit (screen 5, action target "SettingSC"): it builds the menu and area
// forms of every settings screen it has, receives their element events, switches screens by
// numeric actions with its own back history, and ends the program with 99 when a change needs a
// restart. It owns the time zone manager (on the position manager's listeners between Init and
// Deactivate) and the map display settings store, registered as the application's map settings.
//
// Screens whose controllers are not built yet yield no form; the start-up sequence runs only its
// finishing step. User-interface thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "app/frame/SettingsUnitInit.h"
#include "app/screen/ClickDispatcher.h"
#include "app/screen/DestinationController.h"
#include "app/screen/ExitKeyListener.h"
#include "app/screen/FunctionUnit.h"
#include "app/screen/IFormFactory.h"
#include "app/screen/RadioButtonArea.h"
#include "foundation/ActionTarget.h"
#include "mapview/MapConfigStore.h"
#include "settings/OnBoardMapSelection.h"
#include "settings/PosProviderConfiguration.h"
#include "settings/PosProviderControl.h"
#include "settings/SelectMapRegions.h"
#include "settings/TimeZoneManager.h"

class AboutArea;
class ISkinHost;
class ScreenForm;
class SettingStartScreen;
class SettingsStore;
class TmcStationSource;

class SettingSC : public FunctionUnit,
                  public IFormFactory,
                  public ActionTarget,
                  public SettingsController,
                  public SettingsUnitInit,
                  public ProviderStateListener {
 public:
  // The four consecutive actions of the hidden sequence that reveals the about screen's unique id.
  static constexpr int kHiddenBlock = 10900;
  static constexpr int kOverlayPriority = 2147483646;

  // Menu types.
  static constexpr int kConfigExitMenu = 1;
  static constexpr int kConfigMenu2 = 3;
  static constexpr int kStartScreenMenu = 11;
  static constexpr int kBackToSettingsMenu = 13;
  // Area types.
  static constexpr int kHardwareArea = 14;
  static constexpr int kAboutArea = 15;
  static constexpr int kConnectionArea = 16;
  static constexpr int kAudioArea = 17;
  static constexpr int kErrorArea = 19;
  static constexpr int kDiscoveryArea = 26;
  static constexpr int kStartScreenArea = 31;

  // The settings store the unit reads and writes (null: none, every read gives its default).
  explicit SettingSC(SettingsStore* store);
  ~SettingSC() override;

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  // Until the TMC service offers station notices and commands, the program has none.
  void SetTmcStationSource(TmcStationSource* source) { stations_ = source; }
  // The unit's own position provider configuration unless another is handed in (tests).
  void SetProviderControl(PosProviderControl* control) { provider_ = control; }
  // How the program ends (default: the skin manager's RequestExit) and how a program is started
  // without waiting (default: LaunchProcess); tests record them.
  void SetExitHandler(std::function<void(int)> handler) { exit_ = std::move(handler); }
  void SetLauncher(std::function<bool(const std::string&)> launcher) { launch_ = std::move(launcher); }
  // What action 10170 commits (true: the choice changed); by default the region screen's choice.
  void SetRegionChoice(std::function<bool()> commit) { regionChoice_ = std::move(commit); }
  // Writes "Language.reg" with the language index; true when it did (the device then reboots).
  void SetLanguageWriter(std::function<bool(std::uint32_t)> writer) { languageWriter_ = std::move(writer); }
  void SetChosenLanguage(int language) { chosenLanguage_ = language; }

  // SettingsUnitInit: binds the unit and its parts, in this order: screen manager, form factory,
  // default screen, menu pages, click map, provider configuration, map settings (registered and
  // loaded), time zone manager (position listener, loaded).
  void Init(const SettingsUnitContext& context) override;

  // FunctionUnit.
  void Deactivate() override;
  void OnEnter() override;
  void Start() override { StartupStep(9); }

  // IFormFactory.
  SkinForm* CreateMenu(int type, const AreaRect& rect) override;
  void DestroyMenu(int type, SkinForm* form) override;
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  SkinForm* CreateKeyboardForm(const KeyboardRequest&, const AreaRect&) override { return nullptr; }
  void DestroyKeyboardForm(const KeyboardRequest&, SkinForm*) override {}

  // ActionTarget: the text read as a signed decimal number; false for numbers it does not know.
  bool OnAction(const char* action, SkinElement* element) override;

  // SettingsController (the main menu's action 5).
  int GetStartArea(int area) override { return GetMenuForArea(area); }
  void SetReturnUnit(IFunctionUnit* unit) override { returnUnit_ = unit; }

  // ProviderStateListener.
  void OnProviderStateChanged(int code) override;

  // Every event of the forms the unit opened; true when handled.
  bool OnElementEvent(SkinElement* element, int event);

  int GetDefaultArea();
  int GetMenuForArea(int area);
  int GetMenuForCurrentArea() { return GetMenuForArea(areaType_); }
  void StartupStep(int step);
  void PushHistory();
  void GoBack();
  void ClearHistory();

  int GetMenuPage() const { return menuPage_; }
  int GetHiddenProgress() const { return hidden_; }
  int GetStartupStep() const { return startupStep_; }
  const std::vector<int>& GetAreaHistory() const { return areaHistory_; }
  const std::vector<int>& GetMenuHistory() const { return menuHistory_; }
  TimeZoneManager& GetTimeZoneManager() { return timeZones_; }
  MapConfigStore& GetMapConfigStore() { return mapStore_; }
  ClickDispatcher& GetClickDispatcher() { return dispatcher_; }
  AboutArea* GetAboutForm() const { return aboutForm_; }
  // Made by Init; null before.
  SelectMapRegionsController* GetRegionController() const { return regions_.get(); }
  OnBoardMapInfo& GetOnBoardMapInfo() { return onBoardMap_; }
  SettingStartScreen* GetStartForm() const { return startForm_; }

 protected:
  // Whether the main skin frame defines the form (the start screen decides the default screen).
  virtual bool SkinDefinesForm(const char* name);

 private:
  class Dispatcher : public ClickDispatcher {
   public:
    explicit Dispatcher(SettingSC& unit) : unit_(unit) {}
    bool HandleMessage(SkinElement* element, SkinMessage* message) override;

   private:
    SettingSC& unit_;
  };

  bool HasStartScreen() { return SkinDefinesForm("SettingStartScreen"); }
  void Show(int menu, int area) { SetMenuAndArea(menu, area); }
  void PushAndShow(int menu, int area);
  void ActivateSelf();
  bool HiddenAction(int number);
  void RequestExit(int code);
  void SaveSettings();
  void SendAction(const char* target, const char* parameter);
  void OpenKeyboard(const char* standard, const char* phone);
  void LaunchHelp();
  // A plain form opened by name; null (and nothing kept) when the host cannot open it.
  SkinForm* Open(const char* name, ScreenForm* form, const AreaRect* rect, SkinMessageHandler* handler);
  SkinForm* OpenSubFormMenu(SkinForm* owner, const char* show, const char* hide);
  void Close(const char* name, SkinForm* form);
  int MappedArea(int element) const;

  SettingsStore* store_;
  SettingsStoreAccess access_;
  ISkinHost* host_ = nullptr;
  AppCore* core_ = nullptr;
  NavEngineApi* engine_ = nullptr;
  TmcComponent* tmc_ = nullptr;
  TmcStationSource* stations_ = nullptr;
  PosProviderConfiguration ownProvider_;
  PosProviderControl* provider_ = &ownProvider_;
  PositionManager* positions_ = nullptr;
  IFunctionUnit* returnUnit_ = nullptr;
  std::function<void(int)> exit_;
  std::function<bool(const std::string&)> launch_;
  std::function<bool()> regionChoice_;
  std::function<bool(std::uint32_t)> languageWriter_;

  int menuPage_ = kConfigExitMenu;
  int hidden_ = 0;
  int startupStep_ = 0;
  bool startupFinished_ = false;
  bool connectionReplaced_ = false;
  int chosenLanguage_ = 0;
  Dispatcher dispatcher_{*this};
  std::map<int, int> clickMap_;
  ExitKeyListener exitListener_;
  RadioButtonArea page1_;
  RadioButtonArea page2_;
  MapConfigStore mapStore_;
  TimeZoneManager timeZones_;
  std::unique_ptr<SelectMapRegionsController> regions_;
  OnBoardMapInfo onBoardMap_;
  std::vector<int> areaHistory_;
  std::vector<int> menuHistory_;
  // The open forms (not owned).
  AboutArea* aboutForm_ = nullptr;
  SkinForm* errorForm_ = nullptr;
  SettingStartScreen* startForm_ = nullptr;
  SkinForm* hardwareForm_ = nullptr;
  SkinForm* discoveryForm_ = nullptr;
};
