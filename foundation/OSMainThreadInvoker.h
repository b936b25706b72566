// One per skin frame: a hidden window of class "OSMainThreadInvoker". Post (any thread) posts
// message 0x8001 to it; on the user-interface thread that message becomes a skin dispatch event
// for the owning frame, which then processes the events queued for it.
#pragma once

#include "platform/Types.h"

class SkinFrame;

class OSMainThreadInvoker {
 public:
  static constexpr ce::UINT kDispatchMessage = 0x8001;
  // The target frame that stands for the main frame.
  static SkinFrame* MainFrame() { return reinterpret_cast<SkinFrame*>(static_cast<std::intptr_t>(-1)); }

  // Makes and posts the "SEV_DISPATCH" event (type 4) for the target frame through the skin
  // manager. The skin toolkit installs the real one; until then (and in tests) a stand-in.
  using DispatchEventPoster = void (*)(SkinFrame* targetFrame);
  static void SetDispatchEventPoster(DispatchEventPoster poster);

  OSMainThreadInvoker() = default;
  OSMainThreadInvoker(const OSMainThreadInvoker&) = delete;
  OSMainThreadInvoker& operator=(const OSMainThreadInvoker&) = delete;
  // Destroys the window.
  virtual ~OSMainThreadInvoker();
  // Message 0x8001 posts the dispatch event (result 0); every other message goes to the default
  // window procedure.
  virtual ce::LRESULT HandleMessage(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam);

  // Registers the class and creates the window with this invoker as creation parameter; 0.
  int CreateHiddenWindow();
  // Posts message 0x8001 with both parameters 0 to the window (any thread).
  void Post();

  void SetTargetFrame(SkinFrame* frame) { targetFrame_ = frame; }
  SkinFrame* GetTargetFrame() const { return targetFrame_; }
  ce::HWND GetWindow() const { return window_; }
  void SetWindow(ce::HWND window) { window_ = window; }

 private:
  void PostDispatchEvent();

  ce::HWND window_ = nullptr;
  SkinFrame* targetFrame_ = MainFrame();
};
