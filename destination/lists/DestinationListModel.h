// The candidates of one destination search as the destination controller keeps them: the results,
// the entry the user selected (as a copy), the record saved before the search changed the
// destination, and what the ambiguity list shows of them (its kind, the similar-results button).
// The controller owns six, one per kind of list. Results are written by search jobs under the
// guidance snapshot's lock and read under it; the rest is user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "routing/DestinationList.h"
#include "routing/DestinationRecord.h"

class DestinationSC;
class GuidanceInfo;

class DestinationListModel {
 public:
  DestinationListModel() = default;
  virtual ~DestinationListModel() = default;
  DestinationListModel(const DestinationListModel&) = delete;
  DestinationListModel& operator=(const DestinationListModel&) = delete;

  // The controller (null before its set-up) and the snapshot whose lock guards the results.
  void SetController(DestinationSC* controller) { controller_ = controller; }
  DestinationSC* GetController() const { return controller_; }
  void SetGuidanceInfo(GuidanceInfo* guidance) { guidance_ = guidance; }
  GuidanceInfo* GetGuidanceInfo() const { return guidance_; }

  // Whether a secondary route request could serve these results.
  bool IsAlternativeAvailable();
  bool HasSimilarResults() const { return similarResults; }
  void SaveRecord(const DestinationRecord& record) { savedRecord_.CopyAssign(record); }
  const DestinationRecord& GetSavedRecord() const { return savedRecord_; }
  // Null forgets the selection; otherwise a copy of the record is kept.
  void SetSelected(const DestinationRecord* record);
  const DestinationRecord* GetSelected() const { return selectedCopy_.get(); }
  DestinationList& GetResults() { return results_; }
  // Empties the results and forgets the selection.
  void Clear();

  // Index of the selected entry in the displayed list (headers and the extra entry count), -1 none.
  std::int32_t selectedIndex = -1;
  bool alternativeAllowed = false;
  // 0 to 5: what the list holds; 1 to 3 are still being searched when the list opens.
  std::int32_t listKind = 0;
  bool similarResults = false;

 private:
  // Read on the user-interface thread; the engine's thread forgets it when the snapshot goes.
  std::atomic<GuidanceInfo*> guidance_{nullptr};
  DestinationSC* controller_ = nullptr;
  DestinationList results_;
  DestinationRecord savedRecord_;
  std::unique_ptr<DestinationRecord> selectedCopy_;
};
