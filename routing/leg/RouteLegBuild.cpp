// Route building: a finished calculation becomes a Route. The leg walks the calculation's trace
// entry by entry, appends one segment per link section, asks the map for every segment's shape,
// link information and (on demand) names, groups the segments into sections of one map block,
// hands the route to guidance once enough of it exists and writes the queued manoeuvres into the
// segments. Building runs in chunks so that guidance can start long before a long route is built.
//
// Every function here runs under the leg lock. The route is changed under its exclusive lock and
// read under its shared lock; the controller is only called with the route's lock released, since
// the controller takes it itself.
#include <algorithm>
#include <atomic>

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "guidance/controller/GuidanceController.h"
#include "routing/GuidanceTables.h"
#include "routing/Route.h"
#include "routing/leg/RouteLeg.h"
#include "routing/leg/RouteLegOutbox.h"

namespace {
// Preset as the answer of a position lookup, so that a lookup which found no link can be told from
// one that did.
constexpr std::uint32_t kNoLink = 0xFFFFFFFFu;
// Set for travel against the link's own direction: ApplyLinkInfo then takes the backward speed.
// XOR with it gives the same link travelled the other way.
constexpr std::uint32_t kDirectionBit = 0x08000000u;
// Clears bits 27 and 28, so two ids compare equal whichever way the link is travelled.
constexpr std::uint32_t kLinkNumberMask = 0xE7FFFFFFu;

// Route ids are unique across legs: the controller tells a new route by its id.
std::atomic<int> gNextRouteId{0};

// The entry's stored time scaled by the trace's unit, in 64 bits so that the product cannot
// overflow. -1 stands for no entry or no value, and callers must test for it.
std::int64_t TimeValue(const TraceLinkEntry* e, const RouteTraceRegistry* r) {
  if (e == nullptr || !e->HasValue()) return -1;
  return static_cast<std::int64_t>(e->time) * r->minimumTime;
}

std::int64_t CostValue(const TraceLinkEntry* e, const RouteTraceRegistry* r) {
  if (e == nullptr || !e->HasValue()) return -1;
  return static_cast<std::int64_t>(e->Cost()) * r->minimumCost;
}

// The entry's share of the route's time: its value less the following entry's (its whole value at
// the destination); 0 without values.
std::int64_t OwnTimeValue(const TraceLinkEntry* e, const RouteTraceRegistry* r) {
  const std::int64_t t = TimeValue(e, r);
  if (t < 0) return 0;
  if (e->next == nullptr) return t;
  const std::int64_t n = TimeValue(e->next, r);
  // With values 900 here and 840 at the following entry the share is 60. A following value above
  // this one gives 0 rather than a negative share, so timeSum_ cannot shrink.
  return n < 0 ? 0 : std::max<std::int64_t>(t - n, 0);
}

// Writes a ready manoeuvre and sets flag 4000, which makes WriteManoeuvres skip the segment and
// leave this one in place. ApplyLinkInfo can take both flags back.
void MarkUTurn(RouteSegment* s) {
  s->flags.SetFlag200(true);
  s->manoeuvre.isSet = 1;
  s->manoeuvre.junction.exitSector = 0;
  s->manoeuvre.junction.armMask = 1;
  s->manoeuvre.junction.junctionType = 1;
  s->flags.SetFlag4000(true);
}
}  // namespace

// Without guidance, or before the first sample, the leg's start stands in for the vehicle.
MapPoint RouteLeg::VehiclePosition() {
  PositionSample sample;
  if (guidanceAttached_ != 0 && owner_ != nullptr && owner_->GetLatestSample(&sample)) return sample.mapPosition;
  return start_;
}

// Decides between keeping the current route and building a new one from the link under the vehicle
// (from the start link without guidance). With guidance the link may still be on its way from the
// map; then nothing has changed yet and the next step calls again.
bool RouteLeg::BuildRoute(bool mayKeep, Outbox& out) {
  if (state_ != kRoute || record_ == nullptr) return false;
  if (route_ != nullptr && !routes_.IsCurrent(route_)) return false;
  // Leaves the answer to the rebuild requester in the outbox: 0 for a kept route, 1 for one that
  // is not kept. Clearing the callback makes sure that one request is answered once.
  auto tell = [&](int result) {
    out.rebuild = rebuildCallback_;
    out.rebuildResult = result;
    out.rebuildDue = true;
    rebuildCallback_ = nullptr;
  };
  std::uint32_t link = startLink_;
  if (guidanceAttached_ != 0) {
    if (!LocateVehicleLink(&link, out)) return false;
    if (mayKeep && KeepsRoute(link)) {
      tell(0);
      // A kept route may have been built in part only, so it is continued from its last segment.
      if (complete_ == 0) BuildMore(nullptr, true, out);
      return true;
    }
  } else if (mayKeep && routes_.GetCurrentRoute() != nullptr) {
    // A leg without guidance keeps its route unless a recalculation forbade it.
    tell(0);
    return true;
  }
  tell(1);
  const TraceLinkEntry* entry = FindEntryWithValue(link);
  // The trace does not touch the vehicle's link in either direction, so no route can start there
  // and a new calculation is needed.
  if (entry == nullptr) {
    Recalculate(VehiclePosition(), kCannotContinueType, out);
    return false;
  }
  // Must come before the new route exists: open requests name their segment by index, and a late
  // shape for segment 5 of the old route would land in segment 5 of the new one.
  CancelMapRequests();
  BuildMore(entry, false, out);
  return true;
}

