/*
 * Ties the observer registration to the element's life and turns each notification into a posted
 * event, so that the repaint happens in OnUserEvent and not inside the notifier's call.
 */
#include "guidanceui/StatusElement.h"

#include "guidanceui/GuidanceRepaintEvent.h"
#include "mapview/GpsStatusObservable.h"

StatusElement::~StatusElement() {
  if (observable_ != nullptr) observable_->Detach(this);
}

int StatusElement::Create() {
  const int result = SkinElement::Create();
  // A failed base Create leaves the element unattached.
  if (result != kCreated) return result;
  if (observable_ != nullptr) observable_->Attach(this);
  return kCreated;
}

void StatusElement::Destroy() {
  // Detached first, so that no new notification finds the element half torn down.
  if (observable_ != nullptr) observable_->Detach(this);
  SkinElement::Destroy();
}

void StatusElement::Update() { PostEvent(new GuidanceRepaintEvent()); }

void StatusElement::OnUserEvent(SEV_USER*) { Invalidate(); }
