// The common base of the map layers: an object that, asked for one drawing pass over a view
// rectangle, fills the render engine's output lists with what it has to show there. Providers are
// registered by id in the ComponentRegistry; the render engine, the route follower, the position
// handler and the routing manager look them up, hand them their services and switch them on and
// off.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/IntRect.h"

class MapQueryProvider;
// The output lists of one drawing request (features, points, areas, items, labels); each pass's
// providers know which of them they fill. Owned by the render engine.
class LayerQueryOutput;

// The view handed to every query and to GetLevels.
struct LayerViewParams {
  std::uint16_t unitsPerPixel = 0;  // map units covered by one screen pixel, 65535 when larger
  std::uint16_t scale = 0;          // the view's zoom value; larger means farther out
};

std::ostream& operator<<(std::ostream& os, const LayerViewParams& p);

// Draw levels (level codes) at which a provider answers queries of one pass.
using LevelList = std::vector<std::uint8_t>;

// The render engine's ready listener: told when a provider that answered "loading" has its result.
class LayerReadyListener {
 public:
  virtual ~LayerReadyListener() = default;
  virtual void OnLayerReady(MapQueryProvider* provider) = 0;
};

class MapQueryProvider {
 public:
  // Query results.
  static constexpr int kQueryOff = 2;       // switched off, or an output list became full
  static constexpr int kQueryLoading = 3;   // loading started or still running; the listener is told
  static constexpr int kQueryFinished = 5;  // delivered, or nothing to deliver
  // A level code that stands for nothing to draw at this scale.
  static constexpr std::uint8_t kNoLevel = 99;
  // An unbounded scale range end.
  static constexpr std::uint16_t kScaleUnbounded = 65535;

  // Provider states.
  enum State : int {
    kStateOff = 0,           // constructed or deactivated
    kStateIdle = 1,          // active, nothing in progress
    kStateOffCompleted = 2,  // off when a load completion arrived
    kStateLoading = 3,
    kStateReady = 4,         // a result waits for the next query
    kStateEmpty = 5,         // nothing to draw for the current view
  };

  MapQueryProvider() = default;
  virtual ~MapQueryProvider() = default;
  MapQueryProvider(const MapQueryProvider&) = delete;
  MapQueryProvider& operator=(const MapQueryProvider&) = delete;

  virtual void Activate();    // state 1
  virtual void Deactivate();  // state 0
  virtual void Cancel();      // nothing in the base

  // The drawing queries of the six passes; the base answers kQueryFinished.
  virtual int QueryType1(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                         LayerQueryOutput* output);
  virtual int QueryType32(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                          LayerQueryOutput* output);
  virtual int QueryType4(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                         LayerQueryOutput* output);
  virtual int QueryType8(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                         LayerQueryOutput* output);
  virtual int QueryType16(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                          LayerQueryOutput* output);
  virtual int QueryType2(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                         LayerQueryOutput* output);

  // The change flag of pass 1, 2, 4, 8 or 16; 0 for any other pass.
  virtual int HasChanged(int passType) const;
  virtual int GetState() const;
  // Overrides set both scale bounds to 0 and empty the list first, then, when they draw in that
  // pass at that scale, append their level codes and set the scale range of the same answer.
  virtual void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale,
                         std::uint16_t& maxScale, LevelList& levels) = 0;
  virtual std::uint32_t GetId() const = 0;
  virtual int GetPriority() const;
  virtual void SetState(int value);

  // The render engine stores its ready listener here before each query.
  void SetListener(LayerReadyListener* l) { listener.store(l); }
  LayerReadyListener* GetListener() const { return listener.load(); }

 protected:
  // Sets (1) or clears (0) the change flag of a pass; other pass values are ignored.
  void SetChanged(int passType, bool changed);
  // Calls the ready listener with this provider, when one is set.
  void NotifyReady();

  int priority = 20;
  // Change flags in the order pass 2, 1, 4, 8, 16.
  // Written by the threads that change the data, read by the render worker.
  std::atomic<std::int8_t> changed2{0};
  std::atomic<std::int8_t> changed1{0};
  std::atomic<std::int8_t> changed4{0};
  std::atomic<std::int8_t> changed8{0};
  std::atomic<std::int8_t> changed16{0};
  // Set by the render worker before each query, read by the threads that report loaded data.
  std::atomic<LayerReadyListener*> listener{nullptr};
  // Read by the view's thread while block loads finish on the reading threads.
  std::atomic<int> state{kStateOff};
};