// Works over several steps. The first call submits the lookup; if the answer is not there at once,
// positionPending_ makes further calls return false until it has arrived, and a later call picks
// up the link.
bool RouteLeg::LocateVehicleLink(std::uint32_t* link, Outbox&) {
  if (positionPending_ != 0) return false;
  if (positionKnown_ == 0) {
    PositionSample sample;
    if (owner_ == nullptr || map_ == nullptr || !owner_->GetLatestSample(&sample)) return false;
    positionFailed_ = 0;
    positionLink_ = kNoLink;
    positionPending_ = 1;
    const std::int16_t heading = sample.headingValid != 0 ? sample.heading : std::int16_t{367};
    // A non-zero result means that the answer comes later through OnDataReady; zero means that
    // positionFailed_ and positionLink_ are filled already.
    if (map_->SubmitNearestLink(sample.mapPosition, heading, &positionFailed_, &positionLink_, this, &positionId_,
                                kTagPosition) != 0) {
      return false;
    }
    positionPending_ = 0;
    positionKnown_ = positionFailed_ == 0 && positionLink_ != kNoLink ? 1 : 0;
    if (positionKnown_ == 0) return false;
  }
  *link = positionLink_;
  // The found link is used up here, so the next rebuild looks up the vehicle afresh instead of
  // starting from an old position.
  positionKnown_ = 0;
  return true;
}

// The route can stay if it leads to the same destination and its first segment is the vehicle's
// link in the same direction. A vehicle that has reached the second segment's link therefore gets
// a new route.
bool RouteLeg::KeepsRoute(std::uint32_t link) {
  if (route_ == nullptr) return false;
  SharedHold hold(Route::LockOf(route_));
  const int count = route_->GetSegmentCount();
  if (!(route_->targetPoint == destination_) || count == 0) return false;
  const RouteSegment* last = route_->GetSegmentAt(count - 1);
  // Complete but without the end flag on its last segment means that the route ended short of the
  // destination. An incomplete route passes, since BuildRoute goes on building it.
  if (!last->flags.IsFlag1() && route_->complete != 0) return false;
  return route_->GetSegmentAt(0)->linkId == link;
}

// Prefers the entry in the given direction, and takes the opposite one if only that has a value.
// When neither has one, the result is the valueless entry of the given direction, or null.
const TraceLinkEntry* RouteLeg::FindEntryWithValue(std::uint32_t link) {
  ScopedLock recordHold(recordLock_.get());
  const TraceLinkEntry* entry = record_->FindLinkEntry(link);
  if (entry == nullptr || !entry->HasValue()) {
    const TraceLinkEntry* other = record_->FindLinkEntry(link ^ kDirectionBit);
    if (other != nullptr && other->HasValue()) entry = other;
  }
  return entry;
}

void RouteLeg::CancelMapRequests() {
  // Cancel first: the map was given pointers into the request objects that are destroyed below.
  // Shapes it has already delivered go back through FreeShape before their requests are dropped.
  if (map_ != nullptr) map_->CancelAll();
  for (auto& [key, request] : shapes_) {
    if (request->points != nullptr && map_ != nullptr) map_->FreeShape(request->points);
  }
  shapes_.clear();
  infos_.clear();
  names_.Clear();
  pendingShapes_ = 0;
  pendingInfos_ = 0;
}

// The new route has no segments and is not in the route list yet; Publish enters it once BuildMore
// has added the first entry. Until then route_ is the leg's own reference to it.
Route* RouteLeg::CreateRoute() {
  RwLock* lock = lockFactory_ != nullptr ? lockFactory_->CreateRwLock() : nullptr;
  auto* route = new Route(owner_ != nullptr ? owner_->GetOwnerValue() : 0, this, lock);
  routeId_ = ++gNextRouteId;
  route->routeRef = routeId_;
  route->routeRef2 = routeId_;
  route->serviceValue = service_ != nullptr ? service_->GetServiceValue() : 0;
  route->SetReferencePoint(StartingPoint());
  route->SetTargetPoint(destination_);
  route->trafficMessageId = routeValue_;
  // The value given with a recalculation request marks one route; later routes get 0 unless a new
  // request sets it.
  routeValue_ = 0;
  handedOver_ = 0;
  return route;
}

