// One block asked of the block cache on behalf of a stepped search job, which polls it from its
// own steps: the cache's waiter call (on the reader's thread) only records that the block has come
// or failed. A failed block leaves the request with no data, so the job finishes without it.
//
// The cache's waiter contract is kept: a call that arrives after the request was withdrawn gives
// its block back from inside the call, and Withdraw waits for a call that had already begun on
// another thread, so a request can be asked again, or freed, as soon as Withdraw returns.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/NavJob.h"
#include "engine/map/BlockCache.h"

class BlockRequest : public NavJobCallback {
 public:
  BlockRequest() = default;
  ~BlockRequest() override;
  BlockRequest(const BlockRequest&) = delete;
  BlockRequest& operator=(const BlockRequest&) = delete;

  // Gives back what the request holds or awaits, then asks for the block: kMapDataReady (data
  // held), kMapDataPending (poll Arrived), or a failure code (nothing held).
  int Ask(BlockCache* cache, const BlockKey& key, const BlockLoadTag& tag);
  // True once the pending block has come (Data set) or failed (Data null); then no longer pending.
  bool Arrived();
  bool IsPending() const { return pending_; }
  // Withdraws a pending request.
  void Withdraw();
  // Withdraws a pending request and gives back the block held.
  void Reset();

  // Told (0, value, result) on the delivering thread once a pending block has come or failed, to
  // wake the thread that polls the request; it must outlive the request.
  void SetListener(NavJobCallback* listener, std::uintptr_t value) {
    listener_ = listener;
    listenerValue_ = value;
  }

  // The block's bytes while held; null otherwise.
  const std::uint8_t* Data() const { return data_; }
  std::uint32_t Size() const { return size_; }

  void OnDataReady(std::uintptr_t handle, std::uintptr_t ticket, std::uintptr_t result) override;

 private:
  void Hold(const std::uint8_t* data);

  BlockCache* cache_ = nullptr;
  BlockHandle handle_ = 0;
  bool pending_ = false;
  const std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
  const std::uint8_t* slot_ = nullptr;  // the cache writes a compressed block's pointer here
  std::uintptr_t lastTicket_ = 0;
  std::atomic<std::uintptr_t> awaited_{0};  // ticket of the pending call; 0 none
  std::atomic<int> result_{-1};             // the pending call's result; -1 until it came
  NavJobCallback* listener_ = nullptr;
  std::uintptr_t listenerValue_ = 0;
};
