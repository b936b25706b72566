/*
 * Builds and tears down the menu and the list form of the open-file screen as their form factory.
 * Each form is allocated here, opened through the skin host, and closed there before it is deleted
 * here. The pointer to the list form is kept while that form exists, which is how the selected
 * path can be asked for from outside.
 */
#include "app/frame/OpenFileArea.h"

#include <algorithm>
#include <cstring>

#include "app/frame/OpenFileForm.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "foundation/String.h"

namespace {

constexpr const char* kMenuForm = "OkCancelMenu";
constexpr const char* kAreaForm = "OpenFileArea";

}  // namespace

std::string OpenFileArea::TracksFolder() {
  String folder;
  folder.AssignModuleFolder();
  const String narrow(kEncodingNarrow, folder);
  // A std::string must not be built from null, so a missing text counts as empty.
  return std::string(narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "") + "Tracks";
}

void* OpenFileArea::Activate(void* context) {
  FunctionUnit::Activate(context);
  if (host_ != nullptr && host_->GetScreenManager() != nullptr) screenManager_ = host_->GetScreenManager();
  formFactory_ = this;
  menuType_ = kMenuType;
  areaType_ = kAreaType;
  return context;
}

void OpenFileArea::Deactivate() {
  if (screenManager_ != nullptr && screenManager_->GetCurrentScreen() == this) {
    screenManager_->Activate(nullptr, false, true);
  }
  FunctionUnit::Deactivate();
}

SkinForm* OpenFileArea::CreateMenu(int type, const AreaRect& rect) {
  if (type != kMenuType || host_ == nullptr) return nullptr;
  auto* form = new ScreenForm;
  // When the host refuses the form, it is still owned here and is deleted before null is returned.
  if (!host_->OpenForm(kMenuForm, form, &rect, nullptr, nullptr, nullptr, 1)) {
    delete form;
    return nullptr;
  }
  return form;
}

void OpenFileArea::DestroyMenu(int type, SkinForm* form) {
  if (type != kMenuType) return;
  if (host_ != nullptr) host_->CloseForm(kMenuForm, 0);
  delete form;
}

SkinForm* OpenFileArea::CreateArea(int type, const AreaRect&) {
  if (type != kAreaType || host_ == nullptr) return nullptr;
  auto* form = new OpenFileForm(TracksFolder(), "*.trk");
  form->SetPlaying(playing_);
  // Set before OpenForm, so the form can already be reached while it opens; a failure takes it
  // back.
  current_ = form;
  if (!host_->OpenForm(kAreaForm, form, nullptr, nullptr, nullptr, nullptr, 1)) {
    current_ = nullptr;
    delete form;
    return nullptr;
  }
  return form;
}

void OpenFileArea::DestroyArea(int type, SkinForm* form) {
  if (type != kAreaType) return;
  if (host_ != nullptr) host_->CloseForm(kAreaForm, 0);
  // Destroying another form leaves the current one reachable.
  if (form == current_) current_ = nullptr;
  delete form;
}

const char* OpenFileArea::GetSelectedPath() {
  if (current_ == nullptr) return nullptr;
  std::string selected;
  if (current_->GetSelectedPath(selected)) {
    // One byte stays free for the ending zero: a path of 300 bytes is cut to 255.
    const std::size_t length = std::min(selected.size(), kPathBytes - 1);
    std::memcpy(path_, selected.data(), length);
    path_[length] = 0;
  }
  return path_;
}
