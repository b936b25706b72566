/*
 * Fills the information screen of a picked list entry and decides which of its buttons show.
 * OnLoad looks up the elements, sets up the buttons, registers for fixes and draws once; later
 * fixes lead to Refresh through the base's queued callback. Refresh lets the base write the shared
 * texts first, then puts its own icon, notice and button text over them. Elements are checked for
 * null before use, so a skin may leave some out.
 */
#include "destination/screens/DestinationInfoForm.h"

#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "foundation/SkinManager.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"

DestinationInfoForm::DestinationInfoForm(const DestinationRecord* destination, PositionManager* positions,
                                         bool storeAllowed)
    : storeAllowed_(storeAllowed) {
  // Only the pointer is kept and each refresh reads through it, so the record must live as long as
  // the form shows it.
  SetDestination(destination);
  SetPositionManager(positions);
}

PhoneDialer* DestinationInfoForm::FindDialer() const {
  // A lookup that is set has the last word: when it returns null, the program core is not asked.
  if (dialers_) return dialers_();
  NavAppObject* application = NavAppObject::Get();
  AppCore* core = application != nullptr ? application->GetCore() : nullptr;
  return core != nullptr ? core->IsDialerAvailable() : nullptr;
}

void DestinationInfoForm::UpdateDialButton() {
  if (dialButton_ == nullptr) return;
  const char* number = destination_ != nullptr ? destination_->GetPoiTelephoneNumber() : nullptr;
  // The dialer is looked up only once a non-empty number is known.
  if (number != nullptr && *number != '\0' && FindDialer() != nullptr) {
    dialButton_->Show(true);
  } else {
    dialButton_->Hide(true);
  }
}

void DestinationInfoForm::OnLoad() {
  ScreenForm::OnShow();
  infoText_ = Find("InfoText");
  moreInfoText_ = Find("MoreInfoText");
  beelineText_ = Find("BeelineText");
  dirInfoText_ = Find("DirInfoText");
  offboardIcon_ = Find("OffboardIcon");
  calcRouteButton_ = Find("CalcRouteButton");
  routeOptionsButton_ = Find("RouteOptionsButton");
  storeDestButton_ = Find("StoreDestButton");
  dialButton_ = Find("DialButton");
  UpdateDialButton();
  Listen();
  if (!storeAllowed_ && storeDestButton_ != nullptr) storeDestButton_->Hide(true);
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  if (SkinElement* alternative = root != nullptr ? root->FindChildById(kAlternativeElement) : nullptr) {
    if (alternativeAvailable_) {
      alternative->Enable(true);
    } else {
      alternative->Disable(true);
    }
  }
  Refresh();
}

void DestinationInfoForm::OnUnload() {
  // Comes before the pointers are cleared, so no queued refresh runs on a form that is being
  // unloaded.
  StopListening();
  infoText_ = moreInfoText_ = beelineText_ = dirInfoText_ = nullptr;
  offboardIcon_ = calcRouteButton_ = routeOptionsButton_ = storeDestButton_ = dialButton_ = nullptr;
  ScreenForm::OnHide();
}

void DestinationInfoForm::Refresh() {
  // For a tour stop the base leaves the distance and direction elements untouched, rather than
  // emptying them.
  RefreshTexts({.breakCity = true, .streetLineLimit = 49}, !tourElement_);
  if (infoText_ != nullptr && offboardIcon_ != nullptr && destination_ != nullptr) {
    if (destination_->origin == 0) {
      offboardIcon_->Show(true);
    } else {
      offboardIcon_->Hide(true);
    }
  }
  // What is missing matters more than the administrative area, which the notice replaces; a
  // notice cut in the middle of the name would name another street.
  if (!notice_.empty() && moreInfoText_ != nullptr) {
    // The off-road note's room beside it, when the note is not shown, is the notice's too.
    if (offboardIcon_ != nullptr && !offboardIcon_->IsVisible() && offboardIcon_->GetRight() > moreInfoText_->GetRight() &&
        offboardIcon_->GetY() == moreInfoText_->GetY()) {
      // Done before the measuring below, which then uses the wider room: a text at x 20 beside an
      // icon ending at 300 becomes 280 wide.
      moreInfoText_->SetWidth(offboardIcon_->GetRight() - moreInfoText_->GetX());
    }
    SkinCanvas* canvas = moreInfoText_->GetCanvas();
    // Without a canvas to measure with, or without a short form to fall back on, the full notice
    // is taken unmeasured.
    const bool fits = canvas == nullptr || shortNotice_.empty() ||
                      canvas->MeasureText(notice_.c_str(), moreInfoText_->GetFontId()) <= moreInfoText_->GetWidth();
    // RefreshTexts writes the area into this element on each refresh, so the notice has to be set
    // again after it.
    moreInfoText_->SetText(fits ? notice_.c_str() : shortNotice_.c_str(), true);
  }
  if (calcRouteButton_ != nullptr && routeOptionsButton_ != nullptr) {
    const char* text = SkinText(tourElement_ ? kAddStopText : kCalculateText);
    calcRouteButton_->SetText(text != nullptr ? text : "", false);
  }
}
