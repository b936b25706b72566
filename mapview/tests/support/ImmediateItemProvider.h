// A map item provider for tests that reports its items within the search and is never busy, as
// the traffic provider does.
#pragma once

#include <utility>

#include "search/MapItemProvider.h"

class ImmediateItemProvider : public MapItemProvider {
 public:
  ImmediateItemProvider() = default;
  explicit ImmediateItemProvider(DynMapItemArray list) : items(std::move(list)) {}
  bool Search(const IntRect&, MapItemScale, MapItemListener* listener) override {
    ++searches;
    listener->OnResults(this, items, items.empty() ? MapItemListener::kNothingFound : MapItemListener::kItems);
    return true;
  }
  void Cancel() override {}
  bool IsBusy() override { return false; }
  bool Init() override { return true; }
  void Shutdown() override {}
  DynMapItemArray items;
  int searches = 0;
};
