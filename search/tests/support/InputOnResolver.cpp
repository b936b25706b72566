#include "support/InputOnResolver.h"

#include <gtest/gtest.h>

#include <chrono>

#include "search/SearchInputFactory.h"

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
  for (int i = 0; i < 200000 && input->IsBusy(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
  return !input->IsBusy();
}

bool InputOnResolver::Edit(int answer) {
  EXPECT_EQ(answer, 0);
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
