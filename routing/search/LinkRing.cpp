/*
 * Returns a ring to its freshly constructed state, peak count included.
 */
#include "routing/search/LinkRing.h"

void LinkRing::Clear() {
  entries_.fill(0);
  head_ = 0;
  tail_ = 0;
  full_ = false;
  count_ = 0;
  peakCount_ = 0;
}
