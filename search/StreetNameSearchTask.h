// The root of street name entry: the street name indexes of the places chosen above, typed
// together, one word after another. For every place the task finds its area record in the loaded
// map files and opens the index that covers it: the own index of a record of part keys (kind 4,
// with the member places its ids name), the index of the whole place (kind 1, part entry 0) when
// no ids narrow it, or else one index per selected part table entry (kind 3). Besides the index
// roots it adds in-memory tries of the leading road words of the places' countries, each list
// once, after which the level may start the next word.
//
// The map records are read by the task's steps (they make progress on every step); index blocks
// come through the block cache, whose reader only records their arrival and tells the wake
// listener. The listener given to Start is told (0, tag, 0) from the Step that opens the sources.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/map/BlockKey.h"
#include "routing/DestinationList.h"
#include "search/BlockRequest.h"
#include "search/MultiMapSearchTask.h"
#include "search/PlaceRecordFinder.h"

class MapDataServer;
class NameIndex;

class StreetNameSearchTask : public MultiMapSearchTask {
 public:
  using SpellerNode::Start;
  // The leading road word lists.
  enum WordList : int { kEnglishFrench, kFrench, kSpanish, kItalian, kAllee, kWordListCount };
  // Which index a place is searched by.
  enum PlaceIndex : int { kNoIndex = 0, kOwnIndex = 4, kWholePlace = 1, kParts = 3 };

  // Copies the records (one per place record: the street level regroups them first).
  explicit StreetNameSearchTask(const DestinationList& places);
  ~StreetNameSearchTask() override;

  // 0 done at once (sources built, or none: a place whose file, country or record is missing ends
  // the start with none), 1 pending.
  int Start(MapDataServer* server, NavJobCallback* listener, std::uintptr_t tag, NavJobCallback* wake = nullptr,
            std::uintptr_t wakeValue = 0);
  // Reads records and, once every index block has come, opens the sources; else the task's step.
  void Step() override;
  // Withdraws every awaited block; then the task's restart.
  void Restart() override;
  bool AllowsWordRestart() const override { return true; }
  bool IsOpening() const override { return opening_; }
  // Records are still being read: the steps make progress without a wake.
  bool IsReadingRecords() const;

  // The places, with the ids and record numbers the task found (copies, in the given order).
  const DestinationList& GetPlaces() const { return places_; }
  // The place whose index a source tree belongs to; -1 for a word trie or an unknown tree.
  int GetPlaceOf(const SpellerSource* root) const;
  PlaceIndex GetPlaceIndex(int place) const;
  // The part table entries searched by parts (kind 3), in entry order.
  std::vector<std::uint32_t> GetSelectedParts(int place) const;
  int GetWordListCount() const;
  bool HasWordList(WordList list) const { return words_[list] != nullptr; }

  // The word lists a country needs (bit per WordList).
  static unsigned WordListsOf(int countryCode);

 private:
  struct Block {
    BlockKey key;
    std::uint32_t entry = 0;  // kind 3: the part table entry
    std::unique_ptr<BlockRequest> request;
  };
  struct Place {
    PlaceRecordFinder finder;  // the place's record, held while its index is used
    bool expanded = false;
    PlaceIndex index = kNoIndex;
    std::vector<Block> blocks;
    // Kind 4: the member records of the ids, by record number.
    std::vector<std::pair<std::uint16_t, std::unique_ptr<PlaceRecordFinder>>> members;
    std::vector<std::unique_ptr<NameIndex>> open;
  };
  enum Phase : int { kIdlePhase, kFinding, kMembers, kBlocks, kOpen };

  // Phase steps; true when the phase has ended.
  bool StepFinding();
  bool StepMembers();
  void Locate();
  void SelectParts(int place);
  void Ask(Place& p, std::uint32_t offset, std::uint16_t size, std::uint32_t entry);
  void BuildSources();
  void AddSourceOf(int place, std::unique_ptr<NameIndex> index, const Place& p);
  void AddIgnorableWords();
  void Fail();
  void Open();

  DestinationList places_;
  std::vector<std::unique_ptr<Place>> work_;
  std::vector<SearchSourceOrigin> origins_;
  std::vector<std::pair<const SpellerSource*, int>> placeOf_;
  SpellerSource* words_[kWordListCount] = {};
  Phase phase_ = kIdlePhase;
  bool opening_ = false;
  BlockCache* cache_ = nullptr;
  NavJobCallback* listener_ = nullptr;
  std::uintptr_t tag_ = 0;
  NavJobCallback* wake_ = nullptr;
  std::uintptr_t wakeValue_ = 0;
};