// Walks the trace from an entry and appends its segments until a shape has to be awaited, the
// route goes to guidance, the chunk is full or the trace ends. Later steps continue from the last
// segment. recordLock_ must be reentrant: HandOver can come back here through WriteManoeuvres
// while it is held.
bool RouteLeg::BuildMore(const TraceLinkEntry* first, bool continuing, Outbox& out) {
  ScopedLock recordHold(recordLock_.get());
  if (record_ == nullptr) return false;
  const bool guided = guidanceAttached_ != 0 && controller_ != nullptr;
  const TraceLinkEntry* entry = first;
  if (!continuing) {
    if (first == nullptr) return false;
    // The controller lets go of the old route before route_ is replaced and the old one may be
    // queued for deletion.
    if (guided) controller_->SetRoute(0, nullptr);
    Route* old = route_;
    route_ = CreateRoute();
    // A route missing from the list was not published, so no holder will give it back and the leg
    // has to delete it. Publish deals with a listed one.
    if (old != nullptr && routes_.FindEntry(old) == nullptr) out.deleteRoutes.push_back(old);
    complete_ = 0;
    PositionSample sample;
    const int speed = owner_ != nullptr && owner_->GetLatestSample(&sample) ? sample.speed : 0;
    // The top three bits of the link id (0 to 7) and the vehicle's speed select the delay; without
    // a sample the speed counts as 0.
    threshold_ = GuidanceTables::GetLegDelay(static_cast<int>(record_->GetLinkId(first) >> 29), speed);
    timeSum_ = 0;
    StartSection(first);
  } else {
    if (route_ == nullptr) return false;
    // Sections of a link are added once the link's first shape told how many there are.
    if (pendingShapes_ > 0) return true;
    std::uint32_t lastLink = 0;
    int partIndex = 0;
    int partCount = 0;
    {
      SharedHold hold(Route::LockOf(route_));
      const int count = route_->GetSegmentCount();
      if (count == 0) return false;
      const RouteSegment* last = route_->GetSegmentAt(count - 1);
      lastLink = last->linkId;
      partIndex = last->partIndex;
      partCount = last->partCount;
      section_ = route_->GetSectionCount() - 1;
    }
    const TraceLinkEntry* lastEntry = record_->FindLinkEntry(lastLink);
    if (lastEntry == nullptr) {
      // The trace does not go on from here: the route ends where it is. A route that ended so
      // already stays as it is until a rebuild (no recalculation after recalculation).
      bool built = false;
      {
        SharedHold hold(Route::LockOf(route_));
        built = route_->complete != 0;
      }
      if (!built) FinishBuild(out);
      return false;
    }
    // Finishes a link whose section count was unknown when its first segment was added. If that
    // shape then reported 3 sections, partIndex is 0 and partCount 3, so sections 1 and 2 are
    // appended before the trace goes on.
    if (partIndex + 1 < std::max(partCount, 1)) {
      if (AddEntrySegments(lastEntry, partIndex + 1, out)) {
        CloseSection();
        return true;
      }
    }
    // WriteManoeuvres passes an entry of its own when the route is to follow the driver; otherwise
    // the route goes on with the entry after its last link.
    if (entry == nullptr) entry = lastEntry->next;
    if (entry == nullptr) {
      CloseSection();
      FinishBuild(out);
      if (guided) controller_->SetRoute(0, route_);
      return true;
    }
    const BlockRefEx* block = record_->GetBlockOf(entry);
    const RouteSection* current = nullptr;
    {
      // A route that was finished short of its destination grows again (along a newer trace).
      ExclusiveHold hold(Route::LockOf(route_));
      route_->SetComplete(false);
      current = route_->GetSectionAt(static_cast<std::int16_t>(section_));
      // In the same map block the open section keeps growing; null makes the code below start a
      // new one. Blocks are compared by their bounds.
      if (current != nullptr && block != nullptr && !(current->bounds == block->bounds)) current = nullptr;
    }
    if (current == nullptr) {
      CloseSection();
      StartSection(entry);
    }
  }
  for (int i = 0;; ++i) {
    const bool waiting = AddEntrySegments(entry, 0, out);
    // Published after the first entry, so the route already holds a segment when it becomes
    // current, even if that segment's shape is still awaited.
    if (!continuing && !routes_.IsCurrent(route_)) Publish(out);
    if (waiting) {
      CloseSection();
      return true;
    }
    timeSum_ += OwnTimeValue(entry, record_);
    // Needs at least three entries besides the time. With a threshold of 30 and shares of 20, 20
    // and 5, the sum is enough at the second entry, but the hand-over comes at the third.
    if (!continuing && handedOver_ == 0 && timeSum_ >= threshold_ && i > 1) {
      int span = 0;
      {
        SharedHold hold(Route::LockOf(route_));
        span = route_->GetSegmentAt(route_->GetSegmentCount() - 1)->partCount;
      }
      // A link of several sections is not used as the hand-over point; the test is repeated at the
      // following entry.
      if (span <= 1) {
        // Set without guidance too, because it switches on the chunk limit below.
        handedOver_ = 1;
        if (guided) {
          CloseSection();
          HandOver(out);
          return true;
        }
      }
    }
    // True from i = 44 on, which is the 45th entry of this call. Before the hand-over a new route
    // is not limited, since guidance could not start on it.
    if ((handedOver_ != 0 || continuing) && i > kChunkEntries - 2) {
      CloseSection();
      if (entry->next == nullptr) {
        FinishBuild(out);
      } else if (pendingShapes_ == 0) {
        state_ = kRoute;
        // Asks the next step for another chunk. With shapes still out, OnSegmentShape does this
        // when the last one arrives.
        subState_ = 6;
      }
      if (guided) controller_->SetRoute(0, route_);
      return true;
    }
    const TraceLinkEntry* next = entry->next;
    if (next == nullptr) break;
    const BlockRefEx* here = record_->GetBlockOf(entry);
    const BlockRefEx* there = record_->GetBlockOf(next);
    if (here != nullptr && there != nullptr && !(here->bounds == there->bounds)) {
      CloseSection();
      StartSection(next);
    }
    entry = next;
  }
  CloseSection();
  FinishBuild(out);
  // A route too short to reach the threshold is handed over here, after FinishBuild has marked its
  // end.
  if (!continuing && guided && handedOver_ == 0) {
    handedOver_ = 1;
    HandOver(out);
  } else if (guided) {
    controller_->SetRoute(0, route_);
  }
  return true;
}

// The section begins at the segment appended next. With 12 segments present it covers 12 to 12 for
// now; after five more, CloseSection sets its last segment to 16.
void RouteLeg::StartSection(const TraceLinkEntry* entry) {
  ExclusiveHold hold(Route::LockOf(route_));
  const int first = route_->GetSegmentCount();
  auto section = std::make_unique<RouteSection>(first, first);
  const BlockRefEx* block = record_->GetBlockOf(entry);
  if (block != nullptr) {
    section->key = static_cast<std::int32_t>(block->blockId);
    section->bounds = block->bounds;
  }
  section_ = route_->AddSection(std::move(section));
}

