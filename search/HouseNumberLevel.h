// Level 7 of the address input: a house number (typed as a whole text) located on every street
// chosen on the street level. Its context are the street level's items; each map reference of an
// item (one street in one part table entry of a place) gives one result: the street's middle, then
// the number's place along the street when one of its house-number runs holds the number (the
// value of the text's leading digits; the text is kept whole), and then the house's own position
// when the map keeps an address point of that street with the whole text near that place. The results are merged: where the
// number was found, those points and the streets without house numbers; else the streets without
// house numbers and then those whose numbers do not include it, each at its middle.
//
// The level has no name search: typing and listing are not used on it, setting the text only keeps
// it, and fetching items works through the context (the index range is not used).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/RoutePoint.h"
#include "engine/map/ObjectReference.h"
#include "search/AddressLevelBase.h"
#include "search/AddressPointJob.h"
#include "search/CityRecord.h"
#include "search/HouseNumberTask.h"
#include "search/MapObjectDetailJob.h"
#include "search/MapObjectNameJob.h"
#include "search/RecordFetchJob.h"

class HouseNumberLevel : public AddressLevelBase {
 public:
  explicit HouseNumberLevel(MapDataServer* server = nullptr) : AddressLevelBase(0, server) {}
  ~HouseNumberLevel() override;

  // Keeps the text (at most 99 characters); done at once.
  void SetText(const char* text) override;
  void FetchItems(DestinationList* list, int first, int last) override;

  // The value of the text's leading digits (0 without any).
  static std::uint32_t NumberOf(const char* text);
  // Two results are the same: equal positions, or equal place, part, first id and street key, or
  // equal street, city and postcode texts.
  static bool IsSameResult(const DestinationRecord& a, const DestinationRecord& b);
  // The output of the three result lists (with the number; without it on streets with house
  // numbers; on streets without any), duplicates dropped; the lists are emptied.
  static void MergeResults(DestinationList& found, DestinationList& numbered, DestinationList& plain,
                           DestinationList& out);
  // Whether the last street located had house-number runs.
  bool HasNumbers() const { return numbersPresent_; }

 protected:
  int BuildRoot() override { return 0; }
  void BuildItems(const std::vector<SearchMatch>&, DestinationList*, int, int) override {}
  void RunOwnSteps() override;
  void CancelItems() override;

 private:
  // Takes the next reference (state 5 with its record asked) or ends the records (state 7).
  void NextReference();
  void StartObjectReads();
  void StartNumber();
  // The house's own position, where the map keeps it for the number just placed (state 9).
  void StartAddressPoint();
  void Complete();

  DestinationList* out_ = nullptr;
  int record_ = 0;     // the context record in hand
  int reference_ = 0;  // its next map reference
  MapRef ref_;
  RecordFetchJob fetch_;
  const std::uint8_t* countryRecord_ = nullptr;
  PartTableEntry entry_;
  ObjectReference object_;
  MapObjectNameJob name_;
  MapObjectDetailJob detail_;
  HouseNumberTask number_;
  std::unique_ptr<RoutePoint> point_;
  bool locating_ = false;
  AddressPointJob addressPoint_;
  bool seeking_ = false;
  DestinationList found_, numbered_, plain_;
  bool numbersPresent_ = true;
};
