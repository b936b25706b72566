// The common direct-pixel renderer state over a surface, for tests of the kernels and the fill.
#pragma once

#include "graphics/render/DirectRenderer.h"

class TestDirectRenderer : public DirectRenderer {
 public:
  explicit TestDirectRenderer(Surface* surface) : DirectRenderer(surface) {}
  using DirectRenderer::IsComplete;
};
