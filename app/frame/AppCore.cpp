/*
 * Takes the components through their life: Create fills the member pointers from the factory,
 * DoStart creates them all and then starts them all, Shutdown destroys them and the destructor
 * deletes them. Between Shutdown and deletion the pointers stay valid, so a component being
 * destroyed can still reach the others through the core. A failed DoStart undoes nothing; what
 * already came up is left for Shutdown. timerArmed_ records whether the timer manager holds this
 * object, so it is removed only while registered.
 */
#include "app/frame/AppCore.h"

#include "app/PositionRecord.h"
#include "foundation/AppServices.h"
#include "foundation/Application.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/PhoneModem.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "foundation/SoundService.h"
#include "foundation/String.h"
#include "foundation/TimerManager.h"
#include "platform/Windows.h"
#include "skin/SkinForm.h"

namespace {

// Skin texts with the connection texts handed over at start.
constexpr int kConnectionTexts[] = {20080, 20081, 20082};

// Takes the pointer by reference so that the member itself becomes null and later null checks see
// it gone. Deleting null does nothing, so components that were never made need no test.
template <class T>
void DeleteAndClear(T*& component) {
  delete component;
  component = nullptr;
}

}  // namespace

AppCore::AppCore(AppComponentFactory& factory) : factory_(factory) {}

// Only deletes: the Destroy calls and the exit handler's deletion belong to Shutdown, which has to
// run first. connection_ is a plain member and goes after this body.
AppCore::~AppCore() {
  DeleteAndClear(position_);
  DeleteAndClear(gps_);
  DeleteAndClear(navigation_);
  DeleteAndClear(hmi_);
  DeleteAndClear(modem_);
  DeleteAndClear(equipmentManager_);
  DeleteAndClear(dialer_);
  DeleteAndClear(tmc_);
  DeleteAndClear(voiceInput_);
  // Still armed only when the timer has neither fired nor been removed by Shutdown; the manager
  // must not keep a pointer to a deleted timer.
  if (timerArmed_) TimerManager::Instance()->Remove(this);
}

bool AppCore::Create() {
  if (AppServices* services = AppServices::Get()) services->Init();
  // A null from the factory does not fail Create; it shows up only when the timer runs DoStart.
  navigation_ = factory_.CreateNavigation();
  hmi_ = factory_.CreateHmi();
  position_ = factory_.CreatePosition();
  gps_ = factory_.CreateGps();
  dialer_ = factory_.CreateDialer();
  tmc_ = factory_.CreateTmc();
  voiceInput_ = factory_.CreateVoiceInput();
  equipmentManager_ = factory_.CreatePosEquipmentManager();
  if (hmi_) hmi_->PreCreate(*this);
  exitHandler_ = new ExitHandler;
  // The skin manager gets the pointer, but the handler stays owned here and is withdrawn in
  // Shutdown before it is deleted.
  if (SkinManager* skin = SkinManager::Instance()) skin->SetExitHandler(exitHandler_);
  MainThreadInvoker::Instance()->CreateHiddenWindow();
  SetInterval(1);
  SetPeriodic(false);
  timerArmed_ = TimerManager::Instance()->Add(this);
  return true;
}

void AppCore::OnTimer() {
  timerArmed_ = false;  // a one-shot timer leaves the manager when it fires
  if (DoStart()) return;
  if (SkinManager* skin = SkinManager::Instance()) {
    skin->RequestExit(0);
  } else if (exitHandler_) {
    exitHandler_->Exit(0);
  }
}

