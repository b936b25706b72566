// The settings function unit (screen 5, action target "SettingSC"): it builds the menu and area
// forms of every settings screen it has, receives their element events, switches screens by
// numeric actions with its own back history, and ends the program with 99 when a change needs a
// restart. It owns the time zone manager (on the position manager's listeners between Init and
// Deactivate) and the map display settings store, registered as the application's map settings.
//
// At the program's start it runs the start-up sequence: the screens a user must go through before
// the first use (agreement, position hardware, initial map region, update reminder, getting-started
// question), shown one after the other above every other screen with the main menu locked, or a
// fatal screen when memory or the map data do not allow a start. Screens whose controllers are not
// built yet yield no form. User-interface thread only, but for the clock confirmation.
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
#include "settings/AbroadConfigAreaController.h"
#include "settings/AudioConfigAreaController.h"
#include "settings/CommConfigAreaController.h"
#include "settings/ProxySettingsInput.h"
#include "settings/OnBoardMapSelection.h"
#include "settings/PosProviderConfiguration.h"
#include "settings/PosProviderControl.h"
#include "settings/SelectRdsTmcController.h"
#include "settings/SelectTmcListControllers.h"
#include "settings/ClockListener.h"
#include "settings/SelectMapRegions.h"
#include "settings/SelectTimeZone.h"
#include "settings/TimeZoneManager.h"

class AboutArea;
class OffboardRasterSwitch;
class LanguageSettings;
class SelectLanguage;
class ISkinHost;
class ScreenForm;
class SettingStartScreen;
class SettingsStore;
class ITmcService;
class RouteOptions;

