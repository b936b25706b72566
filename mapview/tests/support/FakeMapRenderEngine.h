// A render engine for the map view's tests: requests complete on its own worker, after a delay the
// test sets or when the test opens its gate, with a render lock held around each completion as the
// real engine holds it. A running request cancelled without waiting completes on the worker,
// telling its cancel listener, as the real engine does. Each render sets the canvas's camera as the real engine does and fills the
// canvas with a colour that depends on the view's centre.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "mapview/DefaultMapStyle.h"
#include "render/MapRenderApi.h"
#include "render/MapViewSettings.h"

class FakeMapRenderEngine : public MapRenderApi {
 public:
  FakeMapRenderEngine();
  ~FakeMapRenderEngine() override;

  int SubmitRequest(MapCanvas* key, const MapViewSettings* settings, RenderListener* listener,
                    const IdList* layerIds) override;
  int CancelRequest(MapCanvas* key, RenderListener* listener, bool running, bool synchronous) override;
  int DeferRequestsOfKey(MapCanvas*) override { return 0; }
  void ClearCanvas(MapCanvas* canvas) override;
  IconRegistry* GetIconRegistry() override { return nullptr; }
  MapDrawStyle* GetStyle() override { return &style_; }

  // The colour a render of a view fills its canvas with (red, green, blue).
  static std::uint32_t PatternOf(const MapViewSettings& view);

  // Each render takes this long on the worker (real time).
  void SetDelayMs(int ms);
  // Closed: the worker takes no further request until it is opened again.
  void SetGateOpen(bool open);
  // The next submit answers 2 (refused).
  void RefuseNext() ;
  // Blocks until nothing is queued or running; false after five seconds.
  bool WaitIdle();

  // Another client's render in progress: a thread of the fake's own holds the render lock from
  // the start until the end (for tests that the map view never waits for it).
  void StartForeignRender();
  void EndForeignRender();

  // Views that were accepted (answers 1), in order.
  std::vector<MapViewSettings> Submitted();
  int SubmitCount();
  int ClearCount();
  // Night flags of the style at each render.
  std::vector<std::uint32_t> NightFlags();

 private:
  struct Request {
    MapCanvas* key;
    MapViewSettings view;
    RenderListener* listener;
  };
  void Run();
  void Render(Request& request);

  DefaultMapStyle style_;
  std::recursive_mutex renderLock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Request> queue_;
  bool running_ = false;
  bool cancelRunning_ = false;
  RenderListener* cancelListener_ = nullptr;
  bool foreignHeld_ = false;
  bool foreignEnd_ = false;
  std::thread foreign_;
  bool stop_ = false;
  bool gateOpen_ = true;
  bool refuseNext_ = false;
  int delayMs_ = 0;
  int clears_ = 0;
  std::vector<MapViewSettings> submitted_;
  std::vector<std::uint32_t> nightFlags_;
  std::thread worker_;
};
