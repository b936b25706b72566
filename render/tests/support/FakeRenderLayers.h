// Doubles around a render engine: layers that deliver at once or wait and report later, a
// renderer that finishes frames on request, a canvas with its view geometry and a listener that
// records what it was told.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/LayerQueryOutput.h"
#include "engine/MapQueryProvider.h"
#include "render/FrameDrawer.h"
#include "render/MapCanvas.h"
#include "render/MapViewSettings.h"
#include "render/PerspectiveView.h"
#include "render/RenderFrame.h"
#include "render/RenderListener.h"
#include "render/tests/support/RecordingCanvas.h"

namespace rendertest {

// Waits until the condition holds (polling); false after the time runs out.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 60000) {  // a hang guard
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// One call of a layer operation.
struct LayerCall {
  int type;
  int level;
  IntRect area;
  LayerViewParams word;
};

// A layer with levels per kind. It answers 5, or, with waits set, 3 first and 5 once it was told
// its data arrived (Report, from any thread).
class FakeLayer : public MapQueryProvider {
 public:
  explicit FakeLayer(std::uint32_t id) : id_(id) { Activate(); }

  struct KindLevels {
    LevelList levels;
    std::uint16_t lower = 0;
    std::uint16_t upper = 0;
  };
  void SetLevels(int kind, LevelList levels, std::uint16_t lower, std::uint16_t upper) {
    std::lock_guard<std::mutex> hold(mutex_);
    kinds_[kind] = KindLevels{std::move(levels), lower, upper};
  }
  // The next calls of this type answer 3 until a Report.
  void SetWaits(int type, bool waits) {
    std::lock_guard<std::mutex> hold(mutex_);
    waits_[type] = waits;
  }
  void MarkChanged(int kind) { SetChanged(kind, true); }
  // The awaited data arrived: state 4 and the listener told.
  void Report() {
    SetState(kStateReady);
    NotifyReady();
  }

  int QueryType1(const IntRect& r, const LayerViewParams& v, std::uint16_t l, LayerQueryOutput* o) override {
    return Answer(1, r, v, l, o);
  }
  int QueryType2(const IntRect& r, const LayerViewParams& v, std::uint16_t l, LayerQueryOutput* o) override {
    return Answer(2, r, v, l, o);
  }
  int QueryType4(const IntRect& r, const LayerViewParams& v, std::uint16_t l, LayerQueryOutput* o) override {
    return Answer(4, r, v, l, o);
  }
  int QueryType8(const IntRect& r, const LayerViewParams& v, std::uint16_t l, LayerQueryOutput* o) override {
    return Answer(8, r, v, l, o);
  }
  int QueryType16(const IntRect& r, const LayerViewParams& v, std::uint16_t l, LayerQueryOutput* o) override {
    return Answer(16, r, v, l, o);
  }
  int QueryType32(const IntRect& r, const LayerViewParams& v, std::uint16_t l, LayerQueryOutput* o) override {
    return Answer(32, r, v, l, o);
  }
  void Cancel() override { ++cancels; }
  void GetLevels(int kind, const LayerViewParams&, std::uint16_t& lower, std::uint16_t& upper, LevelList& levels) override {
    std::lock_guard<std::mutex> hold(mutex_);
    ++levelQueries[kind];
    levels.clear();
    lower = upper = 0;
    const auto it = kinds_.find(kind);
    if (it == kinds_.end()) return;
    levels = it->second.levels;
    lower = it->second.lower;
    upper = it->second.upper;
  }
  std::uint32_t GetId() const override { return id_; }

  std::vector<LayerCall> Calls() {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }
  std::vector<LayerCall> CallsOf(int type) {
    std::vector<LayerCall> out;
    for (const LayerCall& c : Calls()) {
      if (c.type == type) out.push_back(c);
    }
    return out;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.clear();
    levelQueries.clear();
  }
  int LevelQueries(int kind) {
    std::lock_guard<std::mutex> hold(mutex_);
    return levelQueries[kind];
  }

  std::atomic<int> cancels{0};

 private:
  int Answer(int type, const IntRect& area, const LayerViewParams& word, std::uint16_t level, LayerQueryOutput* out) {
    SetChanged(type, false);
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.push_back(LayerCall{type, level, area, word});
    if (type == 1 && out != nullptr && out->features.GetCapacity() > 0) {
      // One road per call, so that a test can count deliveries.
      MapFeature* f = out->features.Next();
      if (f != nullptr) f->kind = static_cast<std::uint8_t>(level);
    }
    if (!waits_[type]) return kQueryFinished;
    // The operation that waits takes the data once it arrived.
    if (GetState() == kStateReady) {
      SetState(kStateIdle);
      return kQueryFinished;
    }
    SetState(kStateLoading);
    return kQueryLoading;
  }

  std::uint32_t id_;
  std::mutex mutex_;
  std::map<int, KindLevels> kinds_;
  std::map<int, bool> waits_;
  std::vector<LayerCall> calls_;
  std::map<int, int> levelQueries;
};

// Finishes a frame after a number of calls (1 by default).
class FakeDrawer : public FrameDrawer {
 public:
  void SetScratchBuffers(RenderScratchBuffers* buffers) override { scratch = buffers; }
  bool DrawFrame(RenderFrame& frame, int percent) override {
    ++calls;
    lastPercent = percent;
    if (++callsThisFrame_ < callsPerFrame) return false;
    callsThisFrame_ = 0;
    frame.areaPassDone = frame.progress.roadPassDone = frame.progress.routePassDone = true;
    return true;
  }
  void ClearCanvas(MapCanvas* canvas) override { cleared = canvas; }
  std::atomic<int> calls{0};
  int lastPercent = 0;
  int callsPerFrame = 1;
  RenderScratchBuffers* scratch = nullptr;
  MapCanvas* cleared = nullptr;

 private:
  int callsThisFrame_ = 0;
};

using FakeCanvas = RecordingCanvas;

// Records the keys it was told, in order.
class RecordingRenderListener : public RenderListener {
 public:
  void OnRenderCancelled(MapCanvas* key, const MapViewSettings*) override {
    std::lock_guard<std::mutex> hold(mutex_);
    cancelled.push_back(key);
  }
  void OnRenderDone(MapCanvas* key, const MapViewSettings* settings) override {
    std::lock_guard<std::mutex> hold(mutex_);
    done.push_back(key);
    headings.push_back(settings->heading);
  }
  int Done() {
    std::lock_guard<std::mutex> hold(mutex_);
    return static_cast<int>(done.size());
  }
  int Cancelled() {
    std::lock_guard<std::mutex> hold(mutex_);
    return static_cast<int>(cancelled.size());
  }
  std::vector<MapCanvas*> done;
  std::vector<MapCanvas*> cancelled;
  std::vector<int> headings;

 private:
  std::mutex mutex_;
};

// A 480 x 272 view at 2 map units per pixel (zoom value 3 m/px).
inline MapViewSettings View(int width = 480, int height = 272, std::int16_t heading = 0) {
  MapViewSettings s;
  s.width = width;
  s.height = height;
  s.heading = heading;
  s.centreX = 1000000;
  s.centreY = 7000000;
  s.resolution = 2;
  s.scale = 3;
  return s;
}

}  // namespace rendertest
