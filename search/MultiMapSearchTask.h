// The speller node of the address levels: its sources are the name indexes of every (map file,
// country) pair, so typing advances them all together, and a collection lists the names below the
// node in one merged order: by their text, a name before the longer names it begins, equal names
// of several sources one after the other in source order. The children the speller makes are
// tasks of the same kind; the roots that open the indexes are MultiMapLevelRoot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "search/SearchMatch.h"
#include "search/SpellerNode.h"
#include "search/SpellerNodeStack.h"

// Where a source tree comes from.
struct SearchSourceOrigin {
  const SpellerSource* root = nullptr;
  std::uint32_t fileIndex = 0;
  std::uint8_t countryCode = 0;
  const std::uint8_t* countryRecord = nullptr;
};

class MultiMapSearchTask : public SpellerNode {
 public:
  enum NodeType : int { kPostcodes = 1, kPlaces = 2, kStreets = 3 };

  // origins: those of the root, shared by its whole tree (it outlives the children).
  MultiMapSearchTask(SpellerNode* parent, int nodeType, const std::vector<SearchSourceOrigin>* origins);
  ~MultiMapSearchTask() override;

  // A collection pass when one is due, else the speller request's step.
  void Step() override;
  // Drops the collection (and a speller request).
  void Restart() override;

  // Collects the names below this node into matches (and the work space's parts) until matches
  // holds limit entries or every source is walked: 0 done at once, 1 pending (the listener is told
  // (0, tag, 0) from a later Step). Both lists must outlive the collection.
  int CollectItems(std::vector<SearchMatch>& matches, MatchWorkSpace& space, std::size_t limit,
                   NavJobCallback* listener = nullptr, std::uintptr_t tag = 0);
  bool IsCollecting() const { return collecting_; }
  // A root still opening its sources (one cancelled then would search fewer of them for good).
  virtual bool IsOpening() const { return false; }

  int GetNodeType() const { return nodeType_; }
  const std::vector<SearchSourceOrigin>* GetOrigins() const { return origins_; }

 protected:
  std::unique_ptr<SpellerNode> CreateChildNode() override;
  void SetOrigins(const std::vector<SearchSourceOrigin>* origins) { origins_ = origins; }

 private:
  // Walks until the limit, the end or a wait; true when the collection has ended.
  bool Pass();
  void EndCollection();
  const SearchSourceOrigin* OriginOf(const SpellerSource* root) const;

  int nodeType_;
  const std::vector<SearchSourceOrigin>* origins_;
  bool collecting_ = false;
  std::vector<SearchMatch>* matches_ = nullptr;
  MatchWorkSpace* space_ = nullptr;
  std::size_t limit_ = 0;
  NavJobCallback* collectListener_ = nullptr;
  std::uintptr_t collectTag_ = 0;
  std::vector<SpellerNodeStack> cursors_;
  std::vector<std::string> starts_;  // the text of each cursor's start node
};
