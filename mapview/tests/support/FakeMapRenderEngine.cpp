/*
 * Stands in for the render engine with one worker thread that takes requests in order and fills
 * each canvas with a colour computed from the view, so a test can tell from a pixel which view was
 * drawn. mutex_ guards the queue, the flags and the records; renderLock_ is held while a canvas is
 * drawn and its listener told. Where both are needed, renderLock_ is taken first. Listeners are
 * called without mutex_, so they may submit again from the callback.
 */
#include "support/FakeMapRenderEngine.h"

#include <chrono>

#include "foundation/Colour.h"
#include "render/MapCanvas.h"
#include "render/PerspectiveView.h"
#include "render/RenderListener.h"

// The worker may enter Run before the constructor returns, so the members it uses must be declared
// before worker_.
FakeMapRenderEngine::FakeMapRenderEngine() : worker_([this] { Run(); }) {}

FakeMapRenderEngine::~FakeMapRenderEngine() {
  // Comes first because the worker may be waiting for the lock the foreign render holds, and the
  // join below would then never return. Requests still queued are dropped undrawn.
  EndForeignRender();
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

std::uint32_t FakeMapRenderEngine::PatternOf(const MapViewSettings& view) {
  // Unsigned arithmetic wraps without harm. Different views can share a colour: with the centre at
  // 0, 0 the headings 88 to 95 all give a blue of 88.
  const std::uint32_t h = static_cast<std::uint32_t>(view.centreX) * 2654435761u ^
                          static_cast<std::uint32_t>(view.centreY) * 40503u ^ static_cast<std::uint32_t>(view.heading);
  // Whole 5:6:5 steps, so that a pixel read back gives the colour unchanged.
  return ((h >> 16) & 0xF8) << 16 | ((h >> 8) & 0xFC) << 8 | (h & 0xF8);
}

int FakeMapRenderEngine::SubmitRequest(MapCanvas* key, const MapViewSettings* settings, RenderListener* listener,
                                       const IdList*) {
  if (key == nullptr || settings == nullptr) return kSubmitRefused;
  // Checked before the armed refusal, so an empty view does not use it up.
  if (std::int64_t{settings->width} * settings->height == 0) return kSubmitEmptyView;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (refuseNext_) {
      refuseNext_ = false;
      return kSubmitRefused;
    }
    queue_.push_back(Request{key, *settings, listener});
    submitted_.push_back(*settings);
  }
  changed_.notify_all();
  return kSubmitQueued;
}

int FakeMapRenderEngine::CancelRequest(MapCanvas* key, RenderListener* listener, bool running, bool synchronous) {
  if (!running) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Queued requests of the key vanish without any call to their listeners.
    std::erase_if(queue_, [key](const Request& r) { return r.key == key; });
    return 0;
  }
  std::unique_lock<std::recursive_mutex> render(renderLock_, std::defer_lock);
  if (synchronous) render.lock();  // the running render finishes first
  std::lock_guard<std::mutex> hold(mutex_);
  // running_ is already set during the worker's delay, before it takes renderLock_. A cancel
  // arriving then makes it skip the drawing; only an asynchronous one is reported to the listener.
  if (running_) {
    cancelRunning_ = true;
    if (!synchronous) cancelListener_ = listener;
  }
  return 0;
}

void FakeMapRenderEngine::StartForeignRender() {
  std::unique_lock<std::mutex> hold(mutex_);
  if (foreign_.joinable()) return;
  foreignEnd_ = false;
  foreignHeld_ = false;
  foreign_ = std::thread([this] {
    std::lock_guard<std::recursive_mutex> render(renderLock_);
    std::unique_lock<std::mutex> inner(mutex_);
    foreignHeld_ = true;
    changed_.notify_all();
    changed_.wait(inner, [this] { return foreignEnd_; });
  });
  // Returns only once the thread really holds renderLock_, after any render in progress has
  // finished.
  changed_.wait(hold, [this] { return foreignHeld_; });
}

void FakeMapRenderEngine::EndForeignRender() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!foreign_.joinable()) return;
    foreignEnd_ = true;
  }
  changed_.notify_all();
  // Joined without mutex_, which the thread needs again to leave its wait.
  foreign_.join();
}

