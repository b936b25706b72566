/*
 * Brings up the navigation engine on its host and connects it to sound output, power saving,
 * position fixes and traffic expiry. Create builds the host once and wires the helpers around the
 * engine, Start sets engine, timer and power saving running, and Destroy detaches the helpers
 * before it stops the host. The host object itself survives Destroy, and two flags record whether
 * the wiring and the timer are in place, so that repeated calls neither double nor miss a step.
 */
#include "app/frame/EngineNavigationComponent.h"

#include <string>
#include <utility>

#include "app/MapCatalogues.h"
#include "app/NavEngineHost.h"
#include "app/SettingsStoreAccess.h"
#include "app/frame/AppCore.h"
#include "app/frame/LanguageSettings.h"
#include "app/frame/UnitManager.h"
#include "app/frame/PositionManager.h"
#include "app/frame/VoicePrompter.h"
#include "navengine/NavEngine.h"
#include "foundation/AppServices.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SettingsStore.h"
#include "foundation/SoundPlayer.h"
#include "foundation/SoundService.h"
#include "foundation/String.h"
#include "foundation/TimerManager.h"

EngineNavigationComponent::EngineNavigationComponent(PowerEnvironment* environment) : powerSave_(environment) {}

void EngineNavigationComponent::SetSpeedVolumeControl(std::unique_ptr<PositionListener> control, LevelSource* levels) {
  // Replacing the control deletes the previous one, while the position manager holds a plain
  // pointer to it from Create to Destroy. That is why it must be set before Create.
  speedVolume_ = std::move(control);
  speedLevels_ = levels;
}

EngineNavigationComponent::~EngineNavigationComponent() {
  delete prompter_;
  // The timer manager was given the address of a member, so the timer has to leave it before this
  // object goes.
  if (expiryAdded_) TimerManager::Instance()->Remove(&expiryTimer_);
}

std::string EngineNavigationComponent::EngineLanguageCode() {
  const std::uint32_t index = LanguageSettings::DeviceLanguageIndex();
  const String code = LanguageSettings::FolderCode(index);
  // Index 0 has the folder "default", which names no language.
  if (index == 0 || code.GetNarrow() == nullptr || *code.GetNarrow() == 0) return NavEngineHost::kDefaultLanguageCode;
  return code.GetNarrow();
}

std::u16string EngineNavigationComponent::TtsFolder(const std::u16string& programFolder) {
  // Both "\Nav" and "\Nav\" give "\Nav\TTS\", and an empty folder gives "\TTS\".
  if (programFolder.empty() || (programFolder.back() != u'\\' && programFolder.back() != u'/')) {
    return programFolder + u"\\TTS\\";
  }
  return programFolder + u"TTS\\";
}

bool EngineNavigationComponent::Create(AppCore& core) {
  String programFolder;
  programFolder.AssignModuleFolder();
  const std::u16string program = programFolder.GetWide() != nullptr ? programFolder.GetWide() : u"\\";
  // The host is built only once; a Create after Destroy, or after a failed Create, uses the same
  // one again.
  if (host_ == nullptr) {
    AppServices* services = AppServices::Get();
    SettingsStore* store = services != nullptr ? services->GetSettingsStore() : nullptr;
    std::u16string settingsFile;
    if (store != nullptr && store->GetRegistryFile().GetWide() != nullptr) settingsFile = store->GetRegistryFile().GetWide();
    settings_ = std::make_unique<SettingsStoreAccess>(store);
    // The host works on settings_ through a plain pointer. settings_ is declared before host_, so
    // it is destroyed after it.
    host_ = std::make_unique<NavEngineHost>(settings_.get(), settingsFile, program);
    host_->SetIconRegistry(catalogues_.icons);
    host_->SetPoiTypeCatalog(catalogues_.poiTypes);
    host_->SetTtiEventCatalog(catalogues_.ttiEventTypes);
    host_->SetMapCatalogues(catalogues_.files);
  }
  // The engine speaks the device's user-interface language, not the one chosen in the settings.
  if (host_->GetEngine() == nullptr) host_->SetLanguageCode(EngineLanguageCode().c_str());
  if (host_->GetEngine() == nullptr) {
    // The engine's threads post their calls for this thread from the start.
    host_->GetCallQueue().BindToInvoker(MainThreadInvoker::Instance());
    if (!host_->Create()) return false;
  }
  // The flag stands for all the wiring below, not just the switch. Without this return a second
  // Create would add the volume control to the position manager again.
  if (switchHandedOut_) return true;  // wired by an earlier Create

  // The result is not checked: when the port cannot be opened the switch is still handed out, and
  // its writes merely answer that the port is not open.
  btu_.Open();
  if (SoundService* sound = GetSoundManager()) {
    sound->SetPlaybackListener(&btu_);
    sound->LoadTtsLingware(String(TtsFolder(program).c_str()));
  }
  if (SoundPlayer* player = GetSoundPlayer()) player->SetPlaybackListener(&btu_);
  switchHandedOut_ = true;

  // Runs after the host's Create has succeeded, since the guidance belongs to the engine.
  powerSave_.SetGuidance(host_->GetEngine()->GetGuidanceInfo());
  PositionComponent* position = core.GetPosition();
  // Remembered so that Destroy takes the listener off the same manager without asking the core
  // again.
  positions_ = position != nullptr ? position->GetPositionManager() : nullptr;
  powerSave_.SetPositionManager(positions_);
  // The screen component puts the engine's position feed on the position manager.
  if (positions_ != nullptr) positions_->AddListener(speedVolume_.get());
  expiryTimer_.SetEngine(host_->GetEngine());
  return true;
}