// Derives the end from the segment count, so it may be called again on the same section after more
// segments were added. The maximum keeps the end of a section without segments from falling below
// its start.
void RouteLeg::CloseSection() {
  if (route_ == nullptr) return;
  ExclusiveHold hold(Route::LockOf(route_));
  RouteSection* section = route_->GetSectionAt(static_cast<std::int16_t>(section_));
  if (section != nullptr) section->lastSegment = std::max(route_->GetSegmentCount() - 1, section->firstSegment);
}

// The number of sections is learned on the way: count starts at 0, and the first section's shape
// sets it, say to 3, after which sections 1 and 2 follow. If that shape is awaited, BuildMore adds
// the rest when it continues the route.
bool RouteLeg::AddEntrySegments(const TraceLinkEntry* entry, int fromSection, Outbox& out) {
  int count = 0;
  if (fromSection > 0) {
    SharedHold hold(Route::LockOf(route_));
    count = route_->GetSegmentAt(route_->GetSegmentCount() - 1)->partCount;
  }
  for (int section = fromSection;; ++section) {
    if (AddSegment(entry, section, count, &count, out)) return true;
    if (section + 1 >= std::max(count, 1)) return false;
  }
}

// With a time of 1800 here and 1740 at the next entry, remainingTime is 30 and linkCost is (60 +
// 5) / 10 = 6. linkCost is thus made from the time, not the cost.
void RouteLeg::SetSegmentValues(RouteSegment* segment, const TraceLinkEntry* entry) {
  segment->linkId = record_->GetLinkId(entry);
  const std::int64_t time = TimeValue(entry, record_);
  const std::int64_t cost = CostValue(entry, record_);
  // A missing value of -1 becomes 0 here, as integer division truncates towards zero; the same
  // holds for the cost.
  segment->remainingTime = static_cast<std::uint16_t>(time / 60);
  segment->remainingDistance = static_cast<std::uint32_t>(cost / 100);
  std::int64_t own = 0;
  if (time >= 0) {
    if (entry->next == nullptr) {
      own = (time + 5) / 10;
    } else {
      const std::int64_t next = TimeValue(entry->next, record_);
      if (next >= 0) own = (time - next + 5) / 10;
    }
  }
  segment->linkCost = static_cast<std::uint16_t>(std::clamp<std::int64_t>(own, 0, 0xFFFF));
}

// Appends the segment before asking for its shape, so a later answer finds it at its index.
// sectionCount is what is known so far, 0 for a link's first section; count returns the number to
// go on with, at least 1.
bool RouteLeg::AddSegment(const TraceLinkEntry* entry, int section, int sectionCount, int* count, Outbox& out) {
  auto segment = std::make_unique<RouteSegment>();
  SetSegmentValues(segment.get(), entry);
  segment->partIndex = static_cast<std::uint8_t>(section);
  segment->partCount = static_cast<std::uint8_t>(std::clamp(sectionCount, 0, 255));
  const std::uint32_t link = segment->linkId;
  int index = 0;
  {
    ExclusiveHold hold(Route::LockOf(route_));
    route_->AddSegment(std::move(segment));
    index = route_->GetSegmentCount() - 1;
  }
  *count = std::max(sectionCount, 1);
  if (map_ == nullptr) {
    ApplyShape(index, nullptr, 0, out);
    return false;
  }
  auto request = std::make_unique<ShapeRequest>();
  request->segmentIndex = index;
  ShapeRequest* r = request.get();
  const std::uintptr_t key = ++requestSerial_;
  // The request stays in the map while the shape is out, because the map service writes into its
  // fields; the key leads OnSegmentShape back to it.
  shapes_.emplace(key, std::move(request));
  // Non-zero means that the answer comes later. With zero the fields are filled, and the shape is
  // applied here just as OnSegmentShape would do it.
  if (map_->SubmitSegmentShape(link, static_cast<std::uint8_t>(section), &r->failed, &r->points, &r->sectionCount,
                               this, &r->id, kTagShape, key) != 0) {
    ++pendingShapes_;
    return true;
  }
  auto done = std::move(shapes_[key]);
  shapes_.erase(key);
  ApplyShape(index, done->failed == 0 ? done->points : nullptr, done->failed == 0 ? done->sectionCount : 0, out);
  if (done->failed == 0 && done->sectionCount > 0) *count = static_cast<int>(std::min<std::uint32_t>(done->sectionCount, 255));
  // The segment has been given its shape by now, so the points go back to the map.
  if (done->points != nullptr) map_->FreeShape(done->points);
  return false;
}

