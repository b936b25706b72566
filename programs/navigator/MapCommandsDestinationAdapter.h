// The destination input as the map menu commands reach it beyond the destination controller's
// interface: the map view library cannot name the destination screens.
#pragma once

#include "destination/controller/DestinationSC.h"
#include "mapview/MapViewCommands.h"

class MapCommandsDestinationAdapter : public MapCommandsDestination {
 public:
  explicit MapCommandsDestinationAdapter(DestinationSC* destination) : destination_(destination) {}
  void SaveTourSnapshot() override { destination_->GetTourPlan().SaveSnapshot(); }
  void CancelRunningJob() override { destination_->CancelRunningJob(); }
  void SyncTourMode() override { destination_->SyncTourMode(); }
  int GetTourMode() override { return destination_->GetTourPlan().GetMode(); }
  void GotoState(int state) override { destination_->GotoState(state, true, false); }
  void SetListEntryFlag() override { destination_->SetListEntryFlag(true); }
  void ClearAssistedInputFlag() override { destination_->SetAssistedInput(false); }
  void StartCategorySearch(const PoiTypeRangeList& ranges) override { destination_->StartPoiSearchAround(ranges); }

 private:
  DestinationSC* destination_;
};
