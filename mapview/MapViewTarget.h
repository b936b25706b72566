// What the map view state needs of the element that shows it: the element's own lock (held while
// it paints the front canvas, and by the state while it swaps the canvases), its rectangle for the
// view size, its local rectangle for repaints, and a way to post events to its frame from any
// thread.
#pragma once

#include "skin/SkinRect.h"

class CriticalSection;
class SEV_EVENT;

class MapViewTarget {
 public:
  virtual ~MapViewTarget() = default;
  virtual CriticalSection& GetElementLock() = 0;
  // The element's rectangle (x1, x2, y1, y2 inclusive) in its parent.
  virtual SkinRect GetElementRect() = 0;
  virtual SkinRect GetLocalRect() = 0;
  // Hands the event (from the global new) to the element's frame with the element as its source;
  // any thread. The frame owns the event afterwards.
  virtual void PostToFrame(SEV_EVENT* event) = 0;
};
