// The favourites' keeper until the list maintenance screens arrive: it holds the record about to
// be saved and the pending name, remembers the names saved (in memory) and, as a function unit,
// shows the overwrite question by its overlay, menu and area.
#pragma once

#include <string>
#include <vector>

#include "app/screen/FunctionUnit.h"
#include "destination/screens/ListMaintenanceAccess.h"
#include "routing/DestinationRecord.h"

class ListMaintenanceStandIn : public FunctionUnit, public ListMaintenanceAccess {
 public:
  // The pending name keeps at most this many characters.
  static constexpr std::size_t kMaxPendingName = 127;

  void SetScreenManager(IScreenManager* manager) { screenManager_ = manager; }
  void SetSaveRecord(const DestinationRecord& record) override;
  void ClearSaveRecord() { hasRecord_ = false; }
  // The save screen's title text and how often it was asked for; the screen itself comes with the
  // list maintenance screens.
  void SetTitle(int title) { title_ = title; }
  int GetTitle() const { return title_; }
  void OpenSaveScreen() { ++saveScreens_; }
  int GetSaveScreensOpened() const { return saveScreens_; }

  bool SaveWithName(const char* name, bool force) override;
  void SetPendingName(const char* name) override;
  const DestinationRecord* GetPendingRecord() const override { return hasRecord_ ? &record_ : nullptr; }
  void AskOverwrite() override;

  bool NameExists(const char* name) const;
  const std::string& GetPendingName() const { return pendingName_; }
  const std::vector<std::string>& GetSavedNames() const { return saved_; }

 private:
  DestinationRecord record_;
  bool hasRecord_ = false;
  std::string pendingName_;
  std::vector<std::string> saved_;
  int title_ = 0;
  int saveScreens_ = 0;
};
