#include "destination/screens/SavePositionInput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame/PositionManager.h"
#include "app/screen/ISkinHost.h"
#include "destination/keyboard/KeyboardBase.h"
#include "destination/screens/ListMaintenanceAccess.h"
#include "foundation/StringTokenizer.h"

namespace {

// How a position straight from the vehicle is located.
constexpr std::int32_t kGeocodeFromPosition = 1;

CalendarTime LocalNow() {
  CalendarTime now;
  now.SetToLocalNow();
  return now;
}

}  // namespace

SavePositionInput::SavePositionInput() : clock_(LocalNow) {}

void SavePositionInput::BindToMapUnit(IFunctionUnit* unit, ISkinHost* host, PositionManager* positions) {
  SetSkinHost(host);
  SetUnit(unit);
  if (positions != nullptr) {
    SetPositionSource([positions] { return positions->GetLastValidPosition(); });
  }
  Init();
  // Typing while the vehicle moves shows the driving hint instead of the keyboard.
  WatchDriving(positions);
}

void SavePositionInput::Init() {
  KeyboardInputBase::Init();
  if (keyboard_ != nullptr) keyboard_->SetResultSource(&completionSource_);
}

void SavePositionInput::SetBlockMode(const char* blockSpec) {
  KeyboardInputBase::SetBlockMode(blockSpec);
  // The keyboard attached for this opening belongs to the pool: it must not ask another
  // entry's source for completions of a name.
  if (keyboard_ != nullptr) keyboard_->SetResultSource(&completionSource_);
  if (blockSpec == nullptr) return;
  StringTokenizer tokens(kMaxSpecTokens + 1);
  const int count = tokens.Split(blockSpec);
  if (count > 1) {
    if (std::strcmp(tokens.GetToken(1), "retrySavePos") == 0) {
      mode_ = kRetry;
    } else if (std::strcmp(tokens.GetToken(1), "savePos") == 0) {
      mode_ = kSavePosition;
    }
  }
  if (count > 2 && keyboard_ != nullptr && skinHost_ != nullptr) {
    // "904.phonekeyboard" reads as 904.
    const int title = std::atoi(tokens.GetToken(2));
    if (title > 0) keyboard_->SetHintText(skinHost_->GetSkinText(title));
  }
}

SkinForm* SavePositionInput::OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect) {
  SkinForm* form = KeyboardInputBase::OpenKeyboardArea(request, rect);
  // Each opening reads the position again: a confirmed name goes with the position of the
  // moment the keyboard opened.
  const PositionRecord position = positions_ ? positions_() : PositionRecord{};
  record_.latitude = position.latitude;
  record_.longitude = position.longitude;
  record_.geocodeType = kGeocodeFromPosition;
  recordHasFix_ = position.fixStatus == PositionRecord::kValidFix;
  if (mode_ == kSavePosition) {
    const std::string name = ProposedName(clock_ ? clock_() : LocalNow());
    record_.SetName(name.c_str());
    SetText(name.c_str());
    if (keyboard_ != nullptr) keyboard_->SetText(name.c_str());
  }
  return form;
}

void SavePositionInput::AcceptText(const char* text) {
  KeyboardInputBase::AcceptText(text);
  enteredText_ = text != nullptr ? text : "";
  Save();
}

void SavePositionInput::Save() {
  if (lists_ == nullptr) return;
  // Without a fix the record holds whatever the position manager held, such as (0, 0): such a
  // place is never stored.
  if (!recordHasFix_) return;
  lists_->SetSaveRecord(record_);
  if (enteredText_.empty()) return;
  if (lists_->SaveWithName(enteredText_.c_str(), false) != ListMaintenanceAccess::SaveResult::kNameTaken) return;
  // The name is taken: the list maintenance asks whether to replace that entry, and the record it
  // would store carries the name.
  lists_->SetPendingName(enteredText_.substr(0, kMaxQuestionName).c_str());
  record_.SetName(enteredText_.c_str());
  lists_->SetSaveRecord(record_);
  lists_->AskOverwrite();
}

std::string SavePositionInput::ProposedName(const CalendarTime& time) {
  char text[64];
  std::snprintf(text, sizeof(text), "%d.%d.%d, %d:%.2d", time.day, time.month, time.year, time.hour, time.minute);
  return text;
}
