/*
 * Switches between the open-file screen and the screen it was opened from, and carries the chosen
 * track to the simulation. The remembered screen marks an open visit: without it "Open_Ok" and
 * "Open_Cancel" do nothing.
 */
#include "app/frame/OpenFileAction.h"

#include <strings.h>

#include "app/TrackReplay.h"
#include "app/frame/OpenFileArea.h"
#include "app/screen/IScreenManager.h"

namespace {

bool Is(const char* action, const char* name) { return action != nullptr && strcasecmp(action, name) == 0; }

}  // namespace

bool OpenFileAction::OnAction(const char* action, SkinElement*) {
  if (Is(action, "Open") && screenManager_ != nullptr && area_ != nullptr) {
    remembered_ = screenManager_->GetCurrentScreen();
    // Set before the area is shown, because CreateArea copies it into the new form.
    area_->SetPlayingPath(simulation_ != nullptr ? simulation_->GetTrackName() : std::string());
    screenManager_->Activate(area_, false, true);
    area_->SetArea(OpenFileArea::kAreaType);
  }
  if (Is(action, "Close") && simulation_ != nullptr) simulation_->Rewind();
  if (Is(action, "Open_Ok") && remembered_ != nullptr) {
    // Read before switching back, since the area answers null once its form is destroyed.
    if (simulation_ != nullptr && area_ != nullptr) simulation_->SetTrackFile(area_->GetSelectedPath());
    if (screenManager_ != nullptr) screenManager_->Activate(remembered_, false, true);
    remembered_ = nullptr;
  }
  if (Is(action, "Open_Cancel") && remembered_ != nullptr) {
    if (screenManager_ != nullptr) screenManager_->Activate(remembered_, false, true);
    remembered_ = nullptr;
  }
  return true;
}
