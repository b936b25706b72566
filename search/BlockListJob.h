// Lists the keys of the POI blocks meeting a rectangle, through the POI index of every usable map
// file. The index pages are read through the block cache; a page read on the reader's thread
// finishes the listing there, and the job's next step sees it done.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/IntRect.h"
#include "engine/NavJob.h"
#include "engine/map/BlockRef.h"
#include "engine/map/IndexRectCursor.h"

class BlockListJob : public NavJob, private NavJobCallback {
 public:
  BlockListJob() = default;
  ~BlockListJob() override;

  NavJob* GetInterface() override { return this; }
  // out must live until the job is done or restarted.
  void Start(const IntRect& rect, BlockKeyArray* out, MapDataServer* server);
  // Done once the listing has finished.
  void Step() override;
  // Cancels the listing; state 1.
  void Restart() override;

 private:
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t secondValue) override;

  std::atomic<bool> finished_{false};
  BlockRectCursor cursor_{nullptr, nullptr};  // after finished_: its calls end before finished_ goes
};
