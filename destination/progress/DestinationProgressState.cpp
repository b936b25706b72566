/*
 * Turns phase and mode into the two text ids and has the attached form redraw its texts after each
 * real change.
 */
#include "destination/progress/DestinationProgressState.h"

#include "destination/progress/DestinationProgressForm.h"

void DestinationProgressState::SetPhase(std::int32_t phase) {
  if (phase == phase_) return;
  phase_ = phase;
  titleTextId_ = phase == 2 ? kTitlePhase2 : phase == 3 ? kTitlePhase3 : kTitleDefault;
  // Update leaves the label alone for such a phase in mode 0, so it is reset here: phase 0 then
  // shows 10035, not the last phase's label.
  if (phase < 1 || phase > 3) labelTextId_ = kLabelCalculating;
  Update();
}

void DestinationProgressState::SetMode(std::int32_t mode) {
  if (mode == mode_) return;
  mode_ = mode;
  Update();
}

void DestinationProgressState::Update() {
  if (mode_ == 0 || mode_ == 1) {
    switch (phase_) {
      case 1:
        labelTextId_ = mode_ == 0 ? kLabelConnecting : kLabelCalculating;
        break;
      case 2:
        labelTextId_ = kLabelPhase2;
        break;
      case 3:
        labelTextId_ = kLabelPhase3;
        break;
      default:
        // Connecting outside a phase keeps the label; calculating shows the last phase's.
        if (mode_ == 1) labelTextId_ = kLabelPhase3;
        break;
    }
  } else {
    // Other modes ignore the phase for both texts.
    labelTextId_ = kLabelCalculating;
    titleTextId_ = kTitleDefault;
  }
  if (form_ != nullptr) form_->UpdateTexts();
}