void FakeMapRenderEngine::ClearCanvas(MapCanvas* canvas) {
  // Waits for a running or foreign render, so a canvas is not cleared halfway through its drawing.
  std::lock_guard<std::recursive_mutex> render(renderLock_);
  {
    std::lock_guard<std::mutex> hold(mutex_);
    ++clears_;
  }
  Colour background;
  style_.GetBackgroundColour(background);
  canvas->SetBrushColor(background);
  canvas->Begin();
  canvas->ClearSurface();
  canvas->End();
}

void FakeMapRenderEngine::SetDelayMs(int ms) {
  std::lock_guard<std::mutex> hold(mutex_);
  delayMs_ = ms;
}

void FakeMapRenderEngine::SetGateOpen(bool open) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    gateOpen_ = open;
  }
  changed_.notify_all();
}

void FakeMapRenderEngine::RefuseNext() {
  std::lock_guard<std::mutex> hold(mutex_);
  refuseNext_ = true;
}

bool FakeMapRenderEngine::WaitIdle() {
  std::unique_lock<std::mutex> hold(mutex_);
  // Gives false on timeout, as happens when the gate stays closed over a queued request.
  return changed_.wait_for(hold, std::chrono::seconds(60),  // a hang guard, no measure of speed
                           [this] { return queue_.empty() && !running_; });
}

std::vector<MapViewSettings> FakeMapRenderEngine::Submitted() {
  std::lock_guard<std::mutex> hold(mutex_);
  return submitted_;
}

int FakeMapRenderEngine::SubmitCount() {
  std::lock_guard<std::mutex> hold(mutex_);
  return static_cast<int>(submitted_.size());
}

int FakeMapRenderEngine::ClearCount() {
  std::lock_guard<std::mutex> hold(mutex_);
  return clears_;
}

std::vector<std::uint32_t> FakeMapRenderEngine::NightFlags() {
  std::lock_guard<std::mutex> hold(mutex_);
  return nightFlags_;
}

void FakeMapRenderEngine::Run() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    // A closed gate keeps requests in the queue, where they can still be cancelled by key.
    changed_.wait(hold, [this] { return stop_ || (gateOpen_ && !queue_.empty()); });
    if (stop_) return;
    Request request = queue_.front();
    queue_.pop_front();
    // Set under the same hold of mutex_ as the removal, so WaitIdle cannot see an empty queue and
    // no render in between.
    running_ = true;
    cancelRunning_ = false;
    cancelListener_ = nullptr;
    const int delay = delayMs_;
    hold.unlock();
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    {
      std::lock_guard<std::recursive_mutex> render(renderLock_);
      bool cancelled = false;
      {
        std::lock_guard<std::mutex> inner(mutex_);
        // The only look at the flag: a cancel after this point no longer stops the drawing, and
        // OnRenderDone follows.
        cancelled = cancelRunning_;
        if (!cancelled) nightFlags_.push_back(style_.GetNightFlag());
      }
      if (!cancelled) {
        Render(request);
        if (request.listener != nullptr) request.listener->OnRenderDone(request.key, &request.view);
      }
      RenderListener* cancelListener = nullptr;
      {
        std::lock_guard<std::mutex> inner(mutex_);
        if (cancelled) cancelListener = cancelListener_;
      }
      if (cancelListener != nullptr) cancelListener->OnRenderCancelled(request.key, &request.view);
    }
    hold.lock();
    running_ = false;
    changed_.notify_all();
  }
}

void FakeMapRenderEngine::Render(Request& request) {
  const MapViewSettings& s = request.view;
  if (PerspectiveView* view = request.key->GetViewGeometry()) {
    const std::int16_t tilt = s.width > s.height ? 45 : 35;
    view->SetCamera(MapIntPair{s.centreX, s.centreY}, MapIntPair{s.anchorX, s.anchorY},
                    MapIntPair{s.vehicleX, s.vehicleY}, tilt, s.heading, s.width, s.height, 1, 200,
                    static_cast<float>(s.resolution));
  }
  const std::uint32_t rgb = PatternOf(s);
  Colour c;
  c.SetRgba(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            255);
  request.key->SetPenStyle(MapCanvas::kStyleNone);
  request.key->SetBrushStyle(MapCanvas::kStyleSolid);
  request.key->SetBrushColor(c);
  request.key->Begin();
  request.key->ClearSurface();
  request.key->End();
}
