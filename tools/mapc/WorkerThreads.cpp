#include "tools/mapc/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void ForEachInParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  const std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
  // Each thread takes the next few items at a time: many small items cost no more than few large.
  const std::size_t chunk = std::max<std::size_t>(1, count / (threads * 32 + 1));
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t first = next.fetch_add(chunk); first < count; first = next.fetch_add(chunk)) {
      for (std::size_t i = first; i < std::min(count, first + chunk); ++i) work(i);
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
  run();
  for (std::thread& t : helpers) t.join();
}
