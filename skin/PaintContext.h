// What the canvases of one frame share while painting: whether elements with a window of their
// own draw off-screen first (double buffering), and the canvases whose off-screen surfaces a
// paint pass filled and that must still be copied to their windows.
#pragma once

#include <vector>

class SkinCanvas;
class SkinFrame;

class PaintContext {
 public:
  explicit PaintContext(SkinFrame* frame) : frame_(frame) {}
  PaintContext(const PaintContext&) = delete;
  PaintContext& operator=(const PaintContext&) = delete;
  virtual ~PaintContext() = default;

  // Reads the frame's double-buffer mode; 1 when ready, 0 without frame.
  int Open();
  void Close();
  // Copies what each queued canvas painted to its window, in queue order, and empties the queue;
  // every dequeued canvas gets an empty clip.
  void Present();
  // A canvas painted into its own surface; a canvas is queued once per pass.
  void Queue(SkinCanvas* canvas);
  // A canvas that goes away leaves the queue.
  void Forget(SkinCanvas* canvas);

  SkinFrame* GetFrame() const { return frame_; }
  bool IsDoubleBuffered() const { return doubleBuffer_; }
  const std::vector<SkinCanvas*>& GetQueue() const { return queue_; }

 private:
  SkinFrame* frame_;
  bool doubleBuffer_ = true;
  std::vector<SkinCanvas*> queue_;
};
