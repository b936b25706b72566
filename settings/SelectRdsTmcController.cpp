/*
 * Keeps the receiver's latest station text and two health values and pushes them into the screen's
 * text and icons. Reports arrive through OnStationInfo whether or not a form is open; CreateForm
 * then shows the kept values in the new form. The two icon functions compute a state from health,
 * state count and current state alone, so SetIconState can take either as a pointer.
 */
#include "settings/SelectRdsTmcController.h"

#include <algorithm>

#include "app/TmcNotification.h"
#include "app/screen/ISkinHost.h"
#include "settings/SelectRdsTmc.h"
#include "settings/SettingsScreens.h"
#include "skin/NStateIcon.h"
#include "skin/SkinElement.h"

namespace {

constexpr char kFormName[] = "SelectRdsTmc";
constexpr int kFullSignal = 100;
constexpr int kNoSignal = 10;

void SetIconState(SkinForm* form, int id, int (*state)(int, int, int), int health) {
  auto* icon = dynamic_cast<NStateIcon*>(FindFormElement(form, id));
  if (icon == nullptr) return;
  icon->SetState(state(health, icon->GetStateCount(), icon->GetState()), true);
}

}  // namespace

SelectRdsTmcController::~SelectRdsTmcController() { delete form_; }

int SelectRdsTmcController::ReceptionIconState(int health, int states, int current) {
  const int state = TmcNotification::ReceptionIconState(health, states);
  // A negative result means that no state fits, and the icon stays as it is.
  return state < 0 ? current : state;
}

int SelectRdsTmcController::SignalIconState(int health, int states, int current) {
  if (states < 2) return current;
  if (health <= kNoSignal) return 0;
  if (health == kFullSignal) return states - 1;
  // With more states than levels a step would be 0: every level then has a state of its own.
  const int step = std::max(1, (kFullSignal - kNoSignal) / (states - 1));
  // With 5 states the step is 90 / 4 = 22: health 11 gives 1, 55 gives 45 / 22 + 1 = 3, and 99
  // gives 5, which the clamp brings down to 4.
  return std::clamp((health - kNoSignal) / step + 1, 0, states - 1);
}

SkinForm* SelectRdsTmcController::CreateForm(int, const AreaRect& rect) {
  delete form_;
  form_ = new SelectRdsTmc(*this);
  if (host_ != nullptr) host_->OpenForm(kFormName, form_, &rect, form_, nullptr, nullptr, 1);
  // form_ has to be set by now, because both calls do nothing without it.
  if (station_) ShowStation(*station_);
  ShowHealth();
  return form_;
}

void SelectRdsTmcController::DestroyForm(int, SkinForm*) {
  if (form_ == nullptr) return;
  if (host_ != nullptr) host_->CloseForm(kFormName, 0);
  delete form_;
  form_ = nullptr;
}

void SelectRdsTmcController::OnStationInfo(const TmcNotification& notification) {
  if (notification.id == TmcNotification::kFound || notification.id == TmcNotification::kLost) {
    // The station went or the tuner only now became ready: the screen shows no station, but the
    // last one is kept for the next opening.
    if (SkinElement* text = form_ != nullptr ? FindFormElement(form_, kStationText) : nullptr) text->SetText(" ", true);
    // The health values of these two notifications are not taken over, so the icons keep their
    // state.
    return;
  }
  if (notification.id == TmcNotification::kStation) {
    ShowStation(notification.text);
    station_ = notification.text;
  }
  tmcHealth_ = notification.tmcHealth;
  rdsHealth_ = notification.rdsHealth;
  ShowHealth();
}

void SelectRdsTmcController::ShowStation(const std::string& text) {
  // An empty text leaves the shown station in place.
  if (form_ == nullptr || text.empty()) return;
  if (SkinElement* element = FindFormElement(form_, kStationText)) element->SetText(text.c_str(), true);
}

void SelectRdsTmcController::ShowHealth() {
  if (form_ == nullptr) return;
  SetIconState(form_, kReceptionIcon, &ReceptionIconState, tmcHealth_);
  SetIconState(form_, kSignalIcon, &SignalIconState, rdsHealth_);
}
