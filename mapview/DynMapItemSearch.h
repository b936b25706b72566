// What lies under a tap on the map: the search hands a small rectangle and the view's scale to the
// map item providers of the engine's search service (traffic messages, POIs, named roads), keeps
// their result lists, shows one item at a time in the item view and tells the map menu commands
// ("MapMenu", action "dynMapSearchComplete,<x>,<y>" with the rectangle's centre in map units)
// whenever a provider has delivered.
//
// The traffic provider reports within its Search call, the POI and road providers from their
// workers. A report only copies its list under the search's lock; showing the first item and the
// commands' action run on the user-interface thread, posted through the main-thread invoker after
// the lock is left, since both touch the skin's elements and the commands query the search again.
// The providers hold the search only through a relay that outlives it: a report that arrives after
// the search is gone is dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/IntRect.h"
#include "foundation/CriticalSection.h"
#include "foundation/ElementCallback.h"
#include "search/MapItemProvider.h"

class DynMapItemView;

class DynMapItemSearch : public ElementCallback {
 public:
  // List 0 traffic messages, 1 POIs, 2 roads; 3 and 4 are counted but never filled.
  static constexpr int kLists = 5;
  static constexpr const char* kTargetName = "MapMenu";
  static constexpr const char* kCompleteAction = "dynMapSearchComplete";

  // The providers belong to the engine's search service; any may be null.
  DynMapItemSearch(MapItemProvider* poi, MapItemProvider* traffic, MapItemProvider* road);
  ~DynMapItemSearch() override;
  DynMapItemSearch(const DynMapItemSearch&) = delete;
  DynMapItemSearch& operator=(const DynMapItemSearch&) = delete;

  // Cancels a search in work, empties the lists and asks each provider; true when any took the
  // search. With none, the view shows the empty item at once.
  bool Search(const IntRect& rect, MapItemScale scale);
  void Cancel();
  bool IsBusy();
  // -1 while busy, else the number of items in all lists.
  int GetCount();
  bool HasItems();
  // The item at the flat index (through list 0, then 1 to 4); false while busy or outside.
  bool GetItem(int index, DynMapItem& item);
  // The list holding the flat index; -1 while busy or outside.
  int GetListOf(int index);
  // -1 while busy or when no item is shown.
  int GetCurrentIndex();
  void ShowPrevious();
  void ShowNext();
  void Clear();

  // The view to show items in; null: the skin's element of that name, found when needed.
  void SetView(DynMapItemView* view) { view_ = view; }

  // A provider's report (the relay hands it on).
  void OnResults(MapItemProvider* provider, const DynMapItemArray& items, int status);
  // The posted completion, on the user-interface thread.
  void OnCallback(std::int32_t code, std::int32_t x, std::int32_t y, void* data) override;

 private:
  class Relay;
  static constexpr std::int32_t kCompleteCall = 1;

  bool IsBusyLocked();
  int CountLocked();
  void ClearLocked();
  // The item at the flat index, or null.
  const DynMapItem* ItemAtLocked(int index, int* list);
  DynMapItemView* FindView();
  // Shows the current state: the first item once no provider works, else the empty item.
  void ShowFirst();
  // Moves the current index by step and shows that item; nothing at either end or while busy.
  void ShowAt(int step);

  CriticalSection lock_;
  int currentIndex_ = -1;
  MapItemScale scale_;
  bool trafficSearching_ = false;
  IntRect rect_;
  MapItemProvider* traffic_;
  MapItemProvider* road_;
  MapItemProvider* poi_;
  DynMapItemArray lists_[kLists];
  DynMapItemView* view_ = nullptr;
  Relay* relay_;
};
