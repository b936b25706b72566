// The RDS-TMC receiver as the settings screens see it: whether it is open and has found a station,
// and the station notices (7 found, 8 lost) among the reports that the TMC service hands to its
// listeners.
#pragma once

#include "app/TmcInputAdapter.h"
#include "app/TmcNotification.h"

class TmcComponent;

// A TMC service listener that only cares which station notices arrive.
class TmcStationListener : public TmcInputListener {
 public:
  static constexpr int kStationFound = TmcNotification::kFound;
  static constexpr int kStationLost = TmcNotification::kLost;

  void OnData(TmcRecordList* /*records*/) override {}
  void OnStationInfo(const TmcNotification& notification) override { OnStationNotice(notification.id); }
  TmcInputAdapter* GetAdapter() override { return nullptr; }
  virtual void OnStationNotice(int notification) = 0;
};

// Open, with a non-zero receiver state (a station is tuned).
bool IsTmcStationFound(TmcComponent* tmc);