class SettingSC : public FunctionUnit,
                  public IFormFactory,
                  public ActionTarget,
                  public SettingsController,
                  public SettingsUnitInit,
                  public ProviderStateListener,
                  public ClockListener {
 public:
  // The four consecutive actions of the hidden sequence that reveals the about screen's unique id.
  static constexpr int kHiddenBlock = 10900;
  static constexpr int kOverlayPriority = 2147483646;
  // Free memory needed for a start, in bytes, when skin text 8007 does not say.
  static constexpr std::uint32_t kDefaultMemoryLimit = 4145152;
  // A year of the first confirmed GPS time with the same maps: then the update reminder is due.
  static constexpr std::uint32_t kUpdateAfterSeconds = 31536000;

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
  static constexpr int kSecondPageArea = 49;
  static constexpr int kEulaArea = 34;
  static constexpr int kNoticeArea = 35;
  static constexpr int kUpdateArea = 40;
  static constexpr int kGettingStartedArea = 60;
  static constexpr int kSpeedLimitArea = 57;
  static constexpr int kMapConfigArea = 20;
  static constexpr int kLanguageArea = 37;
  static constexpr int kLanguageExitArea = 47;
  static constexpr int kKeyboardArea = 50;
  static constexpr int kPetrolArea = 58;
  static constexpr int kFastPoiArea = 59;
  // The main menu's quit button, the one left enabled while the menu is locked.
  static constexpr int kQuitButton = 1;

  // The settings store the unit reads and writes (null: none, every read gives its default).
  explicit SettingSC(SettingsStore* store);
  ~SettingSC() override;

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  // The TMC service the screens listen to and command; by default the TMC component's (set before
  // Init to use another).
  void SetTmcService(ITmcService* service) { stations_ = service; }
  // The destination input's route options, whose traffic policy the RDS-TMC screen edits (not
  // owned; none: the screen offers no policy).
  void SetRouteOptions(RouteOptions* options) { rdsTmc_.SetRouteOptions(options); }
  // The unit's own position provider configuration unless another is handed in (tests).
  void SetProviderControl(PosProviderControl* control) { provider_ = control; }
  // How the program ends (default: the skin manager's RequestExit) and how a program is started
  // without waiting (default: LaunchProcess); tests record them.
  void SetExitHandler(std::function<void(int)> handler) { exit_ = std::move(handler); }
  void SetLauncher(std::function<bool(const std::string&)> launcher) { launch_ = std::move(launcher); }
  // What action 10170 commits (true: the choice changed); by default the region screen's choice.
  void SetRegionChoice(std::function<bool()> commit) { regionChoice_ = std::move(commit); }
  // Whether the start offers the initial region choice (true: the list of regions changed since the
  // last start and holds more than one); by default the region screen's list decides.
  void SetRegionListCheck(std::function<bool()> check) { regionListCheck_ = std::move(check); }
  // Writes "Language.reg" with the language index; true when it did (the device then reboots).
  void SetLanguageWriter(std::function<bool(std::uint32_t)> writer) { languageWriter_ = std::move(writer); }
  void SetChosenLanguage(int language) { chosenLanguage_ = language; }
  // The offboard options' raster-map switch that the map configuration screen shows (not owned;
  // none until the offboard route options exist).
  void SetOffboardRasterSwitch(OffboardRasterSwitch* offboard) { rasterSwitch_ = offboard; }
  int GetChosenLanguage() const { return chosenLanguage_; }

  // SettingsUnitInit: binds the unit and its parts, in this order: screen manager, form factory,
  // default screen, menu pages, click map, provider configuration, map settings (registered and
  // loaded), time zone manager (position listener, loaded).
  void Init(const SettingsUnitContext& context) override;

  // FunctionUnit.
  void Deactivate() override;
  void OnEnter() override;
  // The start-up sequence: decides which start-up screens are due and shows the first of them,
  // or a fatal screen, or finishes at once.
  void Start() override;

  // IFormFactory.
  SkinForm* CreateMenu(int type, const AreaRect& rect) override;
  void DestroyMenu(int type, SkinForm* form) override;
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  // The keyboard forms are the proxy input's.
  SkinForm* CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) override;
  void DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) override;

  // ActionTarget: the text read as a signed decimal number; false for numbers it does not know.
  bool OnAction(const char* action, SkinElement* element) override;

  // SettingsController (the main menu's action 5).
  int GetStartArea(int area) override { return GetMenuForArea(area); }
  void SetReturnUnit(IFunctionUnit* unit) override { returnUnit_ = unit; }

  // ProviderStateListener.
  void OnProviderStateChanged(int code) override;

  // ClockListener (on the position device's thread): the first confirmed GPS time with these maps
  // is kept; a year later, or at a GPS date before it, the update reminder becomes due.
  void OnClockConfirmed(const CalendarTime& localNow, const CalendarTime& gpsUtc) override;
  // Names the two values after the maps and tells whether the reminder is due; when it is not,
  // the unit waits for the clock's confirmation.
  bool CheckFirstStart();

  // Every event of the forms the unit opened; true when handled.
  bool OnElementEvent(SkinElement* element, int event);

  int GetDefaultArea();
  int GetMenuForArea(int area);
  int GetMenuForCurrentArea() { return GetMenuForArea(areaType_); }
  void StartupStep(int step) override;
  void PushHistory();
  void GoBack();
  void ClearHistory();

  int GetMenuPage() const { return menuPage_; }
  int GetHiddenProgress() const { return hidden_; }
  int GetStartupStep() const { return startupStep_; }
  bool IsStartupFinished() const { return startupFinished_; }
  bool IsEulaAccepted() const { return eulaAccepted_; }
  bool IsPositionConfigured() const { return positionConfigured_; }
  bool IsMemoryOk() const { return memoryOk_; }
  bool IsUpdateDue() const { return updateDue_; }
  bool IsRegionChoiceDue() const { return regionChoiceDue_; }
  const std::u16string& GetFirstStartName() const { return firstStartName_; }
  const std::u16string& GetUpdateName() const { return updateName_; }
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
  AudioConfigAreaController& GetAudioController() { return audio_; }
  // Made by Init; null before.
  SelectTimeZoneController* GetTimeZoneController() const { return timeZoneArea_.get(); }
  SelectLanguage* GetLanguageForm() const { return languageForm_; }
  CommConfigAreaController& GetConnectionController() { return connection_; }
  // Also the program's holder of the raster-map switch.
  AbroadConfigAreaController& GetOffboardController() { return offboard_; }
  ProxySettingsInput& GetProxyInput() { return proxyInput_; }
  SelectRdsTmcController& GetRdsTmcController() { return rdsTmc_; }
  SelectTmcPortViewController& GetTmcPortController() { return tmcPort_; }
  SelectTmcRdsModeViewController& GetTmcModeController() { return tmcMode_; }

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
  // Shows a screen of the click map; opened from one of the two start pages, its Back returns to
  // that page.
  void ShowMappedArea(int area);
  void ActivateSelf();
  bool HiddenAction(int number);
  void RequestExit(int code);
  // Action 10169: a new language asks for the restart, the one in use leaves the settings.
  void LanguageChosen();
  void SaveSettings();
  void SendAction(const char* target, const char* parameter);
  void OpenKeyboard(const char* standard, const char* phone);
  void LaunchHelp();
  // The getting-started viewer's path; empty when the skin names none or it is not there.
  std::string HelpPath();
  bool GettingStartedDue();
  // Every main-menu button disabled but quit, and the frame's global hot keys off (or back on).
  void LockMainMenu();
  void SetHotKeysEnabled(bool enabled);
  void ShowFatal(int area);
  void FinishStartup();
  // The checks of the start that can end it on a fatal screen: free memory and the route jobs'
  // routing status. The fatal step, or 0 when the start may go on.
  int FatalStep();
  bool IsPositionEquipmentConfigured();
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
  UnitManager* units_ = nullptr;
  TmcComponent* tmc_ = nullptr;
  ITmcService* stations_ = nullptr;
  PosProviderConfiguration ownProvider_;
  PosProviderControl* provider_ = &ownProvider_;
  PositionManager* positions_ = nullptr;
  ServiceRegistry* equipment_ = nullptr;
  IFunctionUnit* returnUnit_ = nullptr;
  std::function<void(int)> exit_;
  std::function<bool(const std::string&)> launch_;
  std::function<bool()> regionChoice_;
  std::function<bool()> regionListCheck_;
  std::function<bool(std::uint32_t)> languageWriter_;

  int menuPage_ = kConfigExitMenu;
  int hidden_ = 0;
  int startupStep_ = 0;
  bool startupFinished_ = false;
  bool eulaAccepted_ = false;
  bool noticeAcknowledged_ = false;
  bool positionConfigured_ = false;
  bool memoryOk_ = false;
  bool updateDue_ = false;
  bool regionChoiceDue_ = false;
  std::u16string firstStartName_ = u"FirstStart";
  std::u16string updateName_ = u"ShowUpdateScreen";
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
  std::unique_ptr<SelectTimeZoneController> timeZoneArea_;
  LanguageSettings* languages_ = nullptr;
  // The switch the map configuration screen shows; null: the offboard route options' own.
  OffboardRasterSwitch* rasterSwitch_ = nullptr;
  OnBoardMapInfo onBoardMap_;
  AudioConfigAreaController audio_{&access_};
  std::vector<int> areaHistory_;
  std::vector<int> menuHistory_;
  // The open forms (not owned).
  AboutArea* aboutForm_ = nullptr;
  SkinForm* errorForm_ = nullptr;
  SettingStartScreen* startForm_ = nullptr;
  SkinForm* hardwareForm_ = nullptr;
  SkinForm* discoveryForm_ = nullptr;
  SelectLanguage* languageForm_ = nullptr;
  CommConfigAreaController connection_;
  AbroadConfigAreaController offboard_{&access_};
  ProxySettingsInput proxyInput_;
  SelectRdsTmcController rdsTmc_{&access_};
  SelectTmcPortViewController tmcPort_{&access_};
  SelectTmcRdsModeViewController tmcMode_{&access_};
};
