// The drawing canvas that a client of a render engine hands over with each request (the key of
// the request). Besides its drawing operations it carries the view geometry with which the
// renderer projects map points; the engine sets its camera before each frame.
#pragma once

class PerspectiveView;

class MapCanvas {
 public:
  explicit MapCanvas(PerspectiveView* view = nullptr) : view_(view) {}
  virtual ~MapCanvas() = default;
  MapCanvas(const MapCanvas&) = delete;
  MapCanvas& operator=(const MapCanvas&) = delete;

  // Called by the engine before a frame, after the camera is set.
  virtual void PrepareFrame() {}

  PerspectiveView* GetViewGeometry() const { return view_; }

 protected:
  PerspectiveView* view_;  // not owned
};