// Also runs for a failed request, with null points: the segment then has no shape, but its link
// information is still asked for.
void RouteLeg::ApplyShape(int index, const MapPointList* points, std::uint32_t sectionCount, Outbox&) {
  {
    ExclusiveHold hold(Route::LockOf(route_));
    RouteSegment* segment = route_->GetSegmentAt(index);
    if (segment == nullptr) return;
    if (sectionCount > 0) segment->partCount = static_cast<std::uint8_t>(std::min<std::uint32_t>(sectionCount, 255));
    if (points != nullptr && !points->empty()) {
      // A shape holds at most 255 points: a longer one keeps its first points and its end.
      std::vector<MapPoint> shape(points->begin(), points->end());
      if (shape.size() > static_cast<std::size_t>(RouteSegment::kMaxShapePoints)) {
        const MapPoint end = shape.back();
        // Of 300 points the first 254 and the 300th remain, so the segment still ends where the
        // next one begins.
        shape.resize(RouteSegment::kMaxShapePoints);
        shape.back() = end;
      }
      segment->SetShape(shape.data(), static_cast<int>(shape.size()));
      segment->flags.SetFlag2000(true);
      // Takes the full list, so points dropped from a long shape still count for the bounds.
      ExtendBounds(*points);
    }
    LinkSpanSections(index);
  }
  // Outside the block above, since it takes the route's lock itself, and after partCount was set,
  // since it derives the section number from that.
  RequestLinkInfo(index);
}

// The caller holds the route's exclusive lock. Bounds at most 1 wide and high count as unset and
// are replaced by those of the first two points; a shape with fewer than two points is ignored.
void RouteLeg::ExtendBounds(const MapPointList& points) {
  if (points.size() < 2) return;
  IntRect& b = route_->bounds;
  std::size_t i = 0;
  if (b.Width() <= 1 && b.Height() <= 1) {
    b.left = std::min(points[0].x, points[1].x);
    b.right = std::max(points[0].x, points[1].x);
    b.bottom = std::min(points[0].y, points[1].y);
    b.top = std::max(points[0].y, points[1].y);
    i = 2;
  }
  for (; i < points.size(); ++i) {
    const MapPoint& p = points[i];
    if (p.x < b.left) {
      b.left = p.x;
    } else if (p.x > b.right) {
      b.right = p.x;
    }
    if (p.y < b.bottom) {
      b.bottom = p.y;
    } else if (p.y > b.top) {
      b.top = p.y;
    }
  }
}

// The caller holds the exclusive lock. Compares the segment with the one before it once both have
// a shape.
void RouteLeg::LinkSpanSections(int index) {
  RouteSegment* segment = route_->GetSegmentAt(index);
  RouteSegment* previous = route_->GetSegmentAt(index - 1);
  if (segment == nullptr || previous == nullptr || !segment->HasGeometry() || !previous->HasGeometry()) return;
  // Goes on only for the same link in another direction: equal numbers but different ids.
  if ((segment->linkId & kLinkNumberMask) != (previous->linkId & kLinkNumberMask) ||
      segment->linkId == previous->linkId) {
    return;
  }
  // The route turns back on the link it came along: its sections up to the turn are one U-turn.
  if (previous->partIndex + 1 < previous->partCount) return;
  // For a link driven in three sections and then back, all three outward segments are marked, and
  // the walk stops at the first segment of another link.
  for (int k = index - 1; k >= 0; --k) {
    RouteSegment* s = route_->GetSegmentAt(k);
    if (s->linkId != previous->linkId) break;
    MarkUTurn(s);
  }
}

void RouteLeg::RequestLinkInfo(int index) {
  if (map_ == nullptr) return;
  std::uint32_t link = 0;
  int section = 0;
  int part = 0;
  {
    SharedHold hold(Route::LockOf(route_));
    const RouteSegment* segment = route_->GetSegmentAt(index);
    if (segment == nullptr) return;
    link = segment->linkId;
    const int count = segment->partCount;
    // The sections of a link are numbered in its own direction, while partIndex counts in travel
    // order. Against the link, the first of 3 sections driven is number 2.
    if (count > 1) section = (link & kDirectionBit) != 0 ? count - segment->partIndex - 1 : segment->partIndex;
    for (int k = route_->GetSectionCount() - 1; k >= 0; --k) {
      // Searched from the end: the last section starting at or before the segment is the one that
      // holds it. Its index travels with the request so that ApplyLinkInfo can find it again.
      if (route_->GetSectionAt(static_cast<std::int16_t>(k))->firstSegment <= index) {
        part = k;
        break;
      }
    }
  }
  auto request = std::make_unique<InfoRequest>();
  request->info.segmentIndex = index;
  request->info.partIndex = static_cast<std::uint16_t>(part);
  InfoRequest* r = request.get();
  const std::uintptr_t key = ++requestSerial_;
  infos_.emplace(key, std::move(request));
  // Information that comes later is counted in pendingInfos_, but building and completing the
  // route wait for shapes alone.
  if (map_->SubmitLinkInfo(link, static_cast<std::uint8_t>(std::max(section, 0)), &r->failed, &r->info, this, &r->id,
                           kTagLinkInfo, key) != 0) {
    ++pendingInfos_;
    return;
  }
  auto done = std::move(infos_[key]);
  infos_.erase(key);
  if (done->failed == 0) ApplyLinkInfo(done->info);
}

