/*
 * Keeps the last valid fix and turns it, with the destination, into the texts of the information
 * screens. OnPosition stores the fix and posts a callback, OnCallback calls the derived form's
 * Refresh, and that calls RefreshTexts with its own address options. The lock guards the fix
 * between the two threads. Listen and StopListening bracket the time in which fixes are taken, and
 * the forms call them from OnLoad and OnUnload.
 */
#include "destination/screens/RouteInfoScreen.h"

#include <string>

#include "app/frame/PositionManager.h"
#include "app/frame/UnitManager.h"
#include "engine/GeoCoord.h"
#include "engine/GeoMath.h"
#include "engine/MapPoint.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"

namespace {

// Kilometres per centimetre.
constexpr double kKmPerCm = 0.00001;
constexpr const char* kFont51 = " ^F51^";

}  // namespace

// Covers a form destroyed without OnUnload; after an OnUnload the listener is not removed a second
// time.
DestinationInfoBase::~DestinationInfoBase() { StopListening(); }

const char* DestinationInfoBase::SkinText(int number) {
  SkinManager* skin = SkinManager::Instance();
  return skin != nullptr ? skin->GetText(number) : nullptr;
}

SkinElement* DestinationInfoBase::Find(const char* name) const {
  auto* root = static_cast<SkinContainer*>(const_cast<DestinationInfoBase*>(this)->GetRootContainer());
  return root != nullptr ? root->FindChildByName(name) : nullptr;
}

void DestinationInfoBase::Listen() {
  // A second call does not register twice, and without a manager the flag stays false, so a later
  // call can still register. The manager must not be exchanged while listening, because
  // StopListening unregisters from the current one.
  if (positions_ == nullptr || listening_) return;
  positions_->AddListener(this);
  listening_ = true;
}

void DestinationInfoBase::StopListening() {
  // Once off the manager's list no fix queues a refresh, so the cancel drops the last ones.
  if (positions_ != nullptr && listening_) positions_->RemoveListener(this);
  listening_ = false;
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->CancelForTarget(this);
}

void DestinationInfoBase::OnPosition(const PositionRecord& record) {
  // A lost fix changes nothing: the screen goes on showing distance and direction from the last
  // valid position.
  if (record.fixStatus != PositionRecord::kValidFix) return;
  {
    LockGuard guard(&lock_);
    fix_ = record;
  }
  // Posted after the guard's block has ended, so the lock is held only for the copy.
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->Post(this, 0, 0, 0, nullptr);
}

void DestinationInfoBase::OnCallback(std::int32_t, std::int32_t, std::int32_t, void*) { Refresh(); }

PositionRecord DestinationInfoBase::GetFix() {
  LockGuard guard(&lock_);
  // The returned copy is made before the guard releases the lock.
  return fix_;
}

void DestinationInfoBase::RefreshTexts(const AddressArguments::Options& options, bool computeDistance) {
  if (infoText_ == nullptr || destination_ == nullptr) return;
  // Held to the end of the method, so one fix serves both distance and direction; a fix arriving
  // meanwhile waits in OnPosition.
  LockGuard guard(&lock_);
  const DestinationRecord& destination = *destination_;
  AddressArguments arguments(destination, options);
  std::string distance;
  if (computeDistance && fix_.latitudeValid && fix_.longitudeValid) {
    const GeoCoord here(fix_.latitude, fix_.longitude);
    const GeoCoord there(destination.latitude, destination.longitude);
    // For example, 1,234,500 cm times 0.00001 gives 12.345 km, which is converted to miles only in
    // imperial mode.
    double value = here.GreatCircleDistanceCm(there) * kKmPerCm;
    UnitManager* units = units_ != nullptr ? units_ : UnitManager::Instance();
    if (units != nullptr && units->GetUnitMode() == UnitManager::kImperial) value = UnitManager::KmToMiles(value);
    const char* symbol = units != nullptr ? units->GetLongUnitSymbol() : "km";
    distance = FormatBeelineNumber(value) + " " + (symbol != nullptr ? symbol : "");
    if (beelineText_ != nullptr) {
      const char* label = SkinText(kBeelineText);
      beelineText_->SetText((std::string(label != nullptr ? label : "") + kFont51 + distance).c_str(), true);
    }
    // Has to precede FormatAddress below, which takes the arguments for the address line. Without
    // a computed distance this argument is left as the constructor made it.
    arguments.Set(8, distance.c_str());
    if (dirInfoText_ != nullptr) {
      MapPoint from;
      MapPoint to;
      from.SetFromGeoCoord(here);
      to.SetFromGeoCoord(there);
      // The heading is taken between map points, not coordinates, and runs from the vehicle to the
      // destination; swapping the two would reverse the direction shown.
      const int heading = IntPointHeading(from.x, from.y, to.x, to.y);
      const char* label = SkinText(kDirectionText);
      const char* direction = SkinText(DirectionTextId(heading));
      dirInfoText_->SetText(
          (std::string(label != nullptr ? label : "") + kFont51 + (direction != nullptr ? direction : "")).c_str(), true);
    }
  }
  char line[kAddressCapacity];
  // When formatting fails, the element keeps the text it had.
  if (FormatAddress(GetRootContainer(), destination, arguments, AddressArguments::kInfoTemplate, line, sizeof line)) {
    infoText_->SetText(line, true);
  }
  if (moreInfoText_ != nullptr) moreInfoText_->SetText(destination.GetOrder1(), true);
}

void RouteInfoScreen::OnLoad() {
  ScreenForm::OnShow();
  infoText_ = Find("InfoText");
  beelineText_ = Find("BeelineText");
  moreInfoText_ = Find("MoreInfoText");
  dirInfoText_ = Find("DirInfoText");
  Listen();
  // Shows the address at once, without waiting for a first fix.
  Refresh();
}

void RouteInfoScreen::OnUnload() {
  StopListening();
  // With infoText_ null, RefreshTexts returns at once, so a Refresh after unloading touches no
  // element.
  infoText_ = beelineText_ = moreInfoText_ = dirInfoText_ = nullptr;
  ScreenForm::OnHide();
}

void RouteInfoScreen::Refresh() { RefreshTexts({.breakCity = true, .streetLineLimit = 50}, true); }
