// Test helper: a position listener that keeps every record, with a wait for the next ones.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/PositionRecord.h"

class PositionLog : public PositionListener {
 public:
  void OnPosition(const PositionRecord& record) override {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(record);
    changed_.notify_all();
  }
  // Waits until `count` records are there (false after timeoutMs).
  bool WaitFor(std::size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return records_.size() >= count; });
  }
  // Waits until a record meets `arrived` (false after timeoutMs).
  template <typename Predicate>
  bool WaitForRecord(Predicate arrived, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return std::any_of(records_.begin(), records_.end(), arrived); });
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
  }
  std::vector<PositionRecord> Records() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PositionRecord> records_;
};