bool EngineNavigationComponent::Start(AppCore& core) {
  if (host_ == nullptr || host_->GetEngine() == nullptr) return false;
  TmcComponent* tmc = core.GetTmc();
  const UnitManager* units = UnitManager::Instance();
  // Without a TMC component the receiver counts as closed, and without a unit manager the mode is
  // 0.
  const bool started = host_->Start(tmc != nullptr && tmc->IsReceiverOpen(), units != nullptr ? units->GetUnitMode() : 0);
  // The flag keeps the manager's answer, so a repeated Start does not add the timer twice and a
  // refused one is tried again. Timer and power saving start even when the engine reports failure.
  if (!expiryAdded_) expiryAdded_ = TimerManager::Instance()->Add(&expiryTimer_);
  powerSave_.Start();
  return started;
}

void EngineNavigationComponent::Destroy(AppCore&) {
  powerSave_.Stop();
  if (expiryAdded_) TimerManager::Instance()->Remove(&expiryTimer_);
  expiryAdded_ = false;
  // Taken away after the timer is removed, so a later tick would find no engine and do nothing.
  expiryTimer_.SetEngine(nullptr);
  if (positions_ != nullptr) positions_->RemoveListener(speedVolume_.get());
  positions_ = nullptr;
  powerSave_.SetPositionManager(nullptr);
  // Deletes the prompter as well, after power saving has let go of it.
  SetVoicePrompter(nullptr);
  powerSave_.SetGuidance(nullptr);
  if (switchHandedOut_) {
    // Both sound services must drop their pointer to the switch before its port closes, as they
    // would otherwise go on switching a closed port.
    if (SoundService* sound = GetSoundManager()) sound->SetPlaybackListener(nullptr);
    if (SoundPlayer* player = GetSoundPlayer()) player->SetPlaybackListener(nullptr);
    switchHandedOut_ = false;
    btu_.Close();
  }
  if (host_ != nullptr) {
    // Comes last, because the helpers above refer to parts of the engine.
    host_->Stop();
    // The invoker ends with the program core, before the host does.
    host_->GetCallQueue().BindToInvoker(nullptr);
  }
}

void EngineNavigationComponent::ClearIconRegistry() {
  if (catalogues_.files != nullptr) catalogues_.files->ClearIcons();
}

PositionFeedAdapter* EngineNavigationComponent::GetPositionFeed() {
  return host_ != nullptr ? &host_->GetPositionFeed() : nullptr;
}

SoundPlayer* EngineNavigationComponent::GetSoundPlayer() {
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetSoundPlayer() : nullptr;
}

SoundService* EngineNavigationComponent::GetSoundManager() {
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetSoundManager() : nullptr;
}

void EngineNavigationComponent::SetVoicePrompter(VoicePrompter* prompter) {
  // Handing in the current prompter again must change nothing; going on would delete the very
  // object that is to be kept.
  if (prompter == prompter_) return;
  // Power saving gets the new prompter before the old one is deleted, so it does not hold a
  // dangling pointer in between.
  powerSave_.SetVoicePrompter(prompter);
  delete prompter_;
  prompter_ = prompter;
}

TmcInputListener* EngineNavigationComponent::GetTmcInputAdapter() {
  return host_ != nullptr ? &host_->GetTmcInputAdapter() : nullptr;
}

TmcInputEvents* EngineNavigationComponent::GetTmcInputEvents() {
  // The same adapter object as GetTmcInputAdapter, seen through its other interface; it belongs to
  // the host and is not the caller's to delete.
  return host_ != nullptr ? &host_->GetTmcInputAdapter() : nullptr;
}
