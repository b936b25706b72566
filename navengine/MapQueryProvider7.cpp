/*
 * Draws what lies ahead on the current job's leg routes, one pass for the line and one for the leg
 * ends. Callbacks from the guidance snapshot, the route source and the routes draw nothing: they
 * set change flags under lock_, and a query clears its flag as it fetches the source. QueryType2
 * then borrows the route of each remaining leg, and DrawRoute walks its sections and segments
 * under the route's shared lock, filling the point and run lists. A second lock, drawLock_, spans
 * that loan, so that a route being removed waits until its drawing has ended.
 */
#include "navengine/MapQueryProvider7.h"

#include <cstdlib>

#include "engine/LayerQueryOutput.h"
#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "engine/layers/FeatureRunBuilder.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "routing/Route.h"
#include "routing/RouteJobApi.h"
#include "routing/follow/SharedRouteLock.h"

namespace {

// Symbol class of a manoeuvre by its junction type; -1 keeps the class the run has.
int SymbolClassOf(int kind) {
  switch (kind) {
    case 1:
    case 4:
      return 1;
    case 2:
    case 3:
      return 2;
    case 16:
      return 3;
    case 0:
      return -1;
    // A type not listed, say 7, gives class 0, which is written into the run as a real value.
    default:
      return 0;
  }
}

// The section whose segment range holds segment i; -1 when none does.
int FindSection(const Route& route, int i) {
  int low = 0;
  int high = route.GetSectionCount() - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const RouteSection* s = route.GetSectionAt(static_cast<std::int16_t>(mid));
    if (i < s->firstSegment) {
      high = mid - 1;
    } else if (i > s->lastSegment) {
      low = mid + 1;
    } else {
      return mid;
    }
  }
  return -1;
}

// The attributes a run shares: value byte, name type and the pass-over flag.
struct RunKey {
  int valueByte;
  int nameType;
  bool passOver;
  explicit RunKey(const RouteSegment& s)
      : valueByte(s.nameData.GetValueByte()), nameType(s.nameData.GetNameType()), passOver(s.flags.IsFlag20000()) {}
  // Other flags of the run are left out of the comparison, so a manoeuvre mark alone does not
  // count as a difference.
  bool Matches(const RouteRun& run) const {
    return run.ValueByte() == valueByte && run.nameType == nameType &&
           ((run.flags & RouteRun::kPassOver) != 0) == passOver;
  }
};

}  // namespace

MapQueryProvider7::MapQueryProvider7(GuidanceInfo* guidance, LockFactory* lockFactory)
    : guidance_(guidance), lockFactory_(lockFactory) {
  // Made once and kept for the object's lifetime, unlike lock_, which lives from Activate to
  // Deactivate.
  if (lockFactory_ != nullptr) drawLock_.reset(lockFactory_->CreateLock());
}

// The empty hold is the whole point: the lock is granted once QueryType2 has given its route back,
// so returning means that no draw begun earlier still uses the route.
void MapQueryProvider7::WaitForDraw() {
  ScopedLock hold(drawLock_.get());
}

MapQueryProvider7::~MapQueryProvider7() {
  if (source_ != nullptr) source_->RemoveAccessListener(&sourceEvents_);
  // Deactivate has already taken the listener off when the state is off.
  if (guidance_ != nullptr && state != kStateOff) guidance_->RemoveListener(&guidanceEvents_);
}

void MapQueryProvider7::Activate() {
  // Listening once however often the layer is switched on: the destructor removes it once.
  if (guidance_ != nullptr && state == kStateOff) guidance_->AddListener(&guidanceEvents_);
  if (lock_ == nullptr && lockFactory_ != nullptr) lock_.reset(lockFactory_->CreateLock());
  MapQueryProvider::Activate();
}

void MapQueryProvider7::Deactivate() {
  if (guidance_ != nullptr) guidance_->RemoveListener(&guidanceEvents_);
  // Must come before lock_ is deleted, because the source is swapped under that lock.
  ReleaseClient(nullptr);
  lock_.reset();
  MapQueryProvider::Deactivate();
}

