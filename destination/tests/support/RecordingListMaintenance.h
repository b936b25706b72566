// A list maintenance unit for the keyboard tests: it holds the record about to be saved and the
// pending name, remembers the names saved (in memory) and, as a function unit, shows the
// overwrite question by its overlay, menu and area.
#pragma once

#include <string>
#include <vector>

#include "app/screen/FunctionUnit.h"
#include "destination/screens/ListMaintenanceAccess.h"
#include "foundation/TextFunctions.h"
#include "routing/DestinationRecord.h"

class RecordingListMaintenance : public FunctionUnit, public ListMaintenanceAccess {
 public:
  static constexpr std::size_t kMaxPendingName = 127;

  void SetScreenManager(IScreenManager* manager) { screenManager_ = manager; }
  void SetSaveRecord(const DestinationRecord& record) override {
    record_.CopyAssign(record);
    hasRecord_ = true;
  }
  void ClearSaveRecord() { hasRecord_ = false; }

  SaveResult SaveWithName(const char* name, bool force) override {
    if (name == nullptr || failWrites) return SaveResult::kNotWritten;
    const bool exists = NameExists(name);
    if (exists && !force) return SaveResult::kNameTaken;
    if (!exists) saved_.emplace_back(name);
    return SaveResult::kSaved;
  }
  // A store that takes nothing, as a full or read-only card.
  bool failWrites = false;
  void SetPendingName(const char* name) override {
    pendingName_ = name ? std::string(name).substr(0, kMaxPendingName) : std::string();
  }
  const DestinationRecord* GetPendingRecord() const override { return hasRecord_ ? &record_ : nullptr; }
  void AskOverwrite() override {
    SetOverlay(kOverwriteOverlay, false);
    SetMenuAndArea(kOverwriteMenu, kOverwriteArea);
  }

  bool NameExists(const char* name) const {
    for (const std::string& saved : saved_) {
      if (CompareTextsNoCase(saved.c_str(), name) == 0) return true;
    }
    return false;
  }
  const std::string& GetPendingName() const { return pendingName_; }
  const std::vector<std::string>& GetSavedNames() const { return saved_; }

 private:
  DestinationRecord record_;
  bool hasRecord_ = false;
  std::string pendingName_;
  std::vector<std::string> saved_;
};
