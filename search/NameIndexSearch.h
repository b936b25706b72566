// Finds a whole typed name in a name index in one go, despite small spelling differences: a
// depth-first walk over the index records that carries one column of a weighted edit-distance
// table per character of the path and prunes every branch whose cost reaches a threshold. The
// leaves of the names that survive are appended to a hit buffer. Two passes: a nearly exact one
// (threshold 10, which follows only the paths that spell the text and then everything below them)
// and a tolerant one, under a budget of hit bytes. A list record suspends the walk until the
// owner has read the sub-block it names.
//
//   NameIndexSearch search(&LeafEntrySize);
//   search.Start("HAUPTSTR", 200, false, true, root, &page, &hits, false);
//   while (!search.IsDone()) {
//     search.Step();
//     if (search.IsSuspended()) search.SetSubBlock(ReadPage(page));  // sub-block `page`
//   }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "search/HitBuffer.h"
#include "search/NameIndexRecord.h"

// The size of the leaf record at offset (its whole chain of entries) and their number; 0 when it
// is no leaf or leaves the area. The index's kind decides the layout.
using LeafEntrySizeFunction = std::uint32_t (*)(const NameIndexArea& area, std::uint32_t offset,
                                                std::uint32_t& entries);
// Place-name and postcode indexes (4-byte entries, or the 13-byte single-postcode form).
std::uint32_t LeafEntrySize(const NameIndexArea& area, std::uint32_t offset, std::uint32_t& entries);
// The street index of a place without parts of its own, or of a record of part keys.
std::uint32_t StreetLeafEntrySize(const NameIndexArea& area, std::uint32_t offset, std::uint32_t& entries);
// The street index of one part table entry.
std::uint32_t PartStreetLeafEntrySize(const NameIndexArea& area, std::uint32_t offset, std::uint32_t& entries);

// The cost columns of the walk: T[j][m] for typed position j and path depth m (0-19). A typed
// character the path lacks costs s, an extra path character 1, a different one s, or a tenth of
// s when both are in one letter group; s = 256 / m + 8m falls from 264 at the first character,
// so differences near the start of a name weigh most.
class IndexPathCost {
 public:
  static constexpr int kSize = 20;
  static constexpr int kMaxText = 18;

  // The text (at most 18 characters are used).
  void Reset(const char* text);
  // Computes column m (1 and up) for path character c and answers the row value: the diagonal
  // cell T[min(m, text length)][m], or T[19][19] for m of 20 and beyond.
  int Extend(int m, std::uint8_t c);
  int GetTextLength() const { return length_; }
  const char* GetText() const { return text_; }

 private:
  char text_[kMaxText + 1] = {};
  int length_ = 0;
  signed char groups_[kMaxText] = {};
  std::int16_t table_[kSize][kSize] = {};
};

class NameIndexSearch : public NavJob {
 public:
  static constexpr int kMaxFrames = 50;
  static constexpr int kPathSize = 96;
  static constexpr int kFirstPassThreshold = 10;
  static constexpr int kBigBudget = 2500;  // entries of 4 bytes

  explicit NameIndexSearch(LeafEntrySizeFunction entrySize);

  NavJob* GetInterface() override { return this; }
  // limit: the caller's limit of hits (4-byte entries); bigBudget: let the first pass collect up
  // to 2500 instead; exactOnly: no second pass. root: the node area whose first record is the
  // index root (held by the caller until the search is done); outSubBlock receives the number of
  // the sub-block a suspended walk waits for; the names of the collected leaves are kept when
  // collectNames is set.
  void Start(const char* text, int limit, bool exactOnly, bool bigBudget, const NameIndexArea& root,
             std::uint32_t* outSubBlock, HitBuffer* hits, bool collectNames);
  // One pass, or the rest of one after a suspension.
  void Step() override;
  // Back to state 1 with nothing collected; the hit buffer is the caller's.
  void Restart() override;

  bool IsSuspended() const { return suspended_; }
  // The sub-block the walk waited for (its first record is its root), held by the caller until
  // the search is done; an empty area skips the list record.
  void SetSubBlock(const NameIndexArea& area) { subBlock_ = area; }

  // After state 12, in entries: those collected up to the first leaf below a path that spelt the
  // whole text, and those of the first pass.
  std::uint32_t GetFirstMatchCount() const { return firstMatch_; }
  std::uint32_t GetPassOneCount() const { return passOne_; }
  // The hit bytes the first pass spent.
  int GetFirstPassSpent() const { return firstPassSpent_; }
  // The path texts of the collected leaves, one per leaf (collectNames only).
  const std::vector<std::string>& GetNames() const { return names_; }

 private:
  enum Step : std::uint8_t { kRoot = 0, kTerminalScan = 1, kChildScan = 2, kMatching = 3, kSubBlockRoot = 4 };
  enum Mode : std::uint8_t { kFresh = 0, kMatch = 1, kEnumerateEnds = 2, kEnumerateChildren = 3, kWaiting = 4 };
  struct SearchFrame {
    NameIndexArea area;
    std::uint32_t record = 0;
    std::uint16_t cursor = 0;  // the next entry of a character record
    bool ended = false;        // the record's last entry was taken
    std::uint8_t character = 0;
    std::uint8_t step = kRoot;
    std::uint8_t mode = kFresh;
  };

  // Runs until the stack is empty (true) or a list record suspends it (false).
  bool Walk();
  void BeginPass();
  void Collect(const SearchFrame& frame);
  // Advances a character record's scan; true when it pushed a child.
  bool Advance(SearchFrame& frame);
  bool Push(const NameIndexArea& area, std::uint32_t record, std::uint8_t character, std::uint8_t step);
  void Pop();
  bool NextEntry(SearchFrame& frame, CharRecordEntry& entry);

  LeafEntrySizeFunction entrySize_;
  IndexPathCost cost_;
  HitBuffer* hits_ = nullptr;
  std::uint32_t* outSubBlock_ = nullptr;
  NameIndexArea root_;
  NameIndexArea subBlock_;
  int budget_ = 0;
  int startBudget_ = 0;
  int limit_ = 0;
  int threshold_ = kFirstPassThreshold;
  int firstPassSpent_ = 0;
  bool exactOnly_ = false;
  bool enumerateBelow_ = true;
  bool firstHit_ = true;
  bool inFirstPass_ = true;
  bool suspended_ = false;
  bool collectNames_ = false;
  std::uint32_t firstMatch_ = 0;
  std::uint32_t passOne_ = 0;
  std::uint32_t entriesBefore_ = 0;  // in the hit buffer when the search started
  int pathLength_ = 1;               // m: the depth of the next path character, from 1
  int pathText_ = 0;                 // characters of path_ in use
  char path_[kPathSize] = {};
  int depth_ = 0;
  SearchFrame frames_[kMaxFrames];
  std::vector<std::string> names_;
};
