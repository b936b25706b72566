#include "destination/agents/StopOverListModel.h"

#include "destination/agents/StopOverListScreen.h"
#include "app/screen/ISkinHost.h"
#include "destination/controller/DestinationForms.h"
#include "skin/SkinForm.h"

StopOverListModel::~StopOverListModel() = default;

SkinForm* StopOverListModel::CreateForm(int, const AreaRect& rect) {
  auto* screen = new StopOverListScreen(*this);
  // A form the host could not open is deleted there: nothing is remembered of it.
  SkinForm* form = DestinationForms::OpenForm(host_, kFormName, screen, rect, screen);
  screen_ = form != nullptr ? screen : nullptr;
  return form;
}

void StopOverListModel::DestroyForm(int, SkinForm* form) {
  if (host_ != nullptr) host_->CloseForm(kFormName, 0);
  delete form;
  screen_ = nullptr;
}
