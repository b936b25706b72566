/*
 * Starts a program when the button's tap action arrives, then lets the base button handle the same
 * message. The path is put together at tap time by BuildPath from launch_, which comes from the
 * skin or from a registry value. For the registry button the constructor does the lookup and
 * Create decides what happens when it failed.
 */
#include "skin/LauncherButton.h"

#include <cstring>
#include <vector>

#include "foundation/DeviceEnvironment.h"
#include "foundation/RegistryReference.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "skin/SkinMessage.h"
#include "skin/SkinResourcePath.h"

namespace {

bool FileExists(const std::string& path) {
  // A length of -1 makes the conversion include the end mark, so the count is at least 1 for a
  // converted text and 0 means failure.
  const int length = ce::MultiByteToWideChar(ce::CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (length <= 0) return false;
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  ce::MultiByteToWideChar(ce::CP_ACP, 0, path.c_str(), -1, wide.data(), length);
  ce::WIN32_FIND_DATA data{};
  const ce::HANDLE found = ce::FindFirstFile(wide.c_str(), &data);
  if (found == ce::INVALID_HANDLE_VALUE) return false;
  ce::FindClose(found);
  return true;
}

}  // namespace

LauncherButton::LauncherButton(SkinNode* node, bool read) : SkinButton(node, true) {
  kind_ = kKind;
  if (!read) return;
  SetLaunch(GetProperty("launch"));
  SetParams(GetProperty("params"));
  SetLaunchType(GetProperty("launchtype"));
}

void LauncherButton::SetLaunchType(const char* text) { relative_ = text && std::strcmp(text, "relative") == 0; }

std::string LauncherButton::BuildPath() const {
  const std::string path = relative_ ? ResolveSkinFilePath(launch_.c_str(), nullptr) : launch_;
  // The path buffer holds 255 characters and the end mark.
  return path.size() < kPathCapacity ? path : std::string();
}

bool LauncherButton::HandleMessage(SkinMessage* message) {
  if (message && message->type == SkinMessage::kTapAction) {
    const std::string path = BuildPath();
    if (!path.empty()) LaunchProcess(path.c_str(), params_.c_str());
  }
  return SkinButton::HandleMessage(message);
}

// Passes false because "launch" here is only the part after the registry folder: a value "\Apps"
// with "nav.exe" gives "\Apps\nav.exe".
LaunchFromRegistryButton::LaunchFromRegistryButton(SkinNode* node) : LauncherButton(node, false) {
  kind_ = kKind;
  if (const char* reference = GetProperty("registry")) {
    std::vector<char> value(kValueCapacity, 0);
    if (ReadRegistryReference(reference, value.data(), value.size())) {
      found_ = true;
      const char* launch = GetProperty("launch");
      launch_ = value.data();
      if (launch) launch_ += std::string("\\") + launch;
    }
  }
  SetParams(GetProperty("params"));
}

int LaunchFromRegistryButton::Create() {
  const int result = LauncherButton::Create();
  // An existing fallback program wins over hiding. With neither, the button stays and launch_ is
  // empty, so a tap starts nothing.
  if (result == kCreated && !found_) {
    const char* fallback = GetProperty("LaunchOnNonExistentRegistryEntry");
    if (fallback && FileExists(fallback)) {
      launch_ = fallback;
    } else if (HasProperty("HideOnNonExistentRegistryEntry")) {
      Hide(false);
    }
  }
  return result;
}