void RouteLeg::ApplyLinkInfo(const RouteLinkInfo& info) {
  ExclusiveHold hold(Route::LockOf(route_));
  RouteSegment* s = route_->GetSegmentAt(info.segmentIndex);
  if (s == nullptr) return;
  // The class goes into the low nibble, where every reader of the route takes it from.
  s->nameData.SetClass(info.roadClass & 0x07);
  s->nameData.SetNameType(info.linkKind & 0x07);
  s->flags.SetFlag4(info.flagByte0 != 0);
  s->flags.SetFlag8(info.flagByte1 != 0);
  s->flags.SetFlag800(info.elementFlag4 != 0);
  s->flags.SetFlag80000(info.roundabout != 0);
  // Takes back a U-turn mark where the map information does not support it. Without flag 4000
  // WriteManoeuvres visits the segment again.
  if (info.byte10 == 0) {
    s->flags.SetFlag200(false);
    s->flags.SetFlag4000(false);
  }
  const bool against = (s->linkId & kDirectionBit) != 0;
  // With the direction bit set, forward speed 50 and backward speed 0, travel is 0 and other is
  // 50: flag 10 says that the segment cannot be driven in the route's direction, and flag 10000
  // stays clear.
  const std::uint16_t travel = against ? info.backwardSpeed : info.forwardSpeed;
  const std::uint16_t other = against ? info.forwardSpeed : info.backwardSpeed;
  s->flags.SetFlag10(travel == 0);
  s->flags.SetFlag10000(other == 0);
  s->flags.SetFlag20000(info.passOver != 0);
  s->laneByte = info.laneByte;
  RouteSection* section = route_->GetSectionAt(static_cast<std::int16_t>(info.partIndex));
  if (section != nullptr) {
    section->countryCode = info.value16;
    // Classified until a non-zero unit is found; later segments of the section then keep it.
    if (section->speedUnit == 0 && map_ != nullptr) section->speedUnit = map_->ClassifyValue(info.value16);
  }
}

void RouteLeg::OnSegmentShape(std::uintptr_t key, Outbox& out) {
  auto it = shapes_.find(key);
  // A key that is no longer in the table belongs to a cancelled request, and its answer is
  // dropped.
  if (it == shapes_.end()) return;
  std::unique_ptr<ShapeRequest> request = std::move(it->second);
  shapes_.erase(it);
  --pendingShapes_;
  if (route_ != nullptr) {
    ApplyShape(request->segmentIndex, request->failed == 0 ? request->points : nullptr,
               request->failed == 0 ? request->sectionCount : 0, out);
  }
  if (request->points != nullptr && map_ != nullptr) map_->FreeShape(request->points);
  if (pendingShapes_ > 0 || route_ == nullptr || state_ != kRoute) return;
  bool built = false;
  {
    SharedHold hold(Route::LockOf(route_));
    built = route_->complete != 0;
  }
  if (built) {
    // FinishBuild had already marked the route complete but left this call to the last outstanding
    // shape.
    CompleteRoute(out);
  } else if (subState_ != 4 && subState_ != 5) {
    subState_ = 6;
  }
}

void RouteLeg::OnLinkInfo(std::uintptr_t key) {
  auto it = infos_.find(key);
  if (it == infos_.end()) return;
  std::unique_ptr<InfoRequest> request = std::move(it->second);
  infos_.erase(it);
  --pendingInfos_;
  if (route_ != nullptr && request->failed == 0) ApplyLinkInfo(request->info);
}

// False when no sample was known at the hand-over (0) or there is none now, so a missing sample
// does not hold the route back.
bool RouteLeg::SameSampleAsHandOver() {
  PositionSample sample;
  return handOverSample_ != 0 && owner_ != nullptr && owner_->GetLatestSample(&sample) &&
         sample.sequence == handOverSample_;
}

void RouteLeg::HandOver(Outbox& out) {
  if (controller_ == nullptr || route_ == nullptr) return;
  controller_->SetRoute(0, route_);
  AwaitManoeuvres(out);
}

void RouteLeg::AwaitManoeuvres(Outbox& out) {
  // The controller finds the manoeuvres on its own worker, started by SetRoute just before: what
  // its queue holds now, or whether its wake comes before the leg's next step, depends on how far
  // that worker got. The position listeners may run again for the same sample meanwhile (the
  // follower's wakes). So the route is made ready by a step during a later sample, never during
  // the one in which it was handed over: the follower, which takes ready routes after the leg's
  // step, then takes it at the same sample whichever thread ran first.
  PositionSample sample;
  handOverSample_ = owner_ != nullptr && owner_->GetLatestSample(&sample) ? sample.sequence : 0;
  state_ = kRoute;
  if (ApplyManoeuvres(true, out)) {
    subState_ = 5;
  } else {
    // Set before AddWaiter, because the wake can come at once and must find the leg already
    // waiting.
    subState_ = 4;
    // Wakes the leg at once when manoeuvres came meanwhile.
    controller_->GetQueue()->AddWaiter(this);
  }
}

