// The route points of one trip: element 0 is the start, the last element the final destination,
// the ones between are driven in their order. At most six elements, and once there are three, no
// more than 5000 km of legs before one more may be added. A new destination goes where it
// lengthens the trip least; "touroptimize" reorders the stops between start and final destination
// by the same rule. A snapshot of the plan is kept for undo, and the plan reads and writes itself
// as the file "tourplan.xml" (TourPlanModelXml.cpp).
//
// Every operation but GetLastIndex and GetCurrentIndex holds the model's lock (re-entrant), so that
// the map commands, the list screen and the destination controller see whole operations.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "destination/tourplan/TourPlanElement.h"
#include "foundation/CriticalSection.h"
#include "foundation/XmlReader.h"

class DestinationList;
class PositionRecord;
class StreamReader;
class StreamWriter;

class TourPlanModel : public XmlContentHandler {
 public:
  static constexpr int kMaxElements = 6;
  // Once the plan has three elements, its legs may sum to at most this before one more is added.
  static constexpr std::int64_t kMaxTourLengthCm = 500000000;
  // Modes that the destination controller sets.
  static constexpr std::int32_t kModeSingle = 0;
  static constexpr std::int32_t kModeTour = 2;
  static constexpr std::int32_t kModeSearchAround = 3;
  // SGU numbers and POI type ranges one element of the file may bring; more are ignored (a
  // destination has a handful, and a damaged file must not fill the memory).
  static constexpr int kMaxFileListEntries = 1024;

  TourPlanModel();
  ~TourPlanModel() override;
  TourPlanModel(const TourPlanModel&) = delete;
  TourPlanModel& operator=(const TourPlanModel&) = delete;

  DestinationRecord* GetElement(int index);
  int GetLastIndex() const { return static_cast<int>(elements_.size()) - 1; }
  // currentIndex_ in tour and search-around mode, the last index in single-destination mode.
  int GetCurrentIndex() const { return mode_ != kModeSingle ? currentIndex_ : GetLastIndex(); }
  // Single-destination mode: the last element; otherwise the current one, after lowering the
  // current index to the last index when it lies beyond it.
  DestinationRecord* GetCurrentElement();
  void SetElementAt(int index, const DestinationRecord& record);
  void SetCurrentElement(const DestinationRecord& record);
  void SetLastElement(const DestinationRecord& record);
  bool IsElementValid(int index);
  bool IsDummy(int index);
  bool AllDestinationsValid();

  std::int32_t GetMode();
  void SetMode(std::int32_t mode);
  void SetCurrentIndex(std::int32_t index);

  bool CanAddElement();
  void AddEmptyElement();
  // A position placeholder: the vehicle's position, flagged IsDummy.
  void AddPositionElement(const PositionRecord& position);
  // The index where the copy of the record was placed, or -1 (no coordinates, plan full).
  int AddDestination(const DestinationRecord& record);
  // Places the element where the trip lengthens least and takes ownership of it: the index, or
  // -1 (refused; the caller keeps the element).
  int InsertElement(TourPlanElement* element);
  void RemoveElement(int index);
  void RemoveAllElements();
  void RemoveInvalidElements();
  bool MoveUp(int index);
  bool MoveDown(int index);
  void SetAsPosition(int index);
  void SetElementPosition(int index, const PositionRecord& position);
  void UpdateDummyPositions(const PositionRecord& position);
  void CopyDestinationsTo(DestinationList& list);
  // Reorders the stops between start and final destination by cheapest insertion; false with
  // fewer than four elements.
  bool Optimise();

  bool SaveSnapshot();
  // The saved plan and mode back; every snapshot element comes back, even one the limits would
  // now refuse. False (no change) without a snapshot.
  bool RestoreSnapshot();
  bool DiscardSnapshot();

  // Writes "tourplan.xml": 0, or non-zero at the first write that fails (the caller then keeps
  // its old file).
  int WriteXml(StreamWriter& output);
  // Rebuilds the plan from the file; false when the document failed (the elements read before
  // the fault stay). Ends with SaveSnapshot.
  bool ReadXml(StreamReader& input);

  // The reader's side of the file.
  void StartDocument() override {}
  void EndDocument() override {}
  void Characters(const char*) override {}
  void StartElement(const char* namespaceUri, const char* localName, const char* name,
                    const XmlAttributes* attributes) override;
  void EndElement(const char* namespaceUri, const char* localName, const char* name) override;

 private:
  using ElementArray = std::vector<std::unique_ptr<TourPlanElement>>;
  struct Tag;
  static const Tag* FindTag(const char* name);
  void AppendEmptyElement();
  // The reader's handlers (TourPlanModelXml.cpp).
  void SetFieldFromFile(int field, const XmlAttributes* attributes);

  std::int32_t currentIndex_ = 1;
  ElementArray elements_;
  std::int32_t mode_ = kModeSingle;
  std::int32_t parseState_;
  ElementArray snapshot_;
  std::int32_t snapshotMode_ = kModeSearchAround;
  CriticalSection lock_;
};
