// The screens that show one destination before the user acts on it: its address as one line from
// the form's address template, the bee-line distance and compass direction from the last valid
// fix, and its first-order area. RouteInfoScreen shows the controller's current destination
// ("ContinueRouteArea"); RouteInfoChoiceScreen the one taken from the external destination file
// ("ExternalDestinationArea").
//
// Fixes arrive on the position device's thread: a valid one is copied under the form's lock and a
// refresh is queued for the user-interface thread, which reads the copy under the same lock. On
// unload the form leaves the position manager first, so that no fix queues another refresh, and
// then drops the refreshes still queued.
#pragma once

#include <cstdint>
#include <functional>

#include "app/PositionRecord.h"
#include "app/screen/ScreenForm.h"
#include "destination/screens/AddressArguments.h"
#include "foundation/CriticalSection.h"
#include "foundation/ElementCallback.h"

class DestinationRecord;
class PositionManager;
class SkinContainer;
class SkinElement;
class UnitManager;

// What the information screens share: the fix, its lock, the text elements and the address line.
class DestinationInfoBase : public ScreenForm, public PositionListener, public ElementCallback {
 public:
  static constexpr int kBeelineText = 6050;
  static constexpr int kDirectionText = 6051;
  static constexpr int kAddressCapacity = 512;

  ~DestinationInfoBase() override;

  void SetDestination(const DestinationRecord* destination) { destination_ = destination; }
  void SetPositionManager(PositionManager* positions) { positions_ = positions; }
  // The program's unit manager unless set; without one distances are in kilometres.
  void SetUnitManager(UnitManager* units) { units_ = units; }

  // Position device's thread: a valid fix is kept and a refresh queued.
  void OnPosition(const PositionRecord& record) override;
  // User-interface thread: the queued refresh.
  void OnCallback(std::int32_t code, std::int32_t first, std::int32_t second, void* data) override;
  virtual void Refresh() = 0;

  // The last valid fix, copied under the lock.
  PositionRecord GetFix();

 protected:
  DestinationInfoBase() = default;

  SkinElement* Find(const char* name) const;
  // Registers with the position manager; Leave unregisters and drops the queued refreshes.
  void Listen();
  void StopListening();
  // Fills the texts from the destination under the lock; distance and direction only when
  // computeDistance is set and the position is known.
  void RefreshTexts(const AddressArguments::Options& options, bool computeDistance);
  static const char* SkinText(int number);

  const DestinationRecord* destination_ = nullptr;
  PositionManager* positions_ = nullptr;
  UnitManager* units_ = nullptr;
  SkinElement* infoText_ = nullptr;
  SkinElement* moreInfoText_ = nullptr;
  SkinElement* beelineText_ = nullptr;
  SkinElement* dirInfoText_ = nullptr;
  PositionRecord fix_;
  CriticalSection lock_;

 private:
  bool listening_ = false;
};

class RouteInfoScreen : public DestinationInfoBase {
 public:
  RouteInfoScreen() = default;
  void OnLoad() override;
  void OnUnload() override;
  void Refresh() override;
};

// The external destination's screen: a form of its own in the skin, the same behaviour.
class RouteInfoChoiceScreen : public RouteInfoScreen {
 public:
  RouteInfoChoiceScreen() = default;
  ~RouteInfoChoiceScreen() override = default;
};
