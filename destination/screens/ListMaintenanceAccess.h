// What the address keyboard needs of the list maintenance unit when a typed name is to become a
// favourite: the one pending save, its name when the name is already taken, and the question
// whether to overwrite. User-interface thread.
#pragma once

class DestinationRecord;

class ListMaintenanceAccess {
 public:
  // The overwrite question: an overlay of this priority (not modal) over menu 0 and area 8.
  static constexpr int kOverwriteOverlay = 2147483646;
  static constexpr int kOverwriteMenu = 0;
  static constexpr int kOverwriteArea = 8;

  enum class SaveResult {
    kSaved,
    kNameTaken,   // another favourite has the name: nothing was stored, the user is to be asked
    kNotWritten,  // the store did not take it (a full or read-only card): the old favourite stays
  };

  virtual ~ListMaintenanceAccess() = default;
  // The record the next save stores; a copy is kept.
  virtual void SetSaveRecord(const DestinationRecord& record) = 0;
  // Stores the pending favourite under the name; without force a name that exists (compared
  // without regard to case) is not overwritten.
  virtual SaveResult SaveWithName(const char* name, bool force) = 0;
  virtual void SetPendingName(const char* name) = 0;
  // The record the next save stores; null while none is pending.
  virtual const DestinationRecord* GetPendingRecord() const = 0;
  virtual void AskOverwrite() = 0;
};
