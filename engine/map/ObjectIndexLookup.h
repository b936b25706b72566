// Finds the three parts of a block through the object index, a B-tree from block id to parts, in
// the used files whose id range holds the id's low 19 bits, stopping at the first file that has
// it. Start answers 0 when finished (the found flag tells the outcome) and 1 while a page is
// read; the listener then hears (1, user value, 0).
#pragma once

#include <cstdint>

#include "engine/map/BlockRef.h"
#include "engine/map/IndexPageJob.h"

class ObjectIndexLookup : public IndexPageJob {
 public:
  static constexpr std::uint32_t kPagePriority = 2;

  ObjectIndexLookup(BlockCache* cache = nullptr, const MapFilesInfo* files = nullptr) : IndexPageJob(cache, files) {}

  int Start(std::uint32_t id, ObjectLocator* out, std::uint8_t* found, std::uintptr_t userValue,
            NavJobCallback* listener);

 private:
  int Walk() override;

  std::uint32_t id_ = 0;
  std::uint32_t file_ = 0;
  std::uint32_t nextFile_ = 0;
  bool found_ = false;
  ObjectLocator* out_ = nullptr;
  std::uint8_t* foundFlag_ = nullptr;
};
