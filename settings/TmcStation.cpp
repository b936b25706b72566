/*
 * Checks the TMC component for null, then open, then receiver state.
 */
#include "settings/TmcStation.h"

#include "app/frame/AppComponents.h"

bool IsTmcStationFound(TmcComponent* tmc) {
  return tmc != nullptr && tmc->IsReceiverOpen() && tmc->GetReceiverState() != 0;
}
