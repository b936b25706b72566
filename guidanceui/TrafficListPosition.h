// The open traffic message list as the guidance commands reach it: it writes its scroll position,
// its selected row and the selected message into the navigation unit before another view replaces
// it. User-interface thread.
#pragma once

class TrafficListPosition {
 public:
  virtual ~TrafficListPosition() = default;
  virtual void StoreSelection() = 0;
};
