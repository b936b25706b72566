/*
 * Brings the shell up and takes it down. Start loads the settings, registers the action targets,
 * makes sure the navigator's settings file has content, settles the language and then loads the
 * skin and shows the first screen. The order matters: the language may be read from the restored
 * file, and the skin texts depend on the language. Start returns false as soon as a required step
 * fails; Stop unloads the skin and removes the targets.
 */
#include "programs/shell/ShellApp.h"

#include <cstdint>
#include <string>

#include "foundation/AppServices.h"
#include "foundation/LanguageTable.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "platform/Files.h"
#include "programs/shell/RegFile.h"
#include "programs/shell/ShellActions.h"

namespace {

// Skin text that decides the first screen: present and not empty, it opens the map selection.
constexpr int kMapSelectionText = 8006;
const char16_t kNavigatorFile[] = u"velomar.reg";
const char16_t kFactoryFile[] = u"velomar_orig.reg";
const char16_t kNavigatorSection[] = u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings";

std::string Narrow(const String& text) {
  const String narrow(kEncodingNarrow, text);
  return narrow.GetNarrow() ? narrow.GetNarrow() : "";
}

std::u16string Wide(const String& text) {
  const String wide(kEncodingWide, text);
  return wide.GetWide() ? std::u16string(wide.GetWide()) : std::u16string();
}

}  // namespace

ShellApp::ShellApp(ShellActions& actions) : screens_(settings_, main_), factoryReset_(actions) {
  // The screens take main_ in their constructor, so the way back from main_ can only be set
  // afterwards.
  main_.SetScreens(&screens_);
}

ShellApp::~ShellApp() = default;

// Tries the language file, then the navigator's `LangID`, then the device's language; index is
// written only on success.
bool ShellApp::ChooseLanguage(const String& programFolder, const String& settingsFolder, int& index) {
  std::uint32_t value = 0;
  if (!LanguageTable::ReadLanguageRegFile(settingsFolder, value)) {
    const String navigatorFile = String::Concat(String(kEncodingWide, settingsFolder), String(kNavigatorFile));
    // Zero stands for "no language found" and leads to the device's language below.
    if (!RegFile::ReadDword(navigatorFile, String(kNavigatorSection), String(u"LangID"), value)) value = 0;
  }
  if (value == 0) value = LanguageTable::DeviceLanguageIndex();
  const std::uint32_t chosen = LanguageTable::ChooseAvailable(programFolder, value);
  // The chosen language is checked as well, since the choice may still be one that is not
  // installed.
  if (!LanguageTable::IsLanguageAvailable(programFolder, chosen)) return false;
  index = static_cast<int>(chosen);
  return true;
}

void ShellApp::RestoreNavigatorSettings(const String& programFolder, const String& settingsFolder) {
  const std::u16string target = Wide(settingsFolder) + kNavigatorFile;
  const ce::HANDLE file =
      ce::CreateFile(target.c_str(), ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr, ce::OPEN_EXISTING, 0, nullptr);
  // Stays 0 when the file does not exist, so a missing and an empty file are treated alike. Empty
  // ones do occur: RegFile creates the file when it merely tries to read it.
  ce::DWORD size = 0;
  if (file != ce::INVALID_HANDLE_VALUE) {
    size = ce::GetFileSize(file, nullptr);
    // Closed before the copy, because the handle shares the file for reading only and would block
    // writing to it.
    ce::CloseHandle(file);
    if (size != 0 && size != ce::INVALID_FILE_SIZE) return;
  }
  const std::u16string source = Wide(programFolder) + kFactoryFile;
  // A read-only factory copy gives a writable settings file.
  if (ce::CopyFile(source.c_str(), target.c_str(), ce::FALSE)) {
    ce::SetFileAttributes(target.c_str(), ce::FILE_ATTRIBUTE_NORMAL);
  }
}

bool ShellApp::Start() {
  AppServices* services = AppServices::Get();
  SkinManager* skin = SkinManager::Instance();
  if (!services || !skin) return false;
  settings_.Load(services->GetSettingsStore());
  skin->RegisterActionTarget(MainScreenActions::kTargetName, &main_);
  skin->RegisterActionTarget(FactoryResetAction::kTargetName, &factoryReset_);

  String programFolder;
  programFolder.AssignModuleFolder();
  const String& settingsFolder = services->GetSettingsFolder();
  // Must come before ChooseLanguage, whose RegFile read would otherwise find no `LangID` to use.
  RestoreNavigatorSettings(programFolder, settingsFolder);
  int language = 0;
  if (!ChooseLanguage(programFolder, settingsFolder, language)) return false;
  settings_.SetLangId(language);
  LanguageTable::UseCodePageOf(static_cast<std::uint32_t>(language));
  const String resourceFolder = LanguageTable::ResourceFolder(static_cast<std::uint32_t>(language));
  skin->SetSkinTexts(Narrow(programFolder).c_str(), Narrow(resourceFolder).c_str());

  if (!screens_.LoadSkin()) return false;
  const char* selection = skin->GetText(kMapSelectionText);
  screens_.ShowScreen(selection && *selection ? ShellScreens::kMapSelection : ShellScreens::kMain);
  return true;
}

void ShellApp::Stop() {
  screens_.UnloadSkin();
  if (SkinManager* skin = SkinManager::Instance()) {
    // Removes the target only if it is still this object's own; one registered by another object
    // under the same name stays.
    if (skin->FindActionTarget(MainScreenActions::kTargetName) == &main_) {
      skin->UnregisterActionTarget(MainScreenActions::kTargetName);
    }
    if (skin->FindActionTarget(FactoryResetAction::kTargetName) == &factoryReset_) {
      skin->UnregisterActionTarget(FactoryResetAction::kTargetName);
    }
  }
}
