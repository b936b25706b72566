/*
 * Supplies the area form of the main-menu screen and picks its skin form by area type and by
 * whether the position is simulated. CreateArea records the chosen name and DestroyArea closes the
 * form by it, so the two work as a pair. The sub-form looks at the guidance state each time it is
 * shown to decide on the focus.
 */
#include "app/screen/MainMenuArea1.h"

#include "app/screen/DestinationController.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "engine/Lockable.h"
#include "navengine/NavEngineApi.h"
#include "guidance/GuidanceInfo.h"
#include "skin/SkinContainer.h"

namespace {

constexpr const char kNoFunctionForm[] = "MainMenuNoFunctionArea";

bool GuidanceRunning(NavEngineApi* engine) {
  GuidanceInfo* info = engine ? engine->GetGuidanceInfo() : nullptr;
  if (!info) return false;
  // The lock is optional; when present it is held just for reading the flag.
  if (info->lock) info->lock->Lock();
  const bool running = info->guidanceRunning != 0;
  if (info->lock) info->lock->Unlock();
  return running;
}

}  // namespace

int MainMenuSubform::OnShow() {
  if (GuidanceRunning(engine_)) {
    if (auto* root = dynamic_cast<SkinContainer*>(GetElement())) {
      if (SkinElement* element = root->FindChildById(MainMenuArea1::kGuidanceFocusElement)) element->SetFocus();
    }
  }
  return 0;
}



void* MainMenuArea1::Activate(void* context) {
  FunctionUnit::Activate(context);
  areaType_ = 1;
  screenManager_ = host_ ? host_->GetScreenManager() : nullptr;
  formFactory_ = this;
  return context;
}

void MainMenuArea1::Deactivate() {
  // Done while screenManager_ is still set, since the base call clears it.
  if (screenManager_ && screenManager_->GetCurrentScreen() == this) screenManager_->Activate(nullptr, false, true);
  FunctionUnit::Deactivate();
}

void MainMenuArea1::OnEnter() {
  if (destination_) destination_->RestorePendingMapView();
}

SkinForm* MainMenuArea1::CreateArea(int type, const AreaRect&) {
  if (!host_) return nullptr;
  if (type >= 0 && type <= 2) {
    auto* form = new MainMenuSubform(engine_);
    subform_ = form;
    // Stopping comes before the query, so the form name reflects the state after the attempt to
    // stop.
    if (destination_) destination_->StopSimulationIfActive();
    // Kept in the member because the simulation state may differ by the time the form is closed.
    areaFormName_ = destination_ && destination_->IsPositionSimulated() ? "MainMenuArea2" : "MainMenuArea1";
    host_->OpenForm(areaFormName_.c_str(), form, nullptr, nullptr, nullptr, nullptr, 1);
    return form;
  }
  if (type == 3) {
    auto* form = new ScreenForm();
    subform_ = form;
    host_->OpenForm(kNoFunctionForm, form, nullptr, nullptr, nullptr, nullptr, 1);
    return form;
  }
  return nullptr;
}

void MainMenuArea1::DestroyArea(int type, SkinForm* form) {
  if (type < 0 || type > 3) return;
  if (host_) host_->CloseForm(type == 3 ? kNoFunctionForm : areaFormName_.c_str(), 0);
  // A sub-form created in the meantime stays recorded when an older one is destroyed.
  if (subform_ == form) subform_ = nullptr;
  delete form;
}
