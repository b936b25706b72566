// A layer without data: it holds a place in the context's layer list and never calculates.
#pragma once

#include "guidance/context/GuidanceLayer.h"

class IdleLayer : public GuidanceLayer {
 public:
  explicit IdleLayer(GuidanceContext* context) : GuidanceLayer(context) {}

  void OnRequestDone(int /*requestId*/, int /*unused*/, int /*value*/) override {}
  void Reset(int /*firstLink*/, int /*nextLink*/) override {}
  void Dump() override {}
};
