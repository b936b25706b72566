// The root of an address level's name search: a grid of the usable map files of the server (rows)
// and the chosen countries (columns). Each cell whose file covers the country and has the level's
// name index opens that index (its root block read through the block cache, every cell's read
// asked at once) and adds its root node to the sources, in grid order once every read has come.
// A file that does not cover a country, or has no index for it, gives that country no source.
//
// Threads: the reader only records a block's arrival and wakes the thread that steps the root
// (the wake listener); the root opens the cells and tells its listener from its Step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "search/BlockRequest.h"
#include "search/MultiMapSearchTask.h"

class DestinationList;
class MapDataServer;
class NameIndex;

class MultiMapLevelRoot : public MultiMapSearchTask {
 public:
  // indexAt: where the country record holds the reference of the index to open (0: open none).
  MultiMapLevelRoot(int nodeType, int indexKind, std::uint32_t indexAt);
  ~MultiMapLevelRoot() override;

  // Builds the sources for the countries of the records (their country codes) over the server's
  // files: 0 done at once, 1 waiting for index blocks (the listener is told (0, tag, 0) from the
  // Step that opens the last cell). wake is told, on the reader's thread, when a block has come;
  // the indexes pass it on to their sub-block reads.
  int StartSearch(const DestinationList& countries, MapDataServer* server, NavJobCallback* listener, std::uintptr_t tag,
                  NavJobCallback* wake = nullptr, std::uintptr_t wakeValue = 0);
  // Opens the cells when every awaited block has come; else the task's step.
  void Step() override;
  // Withdraws every awaited block (the sources opened before stay); then the task's restart.
  void Restart() override;

  bool IsOpening() const override { return !grid_.empty(); }
  // The cells that found their country in a usable file (with or without an index).
  const std::vector<SearchSourceOrigin>& GetCells() const { return cells_; }

 private:
  struct Cell {
    SearchSourceOrigin origin;
    BlockKey key;
    std::unique_ptr<BlockRequest> request;
  };
  struct OpenIndex {
    std::unique_ptr<BlockRequest> block;  // holds the index block while the index is open
    std::unique_ptr<NameIndex> index;
  };

  void OpenCells();

  int indexKind_;
  std::uint32_t indexAt_;
  NavJobCallback* listener_ = nullptr;
  std::uintptr_t tag_ = 0;
  NavJobCallback* wake_ = nullptr;
  std::uintptr_t wakeValue_ = 0;
  BlockCache* cache_ = nullptr;
  std::vector<Cell> grid_;
  std::vector<SearchSourceOrigin> cells_;
  std::vector<SearchSourceOrigin> origins_;
  std::vector<OpenIndex> open_;
};

// Level 2: the postcode indexes (kind 2) of the chosen countries.
class PostcodeLevelRoot : public MultiMapLevelRoot {
 public:
  PostcodeLevelRoot();
};

// Level 3: the place name indexes (kind 0).
class CityLevelRoot : public MultiMapLevelRoot {
 public:
  CityLevelRoot();
};

// Level 1: finds the countries' entries but opens no index, so it has no sources.
class RegionLevelRoot : public MultiMapLevelRoot {
 public:
  RegionLevelRoot();
};
