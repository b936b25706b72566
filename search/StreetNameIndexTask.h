// Searches one name index for a whole typed name with the approximate name search, reading the
// index's pages (sub-blocks) through the block cache as the walk asks for them. The index block
// itself (its root) is read by the caller. Used for the street index of a place and, by the place
// name search, for the place-name and postcode indexes of a map country.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "engine/map/BlockKey.h"
#include "search/BlockReadJob.h"
#include "search/HitBuffer.h"
#include "search/IndexPageLocator.h"
#include "search/NameIndexSearch.h"

class StreetNameIndexTask : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  // block: the index block read with indexKey, held by the caller while the task runs; limit:
  // the number of hits asked for; exactOnly, bigBudget, collectNames: the approximate search's
  // options; entrySize: the leaf layout of the index.
  void Start(const char* text, int limit, const std::uint8_t* block, std::uint32_t blockSize, const BlockKey& indexKey,
             bool exactOnly, bool bigBudget, LeafEntrySizeFunction entrySize, MapDataServer* server,
             bool collectNames);
  void Step() override;
  // Withdraws the page reads; state 1 with no hits.
  void Restart() override;

  // After state 12: the leaves found (the first pass's first), the number of entries up to the
  // first name that spelt the whole text and in the first pass, and, when asked, the names.
  const HitBuffer& GetHits() const { return hits_; }
  std::uint32_t GetFirstMatchCount() const { return search_ ? search_->GetFirstMatchCount() : 0; }
  std::uint32_t GetPassOneCount() const { return search_ ? search_->GetPassOneCount() : 0; }
  const std::vector<std::string>& GetNames() const;
  std::size_t GetPagesRead() const { return pagesRead_; }

 private:
  std::string text_;
  IndexPageLocator locator_;
  std::unique_ptr<NameIndexSearch> search_;
  HitBuffer hits_;
  std::uint32_t page_ = 0;
  // Every page read stays held until the search ends: the walk's frames point into them.
  std::vector<std::unique_ptr<BlockReadJob>> reads_;
  std::size_t pagesRead_ = 0;
};
