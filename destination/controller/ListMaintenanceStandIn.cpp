/*
 * Keeps a copied record, a pending name and an in-memory list of names, in which two names that
 * differ only in case count as one.
 */
#include "destination/controller/ListMaintenanceStandIn.h"

#include "foundation/TextFunctions.h"

void ListMaintenanceStandIn::SetSaveRecord(const DestinationRecord& record) {
  record_.CopyAssign(record);
  hasRecord_ = true;
}

bool ListMaintenanceStandIn::NameExists(const char* name) const {
  for (const std::string& saved : saved_) {
    if (CompareTextsNoCase(saved.c_str(), name) == 0) return true;
  }
  return false;
}

bool ListMaintenanceStandIn::SaveWithName(const char* name, bool force) {
  if (name == nullptr) return false;
  const bool exists = NameExists(name);
  if (exists && !force) return false;
  // With force, a name already listed reports success but adds no second entry, and the spelling
  // saved first stays.
  if (!exists) saved_.emplace_back(name);
  return true;
}

void ListMaintenanceStandIn::SetPendingName(const char* name) {
  pendingName_ = name ? std::string(name).substr(0, kMaxPendingName) : std::string();
}

void ListMaintenanceStandIn::AskOverwrite() {
  SetOverlay(kOverwriteOverlay, false);
  SetMenuAndArea(kOverwriteMenu, kOverwriteArea);
}
