/*
 * Fills the record the workflow takes: a builder, when set, decides alone and its failure is
 * passed on; otherwise the held record is copied, in the area source only once SetEntry has run.
 */
#include "destination/controller/DestinationProviders.h"

#include "destination/controller/DestinationForms.h"

bool AreaProvider::FillRecord(DestinationRecord& record) {
  if (builder_ != nullptr) return builder_->BuildDestination(record);
  if (!hasEntry_) return false;
  record.CopyAssign(entry_);
  return true;
}

void AreaProvider::SetEntry(const DestinationRecord& entry) {
  entry_.CopyAssign(entry);
  hasEntry_ = true;
}

bool FreeTargetProvider::FillRecord(DestinationRecord& out) {
  if (builder_ != nullptr) return builder_->BuildDestination(out);
  out.CopyAssign(record);
  return true;
}
