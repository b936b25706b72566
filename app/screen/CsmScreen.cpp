/*
 * Picks the first route job that has a message text, keeps it in currentJob_ and raises the unit
 * as an overlay. The menu and area forms are built when they are asked for through the form
 * factory, and the area form reads the job's text as it is shown. Activate has to run before
 * ShowPending, because the overlay change reaches the screen manager only through the pointer
 * taken there.
 */
#include "app/screen/CsmScreen.h"

#include <cstdlib>

#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "navengine/NavEngineApi.h"
#include "navengine/ObjectIdMap.h"
#include "foundation/SkinManager.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/SkinContainer.h"

namespace {

constexpr const char kMenuForm[] = "CSMOkCancelMenu";
constexpr const char kAreaForm[] = "CSMMessageArea";

}  // namespace

int CsmMessageForm::OnShow() {
  const int count = ScreenForm::OnShow();
  RouteJobBase* job = screen_.GetCurrentJob();
  auto* root = dynamic_cast<SkinContainer*>(GetElement());
  // Without a job, a container as root or a text, the element keeps the content it has.
  if (job && root) {
    if (SkinElement* message = root->FindChildByName("CSMMessage")) {
      if (const char* text = job->GetMessageText()) message->SetText(text, true);
    }
  }
  return count;
}

void* CsmScreen::Activate(void* context) {
  FunctionUnit::Activate(context);
  screenManager_ = host_ ? host_->GetScreenManager() : nullptr;
  menuType_ = 0;
  areaType_ = 1;
  formFactory_ = this;
  return context;
}

void CsmScreen::Deactivate() {
  // This must precede the base call, which sets screenManager_ to null and would leave no way to
  // give up the current screen.
  if (screenManager_ && screenManager_->GetCurrentScreen() == this) screenManager_->Activate(nullptr, false, true);
  FunctionUnit::Deactivate();
}

bool CsmScreen::ShowPending() {
  // Cleared first, so a search that finds nothing, or has no engine, leaves no former job as the
  // current one.
  currentJob_ = nullptr;
  if (!engine_) return false;
  ObjectIdMap jobs;
  engine_->CollectRouteJobs(false, &jobs);
  MapPosition position = jobs.GetMap().GetStartPosition();
  while (position && !currentJob_) {
    std::int32_t id = 0;
    RouteJobBase* job = nullptr;
    jobs.GetMap().GetNextAssoc(position, id, job);
    if (job && job->GetMessageText()) currentJob_ = job;
  }
  if (!currentJob_) return false;
  SetOverlay(kOverlayPriority, false);
  return true;
}

SkinForm* CsmScreen::CreateMenu(int type, const AreaRect&) {
  if (type != 0 || !host_) return nullptr;
  auto* form = new ScreenForm();
  host_->OpenForm(kMenuForm, form, nullptr, nullptr, nullptr, nullptr, 1);
  return form;
}

void CsmScreen::DestroyMenu(int type, SkinForm* form) {
  if (type != 0) return;
  // The form is closed by name while its controller object still exists; the object is deleted
  // even without a host.
  if (host_) host_->CloseForm(kMenuForm, 0);
  delete form;
}

SkinForm* CsmScreen::CreateArea(int type, const AreaRect&) {
  if (type != 1 || !host_) return nullptr;
  auto* form = new CsmMessageForm(*this);
  host_->OpenForm(kAreaForm, form, nullptr, nullptr, nullptr, nullptr, 1);
  return form;
}

void CsmScreen::DestroyArea(int type, SkinForm* form) {
  if (type != 1) return;
  if (host_) host_->CloseForm(kAreaForm, 0);
  delete form;
}

bool CsmScreen::OnAction(const char* action, SkinElement*) {
  if (!action || !*action) return false;
  // A text without leading digits gives 0 and lands in the default branch, which still counts as
  // handled.
  switch (std::atoi(action)) {
    case 100:
      if (currentJob_) currentJob_->AcknowledgeMessage();
      ClearOverlay();
      if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("MapTurnToggle", nullptr, nullptr);
      break;
    case 101:
      // Closes without acknowledging, unlike 100.
      ClearOverlay();
      break;
    case 111:
      ShowPending();
      break;
    default:
      break;
  }
  return true;
}