// Decides under the lock, then releases it, because Recalculate and the controller are called
// without it, and takes it again to mark the end. The indices found stay valid in between, as
// route segments change only under the leg lock.
void RouteLeg::FinishBuild(Outbox& out) {
  if (route_ == nullptr) return;
  bool recalculate = false;
  MapPoint from;
  int candidate = -1;
  int cut = 0;
  {
    ExclusiveHold hold(Route::LockOf(route_));
    route_->SetComplete(true);
    const int n = route_->GetSegmentCount();
    if (n == 0) return;
    const RouteSegment* last = route_->GetSegmentAt(n - 1);
    // Skipped while the destination link is unknown (0); the direction of arrival does not matter.
    if (destinationLink_ != 0 && (last->linkId & kLinkNumberMask) != (destinationLink_ & kLinkNumberMask)) {
      // The route stops short of the destination link: recalculate from a little ahead.
      recalculate = true;
      from = route_->matched != 0 ? route_->position.matchedPoint : VehiclePosition();
    } else {
      candidate = n - 1;
      const int s = last->partCount;
      if (s > 1) {
        // Of the sections of the last link, the one nearest to the destination ends the route.
        int best = last->SplitAtPosition(destination_);
        // With the last link at segments 7, 8 and 9 and 8 the nearest, candidate becomes 8 and cut
        // 1. On equal distances the later section wins.
        for (int j = 1; j <= s - 1 && n - 1 - j >= 0; ++j) {
          const RouteSegment* section = route_->GetSegmentAt(n - 1 - j);
          if (section->linkId != last->linkId) break;
          const int d = section->SplitAtPosition(destination_);
          if (d < best) {
            best = d;
            candidate = n - 1 - j;
          }
        }
        cut = n - 1 - candidate;
      }
    }
  }
  if (recalculate) {
    Recalculate(from, kCannotContinueType, out);
    return;
  }
  const bool guided = guidanceAttached_ != 0 && controller_ != nullptr;
  // The controller must not work on the route while it is shortened; it gets it back below.
  if (cut > 0 && guided) controller_->SetRoute(0, nullptr);
  {
    ExclusiveHold hold(Route::LockOf(route_));
    if (cut > 0) {
      const int s = route_->GetSegmentAt(route_->GetSegmentCount() - 1)->partCount;
      route_->TruncateAfter(candidate);
      for (int k = candidate; k >= 0; --k) {
        RouteSegment* section = route_->GetSegmentAt(k);
        if (section->linkId != route_->GetSegmentAt(candidate)->linkId) break;
        // Three sections less one cut leave a partCount of 2, so the new last segment is again the
        // last part of its link. With the old count, BuildMore would take the link for unfinished
        // and append the cut section again.
        section->partCount = static_cast<std::uint8_t>(s - cut);
      }
    }
    RouteSegment* end = route_->GetSegmentAt(candidate);
    // Flag 1 marks the arrival, which KeepsRoute looks for; flag 4000 keeps WriteManoeuvres from
    // writing a turn here.
    end->flags.SetFlag1(true);
    end->flags.SetFlag4000(true);
    route_->endFlag = 1;
    const int n = route_->GetSegmentCount();
    RouteSegment* last = route_->GetSegmentAt(n - 1);
    if (route_->serviceValue != 1 && route_->serviceValue != 2 && last->flags.IsFlag1() && last->flags.IsFlag10()) {
      // The end cannot be driven towards the destination: the segments from the last drivable one
      // on all count as the end.
      route_->undrivableEnd = 1;
      // Marks before it tests, so the last drivable segment is included: if segments 2 and 3 of
      // four cannot be driven, then 3, 2 and 1 are marked.
      for (int k = n - 1; k >= 0; --k) {
        RouteSegment* s = route_->GetSegmentAt(k);
        s->flags.SetFlag1(true);
        s->flags.SetFlag4000(true);
        if (!s->flags.IsFlag10()) break;
      }
    }
  }
  if (cut > 0 && guided) controller_->SetRoute(0, route_);
  // With shapes still out, the route is completed by OnSegmentShape instead.
  if (pendingShapes_ == 0) CompleteRoute(out);
}

void RouteLeg::CompleteRoute(Outbox& out) {
  if (route_ == nullptr) return;
  state_ = kRoute;
  // A wait for manoeuvres goes on although the route is complete.
  if (subState_ != 4 && subState_ != 5) subState_ = 0;
  {
    ExclusiveHold hold(Route::LockOf(route_));
    route_->shapesDone = 1;
    // A route without guidance gets no manoeuvres; it is ready once it is complete.
    if (guidanceAttached_ == 0) route_->calculated = 1;
  }
  complete_ = 1;
  out.Add(Outbox::kComplete);
  Publish(out);
  // Looked up after Publish, which may only now have made the route the current version.
  LegRouteEntry* entry = routes_.FindEntry(route_);
  if (entry != nullptr) {
    for (RouteHolder* h : entry->holders) out.holders.push_back({h, route_, Outbox::kRouteComplete});
  }
}

// Called after a new route's first entry and again on completion. When the route is current
// already, nothing is swapped and the listeners are merely told again.
void RouteLeg::Publish(Outbox& out) {
  if (route_ == nullptr) return;
  std::vector<RouteHolder*> told;
  Route* old = nullptr;
  if (routes_.ReplaceCurrent(route_, &told, &old)) {
    for (RouteHolder* h : told) out.holders.push_back({h, old, Outbox::kSuperseded});
    // A version nobody holds goes at once; a held one when its last holder gives it back.
    LegRouteEntry* entry = old != nullptr ? routes_.FindEntry(old) : nullptr;
    if (entry != nullptr && entry->holderCount == 0) {
      routes_.RemoveEntry(old);
      out.deleteRoutes.push_back(old);
    }
    names_.SetRoute(route_, routeId_, map_);
    LoadManoeuvreNames();
  }
  if (guidanceAttached_ != 0) out.Add(Outbox::kPublished);
}

void RouteLeg::SetReady() {
  if (route_ == nullptr) return;
  ExclusiveHold hold(Route::LockOf(route_));
  route_->calculated = 1;
}

