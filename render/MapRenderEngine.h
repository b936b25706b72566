// A map render engine: a small server with its own worker thread. Clients submit render requests
// (a canvas as key, a copy of the view settings, a listener); the worker takes them one at a time
// in queue order, lets the layers deliver their data level by level into the shared scratch
// buffers (waiting for map blocks without blocking), keeps what it prepared while it stays valid,
// hands the frame to the renderer step by step and then tells the listener.
//
// Locks, in this order: the render lock (held by the worker for a whole step, by a synchronous
// cancel and by a submit that replaces the scratch buffers), the queue lock (the queue and the
// running request), the wait lock (the waiting flag). All come from the host's lock factory and
// are re-entrant, so a listener, called on the worker under the render lock, may submit again.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapQueryProvider.h"
#include "engine/WorkerFactory.h"
#include "render/MapRenderApi.h"
#include "render/MapRenderer.h"

class ComponentRegistry;
class LockFactory;
class Lockable;
class MemoryPoolAdapter;
class RenderScratchBuffers;
struct RenderFrame;
struct RenderRequest;

class MapRenderEngine : public WorkerTask, public MapRenderApi, public LayerReadyListener {
 public:
  // Data kinds, their bits as the layers receive them (the index of each is its buffer group).
  static constexpr int kRoad = 1;
  static constexpr int kRoute = 2;
  static constexpr int kArea = 4;
  static constexpr int kItem = 8;
  static constexpr int kTraffic = 16;
  static constexpr int kOverlay = 32;
  // The share of a pass's items drawn per call.
  static constexpr int kPercentPerStep = 20;

  // Makes the three locks and the worker (started); Usable() tells whether that worked.
  MapRenderEngine(WorkerFactory* workers, LockFactory* locks, void* styleSource);
  // Stops the worker and deletes every request without telling anybody.
  ~MapRenderEngine() override;
  MapRenderEngine(const MapRenderEngine&) = delete;
  MapRenderEngine& operator=(const MapRenderEngine&) = delete;

  bool Usable() const;
  void SetServices(ComponentRegistry* registry, MemoryPoolAdapter* pool, IconRegistry* icons);
  MapRenderer& GetRenderer() { return renderer_; }
  // Tests put a renderer double in place of the engine's renderer (before the first submit).
  void SetDrawer(FrameDrawer* drawer) { drawer_ = drawer; }

  // MapRenderApi.
  int SubmitRequest(MapCanvas* key, const MapViewSettings* settings, RenderListener* listener,
                    const IdList* layerIds) override;
  int CancelRequest(MapCanvas* key, RenderListener* listener, bool running, bool synchronous) override;
  int DeferRequestsOfKey(MapCanvas* key) override;
  void ClearCanvas(MapCanvas* canvas) override;
  IconRegistry* GetIconRegistry() override { return icons_; }
  MapDrawStyle* GetStyle() override { return renderer_.GetStyle(); }

  // The layers' report that data they waited for has arrived: clears the waiting flag and wakes
  // the worker.
  void OnLayerReady(MapQueryProvider* provider) override;
  void Wake();

  // The worker's step; always continues (an idle engine pauses its worker itself).
  bool Step() override;
  int Run();

  // The square area of a view (1.5 times its larger side) around a centre.
  static IntRect ViewArea(int width, int height, int centreX, int centreY, int scale);
  // The buffer rectangle a view of width x height pixels needs.
  static IntRect NeededBufferRect(int width, int height);

  // For tests: the scratch buffers (null before the first submit), the queue length and the
  // waiting flag.
  RenderScratchBuffers* GetScratchBuffers() const { return scratch_.get(); }
  int QueuedCount();
  bool IsWaiting();

 private:
  struct Kind {
    LevelList levels;
    int index = -1;
    std::vector<MapQueryProvider*> pending;
  };
  static constexpr int kKinds = 5;  // road, route, area, item, traffic: the group numbers

  // One preparation-and-drawing step of the running request.
  void StepRequest(RenderRequest& request);
  void Rebuild(int kindIndex, RenderRequest& request, const LayerViewParams& word, const IntRect& area);
  void CollectLevels(int kind, const LayerViewParams& word, const std::vector<MapQueryProvider*>& layers,
                     std::uint16_t& lower, std::uint16_t& upper, LevelList& levels);
  bool AnyLayerHasKind(int kind, const std::vector<MapQueryProvider*>& layers);
  // Asks every layer for one level of a kind; those that wait go to the kind's pending list.
  void PrepareLevel(int kindIndex, std::uint8_t level, const LayerViewParams& word,
                    const std::vector<MapQueryProvider*>& layers);
  void PrepareRoadLevel(std::uint8_t level, const LayerViewParams& word, const std::vector<MapQueryProvider*>& layers);
  bool RunLayerPass(int type, const RenderFrame& frame, std::uint8_t level, std::vector<MapQueryProvider*>& pending);
  int CallLayer(MapQueryProvider* layer, int type, std::uint8_t level, const LayerViewParams& word);
  LayerViewParams LevelWord(const RenderFrame& frame) const;
  void ResetFrame(RenderFrame& frame);
  void DiscardPreparedData(RenderRequest* request);
  void SetWaiting(bool waiting);
  bool IsCancelled(const RenderRequest& request);
  bool AllPendingEmpty() const;

  WorkerFactory* workers_;
  std::unique_ptr<Lockable> queueLock_;
  std::unique_ptr<Lockable> renderLock_;
  std::unique_ptr<Lockable> waitLock_;
  std::unique_ptr<WorkerHandle> worker_;
  std::deque<RenderRequest*> queue_;
  RenderRequest* running_ = nullptr;
  bool waiting_ = false;
  std::uint64_t wakes_ = 0;  // reports counted under the wait lock
  MapRenderer renderer_;
  FrameDrawer* drawer_ = &renderer_;
  std::unique_ptr<RenderScratchBuffers> scratch_;
  ComponentRegistry* registry_ = nullptr;
  MemoryPoolAdapter* pool_ = nullptr;
  IconRegistry* icons_ = nullptr;
  std::array<Kind, kKinds> kinds_;
  std::vector<MapQueryProvider*> overlayPending_;  // the road kind's second list
};