// Swaps the route source, with null leaving none. The old source loses the listener before the new
// one gets it, so passing the same source again keeps a single registration. Both passes are
// flagged, since line and symbols come from the source.
void MapQueryProvider7::ReleaseClient(RouteJobAccess* source) {
  ScopedLock hold(lock_.get());
  if (source_ != nullptr) source_->RemoveAccessListener(&sourceEvents_);
  if (source != nullptr) source->AddAccessListener(&sourceEvents_);
  source_ = source;
  SetChanged(2, true);
  SetChanged(8, true);
}

// The flag is cleared before anything is drawn: a change that arrives during the draw sets it
// again and is not lost.
RouteJobAccess* MapQueryProvider7::TakeSource(int passType) {
  ScopedLock hold(lock_.get());
  SetChanged(passType, false);
  return source_;
}

void MapQueryProvider7::MarkChanged(bool items) {
  ScopedLock hold(lock_.get());
  SetChanged(2, true);
  if (items) SetChanged(8, true);
}

void MapQueryProvider7::GuidanceEvents::Update(GuidanceInfo*, GuidanceChangeSet* changes) {
  // A new vehicle position moves the start of the line but not the leg ends, so the symbol pass is
  // not flagged.
  if (changes != nullptr && changes->routePositionChanged != 0) owner_->MarkChanged(false);
}

void MapQueryProvider7::GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale,
                                  std::uint16_t& maxScale, LevelList& levels) {
  minScale = 0;
  maxScale = 0;
  levels.clear();
  // Any other pass, or a layer that is off, gets an empty level list and both scales 0. Otherwise
  // level 0 is the single level offered, and the queries turn away all others.
  if (state == kStateOff || (passType != 2 && passType != 8)) return;
  levels.push_back(0);
  minScale = view.scale;
  maxScale = kScaleUnbounded;
}

int MapQueryProvider7::QueryType2(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                                  LayerQueryOutput* output) {
  if (level != 0 || state == kStateOff || output == nullptr) return kQueryFinished;
  // The job is taken with this layer's lock left: the route follower tells the layer of a new
  // source under its own lock, and the job's lock comes before the follower's.
  RouteJobAccess* source = TakeSource(2);
  if (source == nullptr) return kQueryFinished;
  RouteJobApi* job = nullptr;
  if (!source->GetCurrentJob(&job) || job == nullptr) return kQueryFinished;
  const int legs = job->GetLegCount();
  // Legs before the current one are already driven and are left out. The draw lock is taken anew
  // for each leg, so a waiting reset can get in between two legs.
  for (int leg = job->GetCurrentLegIndex(); leg < legs; ++leg) {
    // A leg reset on another thread deletes its routes after telling their holders, which waits
    // for this lock: the route stays alive from taking it until giving it back.
    ScopedLock drawing(drawLock_.get());
    Route* route = nullptr;
    if (!job->TakeLegRoute(leg, &route, &routeEvents_) || route == nullptr) continue;
    const bool room = DrawRoute(route, rect, view, output);
    job->ReleaseRoute(route, &routeEvents_);
    // Leaves the loop rather than the method, because the job still has to be released below.
    if (!room) break;
  }
  source->ReleaseJob(&job);
  return kQueryFinished;
}

int MapQueryProvider7::QueryType32(const IntRect& rect, const LayerViewParams&, std::uint16_t level,
                                   LayerQueryOutput* output) {
  if (level != 0 || state == kStateOff || output == nullptr) return kQueryFinished;
  // The symbol pass uses change flag 8, although the method's name carries 32.
  RouteJobAccess* source = TakeSource(8);
  if (source == nullptr) return kQueryFinished;
  RouteJobApi* job = nullptr;
  if (!source->GetCurrentJob(&job) || job == nullptr) return kQueryFinished;
  FixedList<MapItem>* items = output->GetItemList();
  std::vector<MapPoint> ends;
  job->GetLegEnds(ends);
  const int count = static_cast<int>(ends.size());
  for (int i = 0; i < count; ++i) {
    if (!rect.ContainsPoint(ends[i].x, ends[i].y)) continue;
    MapItem* item = items->Next();
    if (item == nullptr) break;
    item->label = -1;
    // The key follows the index among all leg ends, so a stop-over keeps its key when others are
    // off screen. With five ends, index 3 gets 0xFF000013 and index 4, the last, gets 0xFF000000.
    item->key = i == count - 1 || i >= kStopoverKeys ? kDestinationKey : kStopoverKey + static_cast<std::uint32_t>(i);
    item->secondKey = 0;
    item->x = ends[i].x;
    item->y = ends[i].y;
  }
  source->ReleaseJob(&job);
  return kQueryFinished;
}