// Gives an entry if the driver is expected to leave the route at the end of segment index, is
// close to that point, and the trace goes on from the expected link. The caller must hold the
// route's exclusive lock, since the position is updated here.
const TraceLinkEntry* RouteLeg::PredictedEntry(const Manoeuvre& m, int index) {
  if (m.predictedLink == -1 || owner_ == nullptr) return nullptr;
  const auto predicted = static_cast<std::uint32_t>(m.predictedLink);
  const RouteSegment* next = route_->GetSegmentAt(index + 1);
  // The expected link is the route's next one, so there is nothing to change.
  if (next == nullptr || next->linkId == predicted) return nullptr;
  PositionSample sample;
  if (!owner_->GetLatestSample(&sample)) return nullptr;
  if (route_->matched == 0) {
    MapPoint matched;
    int distance = 0;
    route_->MatchPosition(sample, &matched, &distance);
  }
  // The distance is measured from where the vehicle is now.
  route_->position.matchedPoint = route_->ProjectOnCurrentSegment(sample.mapPosition);
  const int remaining = route_->GetDistanceToSegmentEnd(index);
  // The turn counts as about to be missed only within a distance that depends on the speed; a
  // negative distance means that none could be given.
  if (remaining < 0 || remaining >= GuidanceTables::Double(sample.speed)) return nullptr;
  // The record changes only under the leg lock, which the caller holds.
  const TraceLinkEntry* entry = record_->FindLinkEntry(predicted);
  if (entry == nullptr || entry->next == nullptr) return nullptr;
  // From the expected link the trace would turn straight back, so the planned turn is kept.
  if (record_->GetLinkId(entry->next) == (predicted ^ kDirectionBit)) return nullptr;
  return entry;
}

// Names are asked for even when more manoeuvres are awaited, so those already written get theirs
// early. It follows the writing, which decides where names are needed.
bool RouteLeg::ApplyManoeuvres(bool allowRebuild, Outbox& out) {
  const bool done = WriteManoeuvres(allowRebuild, out);
  LoadManoeuvreNames();
  return done;
}

// Walks segments and queue side by side. With manoeuvres at 3 and 7, segments 0 to 2 are marked as
// having none, 3 takes the first, 4 to 6 have none and 7 takes the second. Flag 4000 marks a
// finished segment, so a repeated call resumes at the first open one.
bool RouteLeg::WriteManoeuvres(bool allowRebuild, Outbox& out) {
  if (guidanceAttached_ == 0 || controller_ == nullptr || route_ == nullptr || record_ == nullptr ||
      state_ == kStopped || subState_ == 4) {
    return true;
  }
  ManoeuvreQueue* queue = controller_->GetQueue();
  int junction = -1;
  const TraceLinkEntry* predicted = nullptr;
  {
    ExclusiveHold hold(Route::LockOf(route_));
    const int n = route_->GetSegmentCount();
    Manoeuvre m;
    bool have = false;
    // The last segment is left out: it is either the end, marked by FinishBuild, or has no
    // following segment to turn into yet.
    for (int i = 0; i < n - 1; ++i) {
      RouteSegment* s = route_->GetSegmentAt(i);
      if (s->flags.IsFlag4000()) continue;
      // Looks again when the manoeuvre in hand was used up or lies behind, which happens after
      // segments were skipped.
      if (!have || m.routeIndex < i) have = queue->FindFrom(i, &m);
      if (!have) {
        // Room in the queue means that more manoeuvres may come, so the caller waits. Otherwise,
        // if the controller has finished, the remaining segments are marked as having none.
        if (queue->HasRoom()) return false;
        if (queue->IsFinished()) {
          for (int k = i; k < n - 1; ++k) {
            RouteSegment* t = route_->GetSegmentAt(k);
            if (t->flags.IsFlag4000()) continue;
            t->manoeuvre.isSet = 0;
            t->manoeuvre.tagA = 0;
            t->manoeuvre.tagB = 0;
            t->flags.SetFlag4000(true);
          }
        }
        return true;
      }
      // The manoeuvre lies further ahead: this segment has none, and m is kept for the one it
      // belongs to.
      if (m.routeIndex > i) {
        s->manoeuvre.isSet = 0;
        s->manoeuvre.tagA = 0;
        s->manoeuvre.tagB = 0;
      } else if (m.counted != 0) {
        if (allowRebuild && m.firstOfRoute != 0 && m.junction.exitSector != 8) predicted = PredictedEntry(m, i);
        if (predicted != nullptr) {
          // The driver is about to go on along another link than the route's: no turn here, the
          // route follows the driver.
          s->manoeuvre.isSet = 0;
          // For a counted manoeuvre the sides come from the two bytes of the mask: 0x0100 sets
          // tagA and clears tagB. Uncounted ones below use the two lowest bits instead.
          s->manoeuvre.tagB = (m.junction.armMask & 0x00FF) != 0 ? 1 : 0;
          s->manoeuvre.tagA = (m.junction.armMask & 0xFF00) != 0 ? 1 : 0;
          s->flags.SetFlag4000(true);
          junction = i;
          break;
        }
        s->manoeuvre.isSet = 1;
        s->manoeuvre.junction = m.junction;
      } else {
        s->manoeuvre.isSet = 0;
        s->manoeuvre.tagB = (m.junction.armMask & 0x2) != 0 ? 1 : 0;  // left side
        s->manoeuvre.tagA = (m.junction.armMask & 0x1) != 0 ? 1 : 0;  // right side
      }
      s->flags.SetFlag4000(true);
      if (m.routeIndex <= i) have = false;
    }
  }
  if (junction < 0) return true;
  // Segments after the junction are about to be replaced, and an old answer would reach a new
  // segment with the same index. BuildMore also adds nothing while shapes are pending.
  if (state_ == kRoute) CancelMapRequests();
  controller_->SetRoute(0, nullptr);
  {
    ExclusiveHold hold(Route::LockOf(route_));
    route_->TruncateAfter(junction);
    route_->SetComplete(false);
    route_->shapesDone = 0;
  }
  complete_ = 0;
  // With the junction at segment 2, segments 0 to 2 stay and the entry of the expected link
  // supplies segment 3.
  BuildMore(predicted, true, out);
  controller_->SetRoute(0, route_);
  return true;
}
