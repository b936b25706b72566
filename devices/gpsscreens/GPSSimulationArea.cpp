/*
 * Turns the latest position record into the texts of the simulation screen. OnLoad takes the
 * current record, writes the texts once and only then registers as a listener. From there
 * OnPosition stores a record in fix_ and posts kUpdate, and OnCallback answers that code with
 * UpdateTexts, so the elements are not touched on the reporting thread. fix_ is shared between
 * both sides and is guarded by lock_.
 */
#include "devices/gpsscreens/GPSSimulationArea.h"

#include <cstdio>
#include <string>

#include "app/TrackReplay.h"
#include "app/frame/PositionManager.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "skin/SkinContainer.h"

namespace {

std::string SkinTextOr(int number, const char* fallback) {
  SkinManager* skin = SkinManager::Instance();
  const char* text = skin != nullptr ? skin->GetText(number) : nullptr;
  // An empty skin text counts as missing, so the fallback is used for it too.
  return text != nullptr && *text != '\0' ? text : fallback;
}

}  // namespace

GPSSimulationArea::~GPSSimulationArea() {
  if (open_) OnUnload();
  MainThreadInvoker::Instance()->CancelForTarget(this);
}

void GPSSimulationArea::OnLoad() {
  ScreenForm::OnLoad();
  root_ = dynamic_cast<SkinContainer*>(GetRootContainer());
  // Read before AddListener: no record is delivered to this screen yet while lock_ is held around
  // the manager's call.
  if (positions_ != nullptr) {
    std::lock_guard<std::mutex> hold(lock_);
    fix_ = positions_->GetCurrentPosition();
  }
  open_ = true;
  UpdateTexts();
  if (positions_ != nullptr) positions_->AddListener(this);
}

void GPSSimulationArea::OnUnload() {
  open_ = false;
  // The listener goes before the queue is emptied; in the other order a record could post one more
  // update after the cancel.
  if (positions_ != nullptr) positions_->RemoveListener(this);
  MainThreadInvoker::Instance()->CancelForTarget(this);
  root_ = nullptr;
  ScreenForm::OnUnload();
}

void GPSSimulationArea::OnPosition(const PositionRecord& record) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    fix_ = record;
  }
  MainThreadInvoker::Instance()->Post(this, kUpdate, 0, 0, nullptr);
}

void GPSSimulationArea::OnCallback(std::int32_t code, std::int32_t, std::int32_t, void*) {
  if (code == kUpdate && open_) UpdateTexts();
}

void GPSSimulationArea::SetText(const char* name, const std::string& text) {
  SkinElement* element = root_ != nullptr ? root_->FindChildByName(name) : nullptr;
  if (element != nullptr) element->SetText(text.c_str(), true);
}

void GPSSimulationArea::UpdateTexts() {
  if (root_ == nullptr) return;
  // Held for the whole update, so that the texts come from one record and not from a mix of two.
  std::lock_guard<std::mutex> hold(lock_);
  char text[64];
  const std::string unknown = SkinTextOr(kUnknownText, kUnknown);
  // The lambda returns a std::string copy, so the one buffer can serve the next value; 48.1 with
  // "%.6f" gives "48.100000".
  const auto value = [&text, &unknown](bool valid, const char* format, double v) -> std::string {
    if (!valid) return unknown;
    std::snprintf(text, sizeof text, format, v);
    return text;
  };
  SetText("GPSLatitude", value(fix_.latitudeValid != 0, "%.6f", fix_.latitude));
  SetText("GPSLongitude", value(fix_.longitudeValid != 0, "%.6f", fix_.longitude));
  SetText("Speed", value(fix_.speedValid != 0, "%.1f", fix_.speed));
  // A negative hour marks a record without a time; 7, 5 and 9 are shown as "07:05:09".
  if (fix_.utc.hour >= 0) {
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", static_cast<int>(fix_.utc.hour), static_cast<int>(fix_.utc.minute),
                  static_cast<int>(fix_.utc.second));
    SetText("GPSTime", text);
  } else {
    SetText("GPSTime", unknown);
  }
  const std::string file = player_ != nullptr ? player_->GetTrackName() : std::string();
  SetText("FileName", file.empty() ? SkinTextOr(kNoFileText, kNoFile) : file);
}
