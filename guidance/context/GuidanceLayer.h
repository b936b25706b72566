// The base of the guidance data layers. A layer works out one kind of junction data (the arms, the
// node, the arm directions, ...) for the junction that its context prepares, lazily on demand, and
// keeps the result until the context resets it for the next junction.
//
// Status: 0 not calculated, 1 calculating (waiting for map data), 2 calculated, 3 error. A layer
// that waits for map data hands the controller's request-callback interface to the map-data server
// with itself as requester; the answer reaches it as OnRequestDone on the controller's worker,
// inside the controller's step (controller lock held). Layers take no locks of their own.
#pragma once

#include <cstdint>

#include "engine/HeadingFromDelta.h"

class GuidanceContext;

// Whatever asks the guidance controller's map-data server for something: told on the controller's
// worker when a request that answered "pending" has finished.
class GuidanceRequester {
 public:
  virtual ~GuidanceRequester() = default;
  // (request id, 0, the value handed in with the request).
  virtual void OnRequestDone(int requestId, int unused, int value) = 0;

  // The user value to hand to the map-data server with a request, so that the controller can
  // give the answer back to this requester. Always this one, never `this` of a derived class:
  // with several bases the two addresses differ.
  std::uintptr_t RequesterValue() { return reinterpret_cast<std::uintptr_t>(this); }
};

class GuidanceLayer : public GuidanceRequester {
 public:
  enum Status : int {
    kNotCalculated = 0,
    kCalculating = 1,
    kCalculated = 2,
    kError = 3,
  };

  explicit GuidanceLayer(GuidanceContext* context) : context_(context) {}
  ~GuidanceLayer() override = default;
  GuidanceLayer(const GuidanceLayer&) = delete;
  GuidanceLayer& operator=(const GuidanceLayer&) = delete;

  void OnRequestDone(int requestId, int unused, int value) override = 0;
  // Makes the layer ready for a junction: stores its approach link (first) and the link after it
  // (next, -1 when none) and sets the status to 0. Layers with results drop them here too.
  virtual void Reset(int firstLink, int nextLink);
  // Writes the layer's state into a local buffer; nothing visible outside the layer.
  virtual void Dump() = 0;

  // "Not calculated", "Calculating", "Calculated", "~~~ CALCULATION ERROR ~~~" for 3 and for
  // any other value.
  static const char* GetStatusName(int status);

  int GetStatus() const { return status_; }
  void SetStatus(int status) { status_ = status; }
  GuidanceContext* GetContext() const { return context_; }
  int GetFirstLink() const { return firstLink_; }
  int GetNextLink() const { return nextLink_; }

 protected:
  int status_ = kNotCalculated;
  GuidanceContext* context_;
  int firstLink_ = -1;  // approach link of the junction, with its direction bit
  int nextLink_ = -1;   // link that follows the junction, or -1
};

// Compass direction of a map vector (dx east, dy north) in whole degrees, 0 to 359. The layers
// measure arm directions with the engine's one tangent-table search.
inline int DirectionFromVector(int dx, int dy) { return HeadingFromDelta(dx, dy); }
