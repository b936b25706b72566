// Resolves a typed street inside one known place (its key: place record number and part number):
// reads the place record, searches the street index that covers the place (the whole place's, or
// one per part table entry when the place is searched by parts, or the entries a record of part
// keys names) with the approximate name search, turns each matching street into a route point and
// places it at the house number (at the house's own position where the map keeps an address point
// of the street with the whole number text near that place) or at the crossing with the side
// street.
//
// Every result starts with the place's size class as its score: the larger the place's street
// index, the lower (better) the class.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/NavJob.h"
#include "engine/map/ObjectReference.h"
#include "search/BlockReadJob.h"
#include "search/CityRecordTask.h"
#include "search/CrossingTask.h"
#include "search/AddressPointJob.h"
#include "search/HouseNumberTask.h"
#include "search/RecordFetchJob.h"
#include "search/StreetNameIndexTask.h"
#include "search/StreetRecordTask.h"

class RoutePoint;

class StreetSearchJob : public NavJob {
 public:
  static constexpr std::uint32_t kMaxMatches = 2501;

  StreetSearchJob() = default;
  ~StreetSearchJob() override;

  NavJob* GetInterface() override { return this; }
  // houseNumber: the typed number, whole: its leading digits place the point on the street's runs,
  // the whole text finds the house's own position and stays on the results. budget < 0: no limit.
  void Start(const char* street, const char* sideStreet, const char* houseNumber, bool crossing, int budget,
             std::uint32_t cityKey, std::uint16_t adminNumber, bool idListMode, int mapFile, std::uint8_t countryCode,
             MapDataServer* server);
  void Step() override;
  void Restart() override;

  // After state 12: the results pass to the caller, who deletes them.
  std::vector<RoutePoint*> TakeResults();
  const std::vector<RoutePoint*>& GetResults() const { return results_; }
  // The city part names result i may carry; null out of range.
  const std::vector<std::string>* GetPartNames(std::size_t i) const;
  // A street index was found for the place.
  bool IsStreetFound() const { return streetFound_; }
  int GetSizeClass() const { return sizeClass_; }
  const std::vector<std::uint32_t>& GetPartKeys() const { return partKeys_; }
  // The parts whose indexes were searched, in order.
  const std::vector<std::uint32_t>& GetSearchedParts() const { return searched_; }

  // The starting score of a place whose street index has size bytes, and the least number of
  // streets wanted from it.
  static int SizeClass(std::uint32_t size);
  static int MinimumWanted(std::uint32_t size);
  // The value of the text's leading digits; -1 for an empty text.
  static int HouseNumberOf(const char* text);

 private:
  void StartPlace(std::uint32_t record);
  void ReadIndex(std::uint32_t offset, std::uint16_t size);
  bool NextPart();
  void StartSearch();
  void CollectMatches();
  void NextMatch();
  void TakePoint();
  void NextPartOrDone();
  void ClearResults();

  std::string street_, sideStreet_;
  char houseNumberText_[8] = {};
  int houseNumber_ = -1;
  bool crossing_ = false;
  int budget_ = -1;
  std::uint32_t cityKey_ = 0;
  std::uint16_t admin_ = 0;
  bool idListMode_ = false;
  int mapFile_ = 0;
  std::uint8_t countryCode_ = 0;
  const std::uint8_t* countryEntry_ = nullptr;
  bool multiPart_ = false;
  bool keysRecord_ = false;
  bool streetFound_ = true;
  int sizeClass_ = 14;
  std::uint32_t partIndex_ = 0;
  std::uint32_t partCount_ = 1;
  std::vector<std::uint32_t> partKeys_;
  std::vector<std::uint32_t> searched_;
  std::uint32_t currentEntry_ = 0;  // the part table entry of a kind-3 index
  std::uint32_t heldRecord_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> matches_;  // (part table entry, street code)
  std::size_t matchIndex_ = 0;
  std::size_t lastMatch_ = 0;
  std::vector<RoutePoint*> results_;
  std::vector<std::vector<std::string>> partNames_;
  RecordFetchJob fetch_;
  CityRecordTask names_;
  BlockReadJob index_;
  StreetNameIndexTask search_;
  StreetRecordTask record_;
  HouseNumberTask number_;
  CrossingTask crossingTask_;
  ObjectReference object_;
  bool placing_ = false;
  AddressPointJob addressPoint_;
  bool seeking_ = false;  // placing: the number was placed, its address point is sought
};
