// An element of the guidance screens that counts the repaints it is asked for: the user events
// its observer part posts itself.
#pragma once

#include "skin/SkinEvents.h"

template <typename Element>
class CountingRepaints : public Element {
 public:
  using Element::Element;
  void OnUserEvent(SEV_USER* event) override {
    ++repaints;
    Element::OnUserEvent(event);
  }
  int repaints = 0;
};
