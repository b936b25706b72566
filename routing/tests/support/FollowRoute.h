// Hand-built routes for the follower tests, drawn segment by segment in map units that are ground
// metres (every point carries a cosine of 1), and position samples on them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/PositionSample.h"
#include "routing/Route.h"
#include "routing/RouteSection.h"
#include "routing/RouteSegment.h"
#include "FollowerFixture.h"
#include "RouteFixture.h"

struct Seg {
  std::vector<MapPoint> shape;
  int roadClass = 2;
  std::uint32_t flags = 0;        // added to geometry, analysed and names loaded
  bool manoeuvre = false;         // the segment carries a manoeuvre
  std::uint32_t linkId = 0;       // 0: 0x100 times the segment's index
  std::uint16_t country = 49;     // consecutive segments of one country form a section
  const char* sign = nullptr;     // first sign (road number)
  const char* ownName = nullptr;  // street name
  int nameType = 3;
  std::uint32_t remaining = 0;    // units of 100 m to the end of the leg
  std::int32_t value = 0;         // value of the name data
  std::uint8_t nameValue = 0;     // value byte of the first name
  const char* entry = nullptr;    // a text entry (direction text)
};

inline PositionSample S(int x, int y, int heading) {
  PositionSample s;
  s.mapPosition = Pt(x, y);
  s.position.SetFromMapPoint(s.mapPosition);
  s.heading = static_cast<std::int16_t>(heading < 0 ? -1 : heading);
  s.headingValid = heading >= 0 ? 1 : 0;
  s.speed = 40;
  s.fixValid = 1;
  return s;
}

// A complete, named route of the segments with the target point; routeRef and routeRef2 = ref.
inline std::unique_ptr<Route> MakeFollowRoute(RouteListener* leg, const std::vector<Seg>& segs, MapPoint target,
                                              std::int32_t ref, std::int32_t jobNumber = 1) {
  auto route = std::make_unique<Route>(jobNumber, leg, new CountingRwLock);
  int sectionStart = 0;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const Seg& spec = segs[i];
    auto s = std::make_unique<RouteSegment>();
    s->SetShape(spec.shape.data(), static_cast<int>(spec.shape.size()));
    s->linkId = spec.linkId != 0 ? spec.linkId : static_cast<std::uint32_t>(0x100 * (i + 1));
    s->remainingDistance = spec.remaining;
    if (spec.sign != nullptr) {
      s->nameData.Set(spec.sign, spec.roadClass, spec.nameType, 0, spec.value);
    } else {
      s->nameData.Clear();
      s->nameData.SetClass(spec.roadClass);
      s->nameData.SetNameType(spec.nameType);
      s->nameData.value = spec.value;
    }
    if (spec.ownName != nullptr) s->nameData.SetOwnName(spec.ownName);
    if (spec.entry != nullptr) s->nameData.AddEntry(spec.entry, 0, 0);
    s->nameData.AddName("name", spec.nameValue, "", 0);
    s->flags.word = spec.flags | RouteSegmentFlags::kGeometry | RouteSegmentFlags::kManoeuvreAnalysed |
                    RouteSegmentFlags::kNamesLoaded;
    if (spec.manoeuvre) s->manoeuvre.isSet = 1;
    route->AddSegment(std::move(s));
    const bool lastOfSection = i + 1 == segs.size() || segs[i + 1].country != spec.country;
    if (lastOfSection) {
      auto section = std::make_unique<RouteSection>(sectionStart, static_cast<int>(i));
      section->countryCode = spec.country;
      section->key = static_cast<std::int32_t>(sectionStart + 1);
      bool any = false;
      for (int k = sectionStart; k <= static_cast<int>(i); ++k) {
        for (const MapPoint& p : segs[k].shape) {
          if (!any) {
            section->bounds = IntRect(p.x, p.y, p.x, p.y);
            any = true;
          }
          section->bounds.left = std::min(section->bounds.left, p.x);
          section->bounds.right = std::max(section->bounds.right, p.x);
          section->bounds.bottom = std::min(section->bounds.bottom, p.y);
          section->bounds.top = std::max(section->bounds.top, p.y);
        }
      }
      route->AddSection(std::move(section));
      sectionStart = static_cast<int>(i) + 1;
    }
  }
  route->SetTargetPoint(target);
  route->routeRef = ref;
  route->routeRef2 = ref;
  route->complete = 1;
  route->destinationTest = 1;
  route->trafficChecked = 1;
  route->SetNameLimit(static_cast<std::int32_t>(segs.size()));
  return route;
}
