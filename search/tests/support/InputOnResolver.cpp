/*
 * Runs an address input on a real resolver and turns its asynchronous answers into blocking calls.
 * A reader thread completes the harness's reads while the resolver's worker runs the jobs and
 * tells the listener. Each call counts the notifications it expects, waits for that count, and
 * then waits until the input is no longer busy. The input must exist before the calls are used.
 */
#include "support/InputOnResolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "search/DestinationSearchJobs.h"
#include "search/SearchInputFactory.h"

namespace {

// The resolver's final event.
class FinalResolution : public ResolutionListener {
 public:
  void OnResolution(int event, int) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Progress events wake the waiter too, but leave the flag unset, so it goes on waiting.
    if (event != kProgress) done_ = true;
    changed_.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(120), [&] { return done_; });
  }

 private:
  bool done_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace

InputOnResolver::InputOnResolver(ServerHarness& h) : harness(h) {
  harness.h.files.SetBackgroundReads(true);
  reader_ = std::thread([this] {
    while (!stop_) {
      harness.CompleteReads();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  resolver.SetMapFiles(harness.h.set.GetInfo());
  resolver.SetBlockCache(&harness.cache);
  resolver.SetResolverSlot(&SearchInputFactory::Instance());
  // An early return leaves the input null, which IsReady reports. The reader thread already runs
  // by then and is joined by the destructor.
  if (!resolver.Init(&harness.workers, &harness.locks)) return;
  SearchInputFactory::Instance().SetLockFactory(&harness.locks);
  SearchInput* made = nullptr;
  if (SearchInputFactory::Instance().Create(SearchInputFactory::kAddressInput, &made) != SearchInputFactory::kOk) return;
  input.reset(static_cast<AddressInput*>(made));
  if (input) input->AddListener(&listener);
}

InputOnResolver::~InputOnResolver() {
  stop_ = true;
  reader_.join();
  resolver.Shutdown();
  SearchInputFactory::Instance().SetLockFactory(nullptr);
  input.reset();
}

bool InputOnResolver::WaitIdle() {
  // 200000 sleeps of 100 microseconds make a limit of at least 20 seconds.
  for (int i = 0; i < 200000 && input->IsBusy(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
  return !input->IsBusy();
}

bool InputOnResolver::Edit(int answer) {
  EXPECT_EQ(answer, 0);
  // The expected count goes up only for an edit that answered 0; a refused one would otherwise
  // make the next wait ask for one notification too many.
  return answer == 0 && listener.WaitForResults(++results_) && WaitIdle();
}

bool InputOnResolver::Fetch(DestinationList& list, int first, int last) {
  if (input->FetchItems(first, last) != 0 || !listener.WaitForItems(++items_) || !WaitIdle()) return false;
  list.RemoveAll();
  return input->GetItemList(list) == 0;
}

std::string InputOnResolver::Next() {
  std::vector<std::uint8_t> chars;
  EXPECT_EQ(input->GetNextChars(chars), 0);
  return std::string(chars.begin(), chars.end());
}

int InputOnResolver::Count() {
  int count = -1;
  EXPECT_EQ(input->GetResult(&count), 0);
  return count;
}

bool InputOnResolver::ResolveByAddress(const DestinationRecord& destination, std::vector<RoutePoint*>& points) {
  DestinationRecord typed = destination;
  typed.poiSearchType = DestinationRecord::kSearchAddress;
  typed.geocodeType = DestinationRecord::kNoCoordinates;
  resolver.SetSearchJobFactory(&DestinationSearchJobs::Instance());
  FinalResolution done;
  // The input's last job may still be leaving the resolver.
  for (int i = 0; i < 100000 && resolver.GetState() != RoutePointResolver::kIdle; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return resolver.Resolve(typed, &points, &done) && done.Wait();
}
