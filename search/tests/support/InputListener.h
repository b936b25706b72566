// A search input listener that counts the notifications and lets a test wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "search/SearchInput.h"

class InputListener : public SearchInputListener {
 public:
  void OnResultReady() override { Note(results_); }
  void OnItemsReady() override { Note(items_); }
  // Waits until n results (or items) have been told.
  bool WaitForResults(int n) { return WaitFor(results_, n); }
  bool WaitForItems(int n) { return WaitFor(items_, n); }
  // Run inside each notification (on the resolver's worker).
  std::function<void()> inside;

 private:
  bool WaitFor(const int& count, int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return count >= n; });
  }
  void Note(int& count) {
    if (inside) inside();
    std::lock_guard<std::mutex> lock(mutex_);
    ++count;
    cv_.notify_all();
  }
  int results_ = 0, items_ = 0;
  std::mutex mutex_;
  std::condition_variable cv_;
};
