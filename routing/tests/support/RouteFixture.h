// Hand-built routes for the route tests. Points carry a cached cosine of exactly 1, so one map unit
// is one ground metre and lengths come out exact.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/MapPoint.h"
#include "routing/Route.h"
#include "routing/RouteSegment.h"

inline MapPoint Pt(int x, int y) {
  MapPoint p(x, y);
  p.cosLat = 1.0;
  p.cosValid = 1;
  return p;
}

struct SegmentSpec {
  std::uint32_t linkId;
  std::vector<MapPoint> shape;
  std::uint16_t remainingTime = 0;      // minutes
  std::uint32_t remainingDistance = 0;  // units of 100 m
  std::uint8_t partIndex = 0;
  std::uint8_t partCount = 1;
  std::uint32_t flags = 0;
};

inline std::unique_ptr<RouteSegment> MakeSegment(const SegmentSpec& spec) {
  auto s = std::make_unique<RouteSegment>();
  s->linkId = spec.linkId;
  s->SetShape(spec.shape.data(), static_cast<int>(spec.shape.size()));
  s->remainingTime = spec.remainingTime;
  s->remainingDistance = spec.remainingDistance;
  s->partIndex = spec.partIndex;
  s->partCount = spec.partCount;
  s->flags.word = spec.flags | RouteSegmentFlags::kGeometry;
  return s;
}

inline std::unique_ptr<RouteSegment> MakeShape(std::initializer_list<MapPoint> points) {
  auto s = std::make_unique<RouteSegment>();
  std::vector<MapPoint> v(points);
  s->SetShape(v.data(), static_cast<int>(v.size()));
  s->flags.word = RouteSegmentFlags::kGeometry;
  return s;
}
