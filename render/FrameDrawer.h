// What the render engine asks of its renderer: draw one step of a frame from the scratch buffers,
// and clear a canvas to the background. The engine's own MapRenderer implements it; tests put a
// double in its place.
#pragma once

class MapCanvas;
class RenderScratchBuffers;
struct RenderFrame;

class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  virtual void SetScratchBuffers(RenderScratchBuffers* buffers) = 0;
  // One step of the frame; true when the frame was finished in this call.
  virtual bool DrawFrame(RenderFrame& frame, int percent) = 0;
  virtual void ClearCanvas(MapCanvas* canvas) = 0;
};
