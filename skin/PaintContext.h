// What the canvases of one frame share while painting: whether elements with a window of their
// own draw off-screen first (double buffering), and the canvases whose off-screen surfaces a
// paint pass filled and that must still be copied to their windows. While open it also holds the
// platform hot keys of the frame's hard keys ("hk1" to "hk5" among its global hot keys).
#pragma once

#include <vector>

#include "platform/Types.h"

class SkinCanvas;
class SkinFrameImpl;

class PaintContext {
 public:
  explicit PaintContext(SkinFrameImpl* frame) : frame_(frame) {}
  PaintContext(const PaintContext&) = delete;
  PaintContext& operator=(const PaintContext&) = delete;
  virtual ~PaintContext() = default;

  // Reads the frame's double-buffer mode and registers the hard keys of its global hot keys with
  // its window (virtual key = key code + 1, also the id); 1 when ready, 0 without frame.
  int Open();
  // Unregisters those hot keys.
  void Close();
  // Copies what each queued canvas painted to its window, in queue order, and empties the queue;
  // every dequeued canvas gets an empty clip.
  void Present();
  // A canvas painted into its own surface; a canvas is queued once per pass.
  void Queue(SkinCanvas* canvas);
  // A canvas that goes away leaves the queue.
  void Forget(SkinCanvas* canvas);

  SkinFrameImpl* GetFrame() const { return frame_; }
  bool IsDoubleBuffered() const { return doubleBuffer_; }
  const std::vector<SkinCanvas*>& GetQueue() const { return queue_; }

 private:
  SkinFrameImpl* frame_;
  ce::HWND hotKeyWindow_ = nullptr;
  std::vector<int> hotKeys_;
  bool doubleBuffer_ = true;
  std::vector<SkinCanvas*> queue_;
};
