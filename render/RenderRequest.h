// One queued or running render request, owned by its engine from a successful submit until it is
// completed, cancelled or the engine is destroyed.
#pragma once

#include <vector>

#include "render/RenderFrame.h"

class MapQueryProvider;
class RenderListener;

struct RenderRequest {
  RenderListener* cancelListener = nullptr;  // set by a cancel of the running request
  RenderListener* listener = nullptr;
  bool cancelled = false;
  bool done = false;
  bool started = false;  // the first step counts as progress
  int rebuiltKinds = 0;  // bit per kind index prepared again for this request
  RenderFrame frame;
  std::vector<MapQueryProvider*> layers;
};