std::vector<MapQueryProvider7::Upcoming> MapQueryProvider7::CollectUpcoming(const Route& route) {
  std::vector<Upcoming> out;
  std::size_t limit = kManoeuvresAhead;
  for (int i = route.position.currentSegment; i < route.GetSegmentCount(); ++i) {
    const RouteSegment* s = route.GetSegmentAt(i);
    // The look-ahead ends at the first segment that lacks either flag, even if fewer manoeuvres
    // than the limit were found.
    if (!s->flags.IsFlag2000() || !s->flags.IsFlag4000()) break;
    const int kind = s->manoeuvre.junction.junctionType & 0xFF;
    if (!s->manoeuvre.IsSet() || kind == 0) continue;
    out.push_back({i, kind});
    // The limit rises only if the roundabout is met before the list is full: types 1, 3, 4 give
    // three entries, while 1, 4, 2 stop after two.
    if (kind == 2 || kind == 3) limit = kManoeuvresAheadRoundabout;
    if (out.size() >= limit) break;
  }
  return out;
}

bool MapQueryProvider7::DrawRoute(Route* route, const IntRect& rect, const LayerViewParams& view,
                                  LayerQueryOutput* output) {
  SharedRouteLock routeLock(route);
  const int current = route->position.currentSegment;
  // Without a valid position nothing is drawn, but true lets the caller go on to the next leg.
  if (current < 0 || current >= route->GetSegmentCount()) return true;
  const int firstSection = FindSection(*route, current);
  if (firstSection < 0) return true;
  const std::vector<Upcoming> upcoming = CollectUpcoming(*route);
  const int tolerance = view.unitsPerPixel;
  FixedList<MapListPoint>& points = output->routePoints;
  FixedList<RouteRun>& runs = output->routeRuns;

  bool havePrevious = false;
  MapPoint previous;
  RouteRun* run = nullptr;
  bool pastUnanalysed = false;
  int lastClass = 0;

  // Appends one point of the line; false when a list is full.
  auto take = [&](const MapPoint& p, const RouteSegment& segment) -> bool {
    // The first point is only remembered. Output starts with the second, so a lone point leaves no
    // run behind.
    if (!havePrevious) {
      previous = p;
      havePrevious = true;
      return true;
    }
    int x1 = previous.x, y1 = previous.y, x2 = p.x, y2 = p.y;
    // Clipping works on copies and serves as a visibility test; the points stored stay unclipped.
    // After a hidden piece the line resumes with a new run from the last point before it.
    if (!rect.ClipLine(x1, y1, x2, y2)) {
      previous = p;
      run = nullptr;
      return true;
    }
    // Drops points within one pixel of the last kept one. previous stays put, so small steps add
    // up: with tolerance 5 and previous x 100, x 104 is dropped and 108 is kept, y being equal.
    if (std::abs(p.x - previous.x) <= tolerance && std::abs(p.y - previous.y) <= tolerance) return true;
    const RunKey key(segment);
    if (run == nullptr || !key.Matches(*run)) {
      // A new run needs room for its first two points.
      if (points.GetCapacity() - points.GetCount() < 2) return false;
      if (points.GetCount() + 1 > FeatureRunBuilder::kMaxPointIndex) return false;
      run = runs.Next();
      if (run == nullptr) return false;
      *run = RouteRun();
      // The new run repeats the previous point, so neighbouring runs join without a gap.
      run->firstPoint = static_cast<std::int16_t>(points.GetCount());
      *points.Next() = {previous.x, previous.y};
      run->lastPoint = run->firstPoint;
      // The value byte sits above the low four bits, which mark fills with the symbol class: value
      // 0x2A gives 0x02A0, and class 2 makes it 0x02A2.
      run->attributes = static_cast<std::uint16_t>((key.valueByte & 0xFF) << 4);
      run->nameType = static_cast<std::uint8_t>(key.nameType);
      if (key.passOver) run->flags |= RouteRun::kPassOver;
    }
    // GetCount() is the index the next point will get, and lastPoint must be able to hold it in 16
    // bits.
    if (points.GetCount() > FeatureRunBuilder::kMaxPointIndex) return false;
    MapListPoint* q = points.Next();
    if (q == nullptr) return false;
    *q = {p.x, p.y};
    run->lastPoint = static_cast<std::int16_t>(points.GetCount() - 1);
    previous = p;
    return true;
  };

  // Marks the run that ends segment i when i carries one of the manoeuvres ahead.
  auto mark = [&](int i) {
    if (run == nullptr) return;
    if (pastUnanalysed) {
      run->manoeuvre = 0;
      run->flags &= static_cast<std::uint8_t>(~(RouteRun::kUpcomingManoeuvre | RouteRun::kNotAnalysed));
      run->attributes &= 0xFFF0;
      return;
    }
    for (std::size_t n = 0; n < upcoming.size(); ++n) {
      if (upcoming[n].segment != i) continue;
      const RouteSegment* s = route->GetSegmentAt(i);
      // Numbered from 1 in driving order, so the nearest manoeuvre ahead gets 1.
      run->manoeuvre = static_cast<std::uint8_t>(n + 1);
      if (upcoming[n].kind != 0) run->flags |= RouteRun::kUpcomingManoeuvre;
      if (!s->flags.IsFlag4000()) {
        run->flags |= RouteRun::kNotAnalysed;
        pastUnanalysed = true;
      }
      const int symbol = SymbolClassOf(upcoming[n].kind);
      lastClass = symbol < 0 ? lastClass : symbol;
      run->attributes = static_cast<std::uint16_t>((run->attributes & 0xFFF0) | (lastClass & 0x0F));
      // The manoeuvre's run stands alone: the next segment opens a new one.
      if ((run->flags & RouteRun::kUpcomingManoeuvre) != 0) run = nullptr;
      return;
    }
  };

  const int sectionCount = route->GetSectionCount();
  for (int sec = firstSection; sec < sectionCount; ++sec) {
    const RouteSection* section = route->GetSectionAt(static_cast<std::int16_t>(sec));
    if (sec != firstSection && !section->bounds.Intersects(rect)) {
      // Nothing of it is visible: the line picks up again at the next section that is.
      havePrevious = false;
      run = nullptr;
      continue;
    }
    const int from = sec == firstSection ? current : section->firstSegment;
    const int to = std::min(section->lastSegment, route->GetSegmentCount() - 1);
    for (int i = from; i <= to; ++i) {
      const RouteSegment* segment = route->GetSegmentAt(i);
      if (!segment->HasGeometry()) return true;
      // The vehicle's own segment starts at its shape index, so the part already driven is not
      // drawn; a negative index counts as 0.
      const int firstPoint = i == current ? std::max(0, route->position.shapeIndex) : 0;
      for (int k = firstPoint; k < segment->GetShapeCount(); ++k) {
        if (!take(segment->ShapeAt(k), *segment)) return false;
      }
      if (i == to && sec + 1 < sectionCount) {
        // The line continues to the start of the next section when that section is drawn.
        const RouteSection* next = route->GetSectionAt(static_cast<std::int16_t>(sec + 1));
        const RouteSegment* nextFirst = route->GetSegmentAt(next->firstSegment);
        if (next->bounds.Intersects(rect)) {
          if (nextFirst == nullptr || !nextFirst->HasGeometry() || nextFirst->GetShapeCount() == 0) return true;
          // The joining piece takes this segment's attributes. The next section then begins with
          // the same point, which the tolerance test drops.
          if (!take(nextFirst->ShapeAt(0), *segment)) return false;
        }
      }
      mark(i);
    }
  }
  return true;
}
