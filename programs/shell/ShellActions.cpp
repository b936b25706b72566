/*
 * Carries out the skin's navigator actions: it writes the shell's values into the navigator's
 * registry text file, starts the navigator and ends the shell where the action asks for it.
 * OnAction picks the action by its exact name. The file is edited before the start, since the
 * navigator imports it when it starts. LaunchUB hands over language and zone each time and leaves
 * the shell running, while the other starts do so only when a restart is pending and then end the
 * shell.
 */
#include "programs/shell/ShellActions.h"

#include <cstring>

#include "foundation/AppServices.h"
#include "foundation/SkinManager.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Windows.h"
#include "programs/shell/MainScreenActions.h"
#include "programs/shell/RegFile.h"
#include "programs/shell/ShellLauncher.h"
#include "programs/shell/ShellSettings.h"

namespace {

// The bare sub-key is needed here, because RegFile::SetValue puts the product's header before it
// and the closing bracket after it.
const char16_t kSection[] = u"CommonSettings";

const char* SkinValue(const char* name) {
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->GetSkinOption(name) : nullptr;
}

std::string Narrow(const String& text) {
  const String narrow(kEncodingNarrow, text);
  return narrow.GetNarrow() ? narrow.GetNarrow() : "";
}

std::string ProgramFolder() {
  String folder;
  folder.AssignModuleFolder();
  return Narrow(folder);
}

void EndShell() {
  if (SkinManager* skin = SkinManager::Instance()) skin->RequestExit(0);
}

}  // namespace

std::string ShellActions::NavigatorRegFile() {
  const char* file = SkinValue("UBRegFile");
  AppServices* services = AppServices::Get();
  if (!file || !services) return {};
  // Folder and file name are joined as they stand, without adding a separator.
  return Narrow(services->GetSettingsFolder()) + file;
}

bool ShellActions::HandOverLanguageAndZone() {
  const char* frameName = SkinValue("UBFrameName");
  const std::string file = NavigatorRegFile();
  if (!settings_ || !frameName || file.empty()) return false;
  const String title(frameName);
  const String wideTitle(kEncodingWide, title);
  // A running navigator would later write its own file over these values, so nothing is handed
  // over.
  if (ce::FindWindow(u"SkinFrame", wideTitle.GetWide())) return false;
  const String path(file.c_str());
  // Results of the writes are not looked at; true means that the hand-over was attempted.
  RegFile::FormatDword(path, String(kSection), String(u"LangID"), static_cast<std::uint32_t>(settings_->GetLangId()));
  // A shell without a zone of its own leaves the navigator's zone alone.
  if (settings_->GetTimeZone() >= 0) {
    RegFile::FormatDword(path, String(kSection), String(u"TimeZone"),
                         static_cast<std::uint32_t>(settings_->GetTimeZone()));
  }
  return true;
}

void ShellActions::HandOverPendingChange() {
  if (settings_ && settings_->IsRestartPending()) HandOverLanguageAndZone();
}

bool ShellActions::LaunchUB() {
  const char* program = SkinValue("Urbexa");
  if (!program) return false;
  HandOverLanguageAndZone();
  ShellLauncher::Start(program, "");
  return false;
}

void ShellActions::LaunchUBDirect() {
  HandOverPendingChange();
  const char* program = SkinValue("Urbexa");
  const char* parameters = SkinValue("UrbexaParams");
  if (program) ShellLauncher::Start(program, parameters ? parameters : "");
  // The shell ends even when the skin names no program to start.
  EndShell();
}

void ShellActions::SaveMapAndStart() {
  HandOverPendingChange();
  const std::string file = NavigatorRegFile();
  if (!file.empty() && settings_) {
    const String path(file.c_str());
    if (const char* map = settings_->GetCurrentPsf()) {
      RegFile::FormatString(path, String(kSection), String(u"CurrentPsf"), String(map));
    } else {
      // Without a chosen map the line is removed, so that an earlier choice does not stay in the
      // file.
      RegFile::DeleteValue(path, String(kSection), String(u"CurrentPsf"));
    }
  }
  if (const char* program = SkinValue("Urbexa")) {
    // A path with a leading backslash is absolute and used as it is; another one, such as
    // "navi.exe", is taken from the shell's own folder.
    const std::string path = program[0] == '\\' ? std::string(program) : ProgramFolder() + program;
    const char* parameters = SkinValue("UrbexaParams");
    ShellLauncher::Start(path, parameters ? parameters : "");
  }
  // The navigator takes the screen meanwhile; the shell leaves afterwards.
  ce::Sleep(kEndDelayMs);
  // Reached only after the seven seconds of kEndDelayMs, during which this thread is blocked.
  EndShell();
}

bool ShellActions::OnAction(const char* action, SkinElement*) {
  if (!action) return false;
  if (std::strcmp(action, "Reboot") == 0) {
    HandOverPendingChange();
    // Set before the exit request, so that IsRebootRequested already answers true when the shell
    // winds down.
    reboot_ = true;
    EndShell();
    return true;
  }
  if (std::strcmp(action, "LaunchUB") == 0) return LaunchUB();
  if (std::strcmp(action, "Top") == 0) {
    BringShellToFront();
    return true;
  }
  if (std::strcmp(action, "LaunchUBDirect") == 0) {
    LaunchUBDirect();
    return true;
  }
  if (std::strcmp(action, "SaveMapAndStart") == 0) {
    SaveMapAndStart();
    return true;
  }
  if (std::strcmp(action, "KalDisp") == 0) {
    ce::TouchCalibrate();
    return true;
  }
  return false;
}