bool AppCore::DoStart() {
  AppServices* services = AppServices::Get();
  if (SettingsStore* settings = services ? services->GetSettingsStore() : nullptr) {
    settings->WriteString(String("CommonSettings"), String("Version"), String(kVersion));
    settings->WriteString(String("CommonSettings"), String("Build"), String(kBuild));
  }
  if (!modem_) {
    modem_ = factory_.CreateRilModem();
    // The AT modem is tried only when a RIL modem was made but did not open. If the factory makes
    // no RIL modem, modem_ stays null.
    if (modem_ && !modem_->Open()) {
      DeleteAndClear(modem_);
      modem_ = factory_.CreateAtModem();
      if (modem_) modem_->Open();  // a failing AT modem is used all the same
    }
  }

  // A component that could not be made counts as failed.
  auto create = [this](IAppComponent* component) { return component && component->Create(*this); };
  auto start = [this](IAppComponent* component) { return component && component->Start(*this); };
  // The chain stops at the first failure. If position_ fails, navigation_ and gps_ have been
  // created, the rest have not and nothing has been started, so Destroy must cope with every such
  // state.
  if (!create(navigation_) || !create(gps_) || !create(position_) || !create(&connection_) || !create(hmi_) ||
      !create(equipmentManager_) || !create(tmc_) || !create(dialer_) || !create(voiceInput_)) {
    return false;
  }
  // No Start runs before every Create has succeeded, so a component may rely on what the others
  // acquired there. The order differs from the one above: hmi_ is created fifth but starts
  // seventh, after dialer_ and tmc_, and equipmentManager_ moves from sixth to last.
  if (!start(navigation_) || !start(gps_) || !start(position_) || !start(&connection_) || !start(dialer_) ||
      !start(tmc_) || !start(hmi_) || !start(voiceInput_) || !start(equipmentManager_)) {
    return false;
  }

  SkinManager* skin = SkinManager::Instance();
  if (skin) {
    // Paired by index with kConnectionTexts: i = 0 gives text 20080 to SetConnectionText1, i = 2
    // gives 20082 to SetConnectionText3. A missing or empty text skips its setter. The table, the
    // ids and the loop bound have to change together.
    void (ConnectionComponent::*setText[])(const String&) = {&ConnectionComponent::SetConnectionText1,
                                                             &ConnectionComponent::SetConnectionText2,
                                                             &ConnectionComponent::SetConnectionText3};
    for (int i = 0; i < 3; ++i) {
      const char* text = skin->GetText(kConnectionTexts[i]);
      if (text && *text) (connection_.*setText[i])(String(text));
    }
  }
  // navigation_ needs no null test here: a null one has already failed the create chain.
  if (SoundService* sound = navigation_->GetSoundManager()) sound->PlayWave("Audio\\StartUp.wav", 9000, true);
  if (skin) {
    skin->DestroyPopupFrame();
    // The active form's window comes to the front once the splash is gone.
    if (SkinForm* form = skin->GetActiveForm(); form && form->GetWindow()) {
      ce::SetActiveWindow(form->GetWindow());
      ce::SetForegroundWindow(form->GetWindow());
    }
  }
  started_ = true;
  return true;
}

void AppCore::Shutdown() {
  started_ = false;
  // Another handler may have been installed since Create; only our own is withdrawn, because it is
  // deleted next.
  if (SkinManager* skin = SkinManager::Instance(); skin && skin->GetExitHandler() == exitHandler_) {
    skin->SetExitHandler(nullptr);
  }
  DeleteAndClear(exitHandler_);
  if (equipmentManager_) equipmentManager_->Destroy(*this);
  if (navigation_) navigation_->ClearIconRegistry();
  // The voice-input component is destroyed last: it was created and started like the others,
  // and what it acquired is released before it is deleted.
  for (IAppComponent* component : {static_cast<IAppComponent*>(hmi_), static_cast<IAppComponent*>(position_), gps_,
                                   static_cast<IAppComponent*>(navigation_), static_cast<IAppComponent*>(&connection_),
                                   static_cast<IAppComponent*>(dialer_), static_cast<IAppComponent*>(tmc_), voiceInput_}) {
    if (component) component->Destroy(*this);
  }
  // Closed after the components are destroyed, since they can reach the modem through the core
  // until then. The object itself is deleted in the destructor.
  if (modem_) modem_->Close();
  MainThreadInvoker::Instance()->Destroy();
  // The services take the timer manager with them.
  if (timerArmed_) TimerManager::Instance()->Remove(this);
  timerArmed_ = false;
  if (AppServices* services = AppServices::Get()) services->Shutdown();
}

bool AppCore::GetActiveDestination(PositionRecord& destination) {
  return hmi_ && hmi_->GetActiveDestination(destination);
}

PhoneDialer* AppCore::IsDialerAvailable() {
  if (dialer_ == nullptr) return nullptr;
  AppServices* services = AppServices::Get();
  SettingsStore* settings = services ? services->GetSettingsStore() : nullptr;
  std::uint32_t enabled = 0;
  // The dialer must be switched on explicitly: a missing setting, 0 and 2 all give null, and only
  // a stored 1 goes on to ask the module.
  if (settings == nullptr || !settings->ReadDword(String("CommonSettings"), String("Dialer"), enabled, 0) ||
      enabled != 1) {
    return nullptr;
  }
  return dialer_->GetActiveDialer();
}
