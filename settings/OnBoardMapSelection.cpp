#include "settings/OnBoardMapSelection.h"

#include <algorithm>
#include <cstdio>

#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/MapFileInfoList.h"
#include "navengine/NavEngineApi.h"
#include "settings/SettingsScreens.h"
#include "skin/VirtualDataTextListBox.h"

namespace {

// The text cut to what a buffer of `size` bytes holds with its terminator.
std::string Bounded(const char* text, std::size_t size) {
  std::string bounded = text ? text : "";
  if (bounded.size() > size - 1) bounded.resize(size - 1);
  return bounded;
}

}  // namespace

// ---- The list.

std::string OnBoardMapConfigArea::EntryText(const MapFileInfo& file) {
  char size[32];
  std::snprintf(size, sizeof size, " %1.3fMB", static_cast<double>(static_cast<float>(file.GetSize()) * (1.0f / 1048576.0f)));
  // A long name is cut, never the size after it.
  const std::size_t room = kMaxEntryText - 1 - std::char_traits<char>::length(size);
  std::string text = file.GetName();
  if (text.size() > room) text.resize(room);
  return text + size;
}

GuidanceInfo* OnBoardMapConfigArea::Guidance() const { return engine_ ? engine_->GetGuidanceInfo() : nullptr; }

int OnBoardMapConfigArea::GetEntries(int first, int count, std::vector<std::string>& texts) {
  GuidanceInfo* guidance = Guidance();
  if (!guidance || first < 0) return 0;
  ScopedLock hold(guidance->lock);
  const int size = guidance->mapFiles.GetCount();
  int added = 0;
  for (int index = first; index < first + count && index < size; ++index) {
    const MapFileInfo* file = guidance->mapFiles.GetAt(index);
    if (!file) break;
    texts.push_back(EntryText(*file));
    ++added;
  }
  return added;
}

int OnBoardMapConfigArea::GetEntryCount() {
  GuidanceInfo* guidance = Guidance();
  if (!guidance) return 0;
  ScopedLock hold(guidance->lock);
  return guidance->mapFiles.GetCount();
}

int OnBoardMapConfigArea::OnShow() {
  list_ = dynamic_cast<VirtualDataTextListBox*>(FindFormElement(this, kListElement));
  if (list_) {
    list_->SetDataProvider(this);
    list_->ScrollTo(info_.top);
    list_->Select(info_.selected, false);
  }
  return ScreenForm::OnShow();
}

void OnBoardMapConfigArea::OnStore() {
  if (!list_) return;
  info_.top = list_->GetFirstVisible();
  // The index in the whole list, not on the page shown.
  info_.selected = list_->GetEntryCount() > 0 ? list_->GetSelectedIndex() : -1;
  list_ = nullptr;
}

void OnBoardMapConfigArea::OnHide() {
  // The list's elements may be gone by now (a form is unbound from its root as the root goes):
  // where the list stood was stored before the form was closed.
  list_ = nullptr;
  if (GuidanceInfo* guidance = Guidance(); guidance && info_.selected >= 0) {
    ScopedLock hold(guidance->lock);
    if (info_.selected >= guidance->mapFiles.GetCount()) {
      info_.referenceText.clear();
    } else if (const MapFileInfo* file = guidance->mapFiles.GetAt(info_.selected)) {
      info_.referenceText = Bounded(file->GetSecondName(), OnBoardMapInfo::kMaxText);
      info_.displayText = EntryText(*file);
    }
  }
  ScreenForm::OnHide();
}

// ---- The confirmation.

int OnBoardMapConfirmArea::OnShow() {
  if (SkinElement* text = FindFormElement(this, kTextElement)) text->SetText(info_.displayText.c_str(), true);
  return ScreenForm::OnShow();
}
