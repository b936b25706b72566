#include "mapview/DynMapItemSearch.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "mapview/DynMapItemView.h"
#include "skin/SkinElement.h"

// The listener the providers are given. A provider keeps its listener for the search it runs and
// reports after a cancel too (status "abandoned"), from its worker; so the relay stays when its
// search goes, and forwards nothing once the search has let go of it. The relay's lock is never
// held while a report runs: the traffic provider reports inside Search, under the search's lock,
// so holding it there and taking the search's lock from a worker would be two locks in both
// orders. A count of reports being forwarded lets the search's destructor wait for them.
class DynMapItemSearch::Relay : public MapItemListener {
 public:
  explicit Relay(DynMapItemSearch* search) : search_(search) {}

  void OnResults(MapItemProvider* provider, const DynMapItemArray& items, int status) override {
    DynMapItemSearch* search = nullptr;
    {
      LockGuard hold(&lock_);
      search = search_;
      if (search == nullptr) return;
      ++forwarding_;
    }
    search->OnResults(provider, items, status);
    LockGuard hold(&lock_);
    --forwarding_;
  }

  // The search is going: no report reaches it after this returns. The relay is kept for the rest
  // of the process (one per search, and the program makes one search).
  static void Retire(Relay* relay) {
    {
      LockGuard hold(&relay->lock_);
      relay->search_ = nullptr;
    }
    for (;;) {
      {
        LockGuard hold(&relay->lock_);
        if (relay->forwarding_ == 0) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static CriticalSection retiredLock;
    static std::vector<std::unique_ptr<Relay>> retired;
    LockGuard hold(&retiredLock);
    retired.emplace_back(relay);
  }

 private:
  CriticalSection lock_;
  DynMapItemSearch* search_;
  int forwarding_ = 0;
};

DynMapItemSearch::DynMapItemSearch(MapItemProvider* poi, MapItemProvider* traffic, MapItemProvider* road)
    : traffic_(traffic), road_(road), poi_(poi), relay_(new Relay(this)) {}

DynMapItemSearch::~DynMapItemSearch() {
  {
    LockGuard hold(&lock_);
    if (poi_ != nullptr && poi_->IsBusy()) poi_->Cancel();
    if (road_ != nullptr && road_->IsBusy()) road_->Cancel();
    ClearLocked();
  }
  Relay::Retire(relay_);
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->CancelForTarget(this);
}

// ---- Searching.

bool DynMapItemSearch::Search(const IntRect& rect, MapItemScale scale) {
  bool started = false;
  {
    LockGuard hold(&lock_);
    if (IsBusyLocked()) {
      if (poi_ != nullptr && poi_->IsBusy()) poi_->Cancel();
      if (road_ != nullptr && road_->IsBusy()) road_->Cancel();
    }
    ClearLocked();
    rect_ = rect;
    scale_ = scale;
    if (traffic_ != nullptr) {
      trafficSearching_ = true;
      started = traffic_->Search(rect, scale, relay_);
      trafficSearching_ = false;
    }
    const bool poiStarted = poi_ != nullptr && poi_->Search(rect, scale, relay_);
    // The road search follows the POI results; without a POI search it starts now.
    const bool roadStarted = !poiStarted && road_ != nullptr && road_->Search(rect, scale, relay_);
    started = started || poiStarted || roadStarted;
  }
  if (!started) {
    if (DynMapItemView* view = FindView()) view->ShowItem(DynMapItem(), 0, 0);
  }
  return started;
}

void DynMapItemSearch::Cancel() {
  LockGuard hold(&lock_);
  if (poi_ != nullptr && poi_->IsBusy()) poi_->Cancel();
  if (road_ != nullptr && road_->IsBusy()) road_->Cancel();
}

void DynMapItemSearch::OnResults(MapItemProvider* provider, const DynMapItemArray& items, int status) {
  // A search abandoned for a newer one or a cancel reports what it had found so far: those items
  // belong to no search of ours any more.
  if (status == MapItemListener::kAbandoned) return;
  std::int32_t x = 0;
  std::int32_t y = 0;
  {
    LockGuard hold(&lock_);
    if (provider == nullptr) return;
    if (provider == poi_) {
      lists_[1] = items;
      if (!poi_->IsBusy() && road_ != nullptr) road_->Search(rect_, scale_, relay_);
    } else if (provider == road_) {
      lists_[2] = items;
    } else if (provider == traffic_) {
      lists_[0] = items;
    } else {
      return;
    }
    x = rect_.left + ((rect_.right - rect_.left) >> 1);
    y = rect_.top + ((rect_.bottom - rect_.top) >> 1);
  }
  // Even the traffic provider's report, made within Search on the user-interface thread, waits
  // for the queue: the commands would otherwise run inside the search's own Search call.
  MainThreadInvoker::Instance()->Post(this, kCompleteCall, x, y, nullptr);
}

void DynMapItemSearch::OnCallback(std::int32_t code, std::int32_t x, std::int32_t y, void*) {
  if (code != kCompleteCall) return;
  ShowFirst();
  if (SkinManager* skin = SkinManager::Instance()) {
    const std::string action = std::string(kCompleteAction) + "," + std::to_string(x) + "," + std::to_string(y);
    skin->InvokeAction(kTargetName, action.c_str(), nullptr);
  }
}

// ---- Reading.

bool DynMapItemSearch::IsBusyLocked() {
  return trafficSearching_ || (poi_ != nullptr && poi_->IsBusy()) || (road_ != nullptr && road_->IsBusy());
}

bool DynMapItemSearch::IsBusy() {
  LockGuard hold(&lock_);
  return IsBusyLocked();
}

int DynMapItemSearch::CountLocked() {
  if (IsBusyLocked()) return -1;
  std::size_t count = 0;
  for (const DynMapItemArray& list : lists_) count += list.size();
  return static_cast<int>(count);
}

int DynMapItemSearch::GetCount() {
  LockGuard hold(&lock_);
  return CountLocked();
}

bool DynMapItemSearch::HasItems() { return GetCount() >= 1; }

const DynMapItem* DynMapItemSearch::ItemAtLocked(int index, int* list) {
  if (index < 0 || IsBusyLocked()) return nullptr;
  std::size_t rest = static_cast<std::size_t>(index);
  for (int i = 0; i < kLists; ++i) {
    if (rest < lists_[i].size()) {
      if (list != nullptr) *list = i;
      return &lists_[i][rest];
    }
    rest -= lists_[i].size();
  }
  return nullptr;
}

bool DynMapItemSearch::GetItem(int index, DynMapItem& item) {
  LockGuard hold(&lock_);
  const DynMapItem* found = ItemAtLocked(index, nullptr);
  if (found == nullptr) return false;
  item.Assign(*found);
  return true;
}

int DynMapItemSearch::GetListOf(int index) {
  LockGuard hold(&lock_);
  int list = -1;
  return ItemAtLocked(index, &list) != nullptr ? list : -1;
}

int DynMapItemSearch::GetCurrentIndex() {
  LockGuard hold(&lock_);
  return IsBusyLocked() ? -1 : currentIndex_;
}

void DynMapItemSearch::ClearLocked() {
  currentIndex_ = -1;
  for (DynMapItemArray& list : lists_) list.clear();
}

void DynMapItemSearch::Clear() {
  LockGuard hold(&lock_);
  ClearLocked();
}

// ---- Showing.

DynMapItemView* DynMapItemSearch::FindView() {
  if (view_ != nullptr) return view_;
  SkinManager* skin = SkinManager::Instance();
  SkinElement* element = skin != nullptr ? skin->FindElement(DynMapItemView::kElementName) : nullptr;
  return dynamic_cast<DynMapItemView*>(element);
}

void DynMapItemSearch::ShowFirst() {
  DynMapItemView* view = FindView();
  if (view == nullptr) return;
  DynMapItem item;
  int count = 0;
  {
    LockGuard hold(&lock_);
    count = CountLocked();
    if (count >= 1) {
      currentIndex_ = 0;
      item.Assign(*ItemAtLocked(0, nullptr));
    }
  }
  if (count >= 1) {
    view->ShowItem(item, 1, count);
  } else {
    view->ShowItem(DynMapItem(), 0, 0);
  }
}

void DynMapItemSearch::ShowAt(int step) {
  DynMapItem item;
  int count = 0;
  int index = 0;
  {
    LockGuard hold(&lock_);
    count = CountLocked();
    if (count < 1) return;
    index = currentIndex_ + step;
    if (index < 0 || index >= count) return;
    currentIndex_ = index;
    item.Assign(*ItemAtLocked(index, nullptr));
  }
  if (DynMapItemView* view = FindView()) view->ShowItem(item, index + 1, count);
}

void DynMapItemSearch::ShowPrevious() { ShowAt(-1); }
void DynMapItemSearch::ShowNext() { ShowAt(1); }
