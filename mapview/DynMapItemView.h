// Where the map item search shows the item under a tap: the skin element "DynMapItemViewSubform",
// a container of the guidance screens that implements this interface. The search finds it by
// name; this library cannot include the screens that make it.
#pragma once

#include "search/DynMapItem.h"

class DynMapItemView {
 public:
  static constexpr const char* kElementName = "DynMapItemViewSubform";

  virtual ~DynMapItemView() = default;
  // Shows the item as index of count (index counts from 1); an empty item with 0 and 0 clears the
  // view. Any thread: the view applies it on the user-interface thread.
  virtual void ShowItem(const DynMapItem& item, int index, int count) = 0;
};
