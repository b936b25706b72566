/*
 * Opens the name indexes of the usable map files for the chosen countries and makes their root
 * nodes the sources of the search. StartSearch builds the grid of cells and asks for their index
 * blocks; when none is pending it opens them in the same call, otherwise a later Step does so once
 * all have arrived. Until then a non-empty grid_ marks the root as opening. OpenCells moves each
 * block it uses from its cell into open_, beside the index that reads it.
 */
#include "search/MultiMapLevelRoot.h"

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapDataResult.h"
#include "engine/map/MapFileEntry.h"
#include "engine/mapserver/MapDataServer.h"
#include "engine/map/MapBytes.h"
#include "routing/DestinationList.h"
#include "search/CharTrieNode.h"
#include "search/NameIndex.h"

namespace {
// Index roots are read with the order and priority of the record reads.
constexpr BlockLoadTag kIndexTag{0, 3};
}  // namespace

MultiMapLevelRoot::MultiMapLevelRoot(int nodeType, int indexKind, std::uint32_t indexAt)
    : MultiMapSearchTask(nullptr, nodeType, nullptr), indexKind_(indexKind), indexAt_(indexAt) {
  // The base is built before origins_ exists, so it gets null first and the address here. The
  // vector is filled later, in OpenCells.
  SetOrigins(&origins_);
}

MultiMapLevelRoot::~MultiMapLevelRoot() {
  grid_.clear();
  // The sources read from the index blocks: they go first, then the indexes, then the blocks.
  ReleaseSources();
  for (OpenIndex& open : open_) open.index.reset();
  open_.clear();
}

int MultiMapLevelRoot::StartSearch(const DestinationList& countries, MapDataServer* server, NavJobCallback* listener,
                                   std::uintptr_t tag, NavJobCallback* wake, std::uintptr_t wakeValue) {
  BlockCache* cache = server != nullptr ? server->GetBlockCache() : nullptr;
  listener_ = listener;
  tag_ = tag;
  wake_ = wake;
  wakeValue_ = wakeValue;
  grid_.clear();
  cache_ = cache;
  cells_.clear();
  const MapFilesInfo* files = server != nullptr ? server->GetMapFiles() : nullptr;
  const std::uint32_t rows = files != nullptr && files->IsUsable() ? files->GetEntries().GetCount() : 0;
  bool waiting = false;
  for (std::uint32_t row = 0; row < rows; ++row) {
    const MapFileEntry* file = files->GetEntries().GetAt(row);
    if (file == nullptr || !file->IsOpen() || file->GetCountryTable() == nullptr) continue;
    for (int column = 0; column < countries.GetCount(); ++column) {
      const std::int16_t code = countries.GetAt(column)->countryCode;
      // Checked before the cast to one byte, which would turn 300 into 44 and find the wrong
      // country.
      if (code < 0 || code > 255) continue;
      const std::uint8_t* record = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(),
                                                               static_cast<std::uint8_t>(code));
      if (record == nullptr) continue;
      Cell cell;
      cell.origin = {nullptr, row, static_cast<std::uint8_t>(code), record};
      // Recorded before the index is looked for, so that GetCells also lists countries without
      // one.
      cells_.push_back(cell.origin);
      if (indexAt_ == 0) continue;
      // The index reference is six bytes: a 4-byte offset, then a 2-byte size. Both zero means the
      // country has no such index.
      const std::uint32_t offset = ReadU32Le(record + indexAt_);
      const std::uint16_t size = ReadU16Le(record + indexAt_ + 4);
      if (offset == 0 && size == 0) continue;
      cell.key = BlockKey(row, offset, size);
      cell.request = std::make_unique<BlockRequest>();
      // Set before Ask, because the block may arrive on the reader's thread as soon as it is asked
      // for.
      cell.request->SetListener(wake_, wakeValue_);
      // Every cell asks at once, so that the reads overlap.
      if (cell.request->Ask(cache, cell.key, kIndexTag) == kMapDataPending) waiting = true;
      grid_.push_back(std::move(cell));
    }
  }
  // One pending block holds back all cells, which keeps the sources in grid order. When none is
  // pending the return value 0 tells the caller, not the listener.
  if (waiting) {
    SetStarted();
    return 1;
  }
  OpenCells();
  SetDone();
  return 0;
}

void MultiMapLevelRoot::OpenCells() {
  for (Cell& cell : grid_) {
    if (!cell.request->Arrived() || cell.request->Data() == nullptr) continue;  // a failed read: no source
    OpenIndex open;
    open.index = std::make_unique<NameIndex>(indexKind_, cache_, cell.key, cell.request->Data(),
                                             cell.request->Size());
    open.index->SetWakeListener(wake_, wakeValue_);
    std::unique_ptr<SpellerSource> root;
    if (open.index->IsValid()) root = MakeIndexNode(nullptr, 0, open.index.get(), 0);
    if (!root) continue;
    // OriginOf later finds the file and country of a hit by comparing this pointer.
    cell.origin.root = root.get();
    origins_.push_back(cell.origin);
    AddSource(root.release());
    // The block must leave the cell before grid_ is cleared, or it would go with its request while
    // the index still reads it.
    open.block = std::move(cell.request);
    open_.push_back(std::move(open));
  }
  grid_.clear();
}

void MultiMapLevelRoot::Step() {
  if (grid_.empty()) {
    MultiMapSearchTask::Step();
    return;
  }
  for (Cell& cell : grid_) {
    if (!cell.request->Arrived()) return;
  }
  OpenCells();
  SetDone();
  // Told last, so the listener finds the sources in place and the job done.
  if (listener_ != nullptr) listener_->OnDataReady(0, tag_, 0);
}

void MultiMapLevelRoot::Restart() {
  // Withdrawn before anything else: a block on its way is given back by its request.
  grid_.clear();
  MultiMapSearchTask::Restart();
}

PostcodeLevelRoot::PostcodeLevelRoot() : MultiMapLevelRoot(kPostcodes, 2, MapCountryTable::kPostcodeIndexAt) {}

CityLevelRoot::CityLevelRoot() : MultiMapLevelRoot(kPlaces, 0, MapCountryTable::kPlaceNameIndexAt) {}

RegionLevelRoot::RegionLevelRoot() : MultiMapLevelRoot(kPlaces, 0, 0) {}
