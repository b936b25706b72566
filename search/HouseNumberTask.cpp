/*
 * Searches a street's links breadth first for a house number and moves the route point to it.
 * Start queues the street's own links, and Advance takes the front link through its phases: name
 * check, house-number runs, then either the link's geometry, which ends the search, or the
 * neighbours in both directions, which join the queue. The front link stays in place until
 * NextLink removes it, so each phase's request refers to the same link. Place writes the position
 * on success; Finish marks the point as not found once the queue is empty.
 */
#include "search/HouseNumberTask.h"

#include <cmath>

#include "engine/GeoCoord.h"
#include "engine/IntegerSquareRoot.h"
#include "engine/LinkId.h"
#include "engine/RoutePoint.h"
#include "engine/map/MapNameRecord.h"
#include "foundation/TextFunctions.h"

namespace {

std::string UpperCased(const char* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(ToUpperLatin1(static_cast<unsigned char>(*text)));
  return out;
}

// Differences are taken in 64 bits, so distant coordinates do not overflow. Each square fits, but
// their sum can wrap; a sum smaller than one of its terms shows that, and the largest value is
// used instead. Offsets of 3 and 4 give 5.
std::uint64_t SegmentLength(const MapPoint& a, const MapPoint& b) {
  const std::int64_t dx = std::int64_t{b.x} - a.x;
  const std::int64_t dy = std::int64_t{b.y} - a.y;
  const std::uint64_t ax = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
  const std::uint64_t ay = static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
  const std::uint64_t sx = ax * ax;
  const std::uint64_t sum = sx + ay * ay;
  return IntegerSquareRoot64(sum < sx ? ~std::uint64_t{0} : sum);
}

}  // namespace

// Start 21 with count 5 and one parity reaches back 10, to 11. A run that would pass below zero is
// cut off at 0, since the subtraction is unsigned.
std::uint32_t HouseNumberRun::Low() const {
  const std::uint32_t width = count * (mixed ? 1 : 2);
  return direction ? start : (start > width ? start - width : 0);
}

// With the direction bit, start 1 and count 5 reach 11 in steps of 2, or 6 with mixed numbering.
std::uint32_t HouseNumberRun::High() const { return direction ? start + count * (mixed ? 1 : 2) : start; }

// Parity is measured from the low end: a run from 11 to 21 holds 15 but not 16, unless it is
// mixed.
bool HouseNumberRun::Holds(std::uint32_t n) const {
  return n >= Low() && n <= High() && (mixed || (n - Low()) % 2 == 0);
}

// out is reset before the checks, so a failed decode leaves default values and not those of an
// earlier run.
bool DecodeHouseNumberRun(const std::uint8_t* item, const std::uint8_t* end, HouseNumberRun& out) {
  out = HouseNumberRun();
  if (item == nullptr || end == nullptr || item >= end) return false;
  const bool isShort = (item[0] & 0x01) != 0;
  if (end - item < (isShort ? 3 : 6)) return false;
  out.side = (item[0] >> 1) & 1;
  out.mixed = (item[0] & 0x04) != 0;
  out.direction = (item[0] & 0x08) != 0;
  if (isShort) {
    out.start = item[1];
    out.count = item[2];
  } else {
    // The two 20-bit values share byte 3: its low half ends the start, its high half begins the
    // count. Bytes 1 to 5 of 65 00 30 00 00 (hex) give start 0x65, which is 101, and count 3.
    const std::uint32_t first = item[1] | (std::uint32_t{item[2]} << 8) | (std::uint32_t{item[3]} << 16);
    const std::uint32_t second = item[3] | (std::uint32_t{item[4]} << 8) | (std::uint32_t{item[5]} << 16);
    out.start = first & 0xFFFFF;
    out.count = second >> 4;
  }
  return true;
}

std::uint64_t PolylineLength(const MapPointList& points) {
  std::uint64_t total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += SegmentLength(points[i - 1], points[i]);
  return total;
}

// With segments of 10 and 20 and t = 15, the sum first exceeds t at 30; the point lies 15 of 20
// before the second segment's end, 5 past the corner.
bool PointAlongPolyline(const MapPointList& points, std::uint64_t t, MapPoint& out) {
  if (points.empty()) return false;
  out = points.front();
  std::uint64_t sum = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const std::uint64_t length = SegmentLength(points[i - 1], points[i]);
    sum += length;
    // This also skips segments without length, as they leave the sum unchanged, so the division
    // below never has a zero divisor.
    if (sum <= t) continue;
    // (sum - t) before the segment's end, towards its start.
    const auto ratio = static_cast<float>(static_cast<double>(sum - t) / static_cast<double>(length));
    const MapPoint& start = points[i - 1];
    const MapPoint& end = points[i];
    out = end;
    out.x = static_cast<int>(end.x + static_cast<std::int64_t>((static_cast<double>(start.x) - end.x) * ratio));
    out.y = static_cast<int>(end.y + static_cast<std::int64_t>((static_cast<double>(start.y) - end.y) * ratio));
    return true;
  }
  // A polyline without length gives its first point; a distance at its end, its last.
  if (sum > 0) out = points.back();
  return true;
}

// geometry_ waits for answers of its own; without the listener there, the owner would not be woken
// during the last phase.
void HouseNumberTask::SetListener(NavJobCallback* listener, std::uintptr_t value) {
  ServerRequestJob::SetListener(listener, value);
  geometry_.SetListener(listener, value);
}

// Restart comes first because it empties the queue and the visited set that are filled below.
// Without a point or server the task is done at once, with nothing found.
void HouseNumberTask::Start(std::uint32_t number, const ObjectReference& street, RoutePoint* point,
                            MapDataServer* server) {
  Restart();
  NavJob::Start(server);
  point_ = point;
  number_ = number;
  street_ = UpperCased(point != nullptr ? point->GetStreet() : nullptr);
  found_ = false;
  numbersPresent_ = false;
  // Every link of the street's reference is a starting point, the first one first; the walk
  // reaches the rest of the street through the link ends.
  for (const std::uint32_t link : street.elements) Queue(link);
  phase_ = kNextLink;
  if (point == nullptr || server == nullptr) {
    queue_.clear();
    SetDone();
    return;
  }
  Advance();
}

// Links are compared by element id, so two forms of the same element are queued once. Ids stay in
// visited_ after their link leaves the queue, which makes the walk end on streets that form a
// loop.
bool HouseNumberTask::Queue(std::uint32_t link) {
  link = link_id::ElementId(link);
  if (!visited_.insert(link).second) return false;
  ++visitedCount_;
  queue_.push_back(link);
  return true;
}

// Does nothing once the task is done, so a late wake-up cannot move the point again.
void HouseNumberTask::Step() {
  if (IsStarted() || IsWaiting()) Advance();
}

void HouseNumberTask::Restart() {
  request_.Withdraw();
  geometry_.Restart();
  queue_.clear();
  visited_.clear();
  visitedCount_ = 0;
  phase_ = kNextLink;
  SetStarted();
}

// Runs on through as many phases and links as the answers at hand allow, and returns only to wait
// or when the task is done.
void HouseNumberTask::Advance() {
  for (;;) {
    if (phase_ == kGeometry) {
      geometry_.Step();
      if (!geometry_.IsDone()) {
        SetWaiting();
        return;
      }
      Place();
      SetDone();
      return;
    }
    if (phase_ == kNextLink) {
      if (queue_.empty()) {
        Finish();
        return;
      }
      Ask(kName, 0);
      continue;
    }
    if (request_.IsPending()) {
      SetWaiting();
      return;
    }
    const ServerRequest::Outputs* answer = request_.Answer();
    // A failed answer counts as a negative one: without a name the link is dropped, without runs
    // its neighbours are still asked for, and without a shape it adds no links.
    const bool ok = answer != nullptr && answer->resultFlag == 0;
    switch (phase_) {
      case kName:
        // Links of other names are not part of the street and are not walked through.
        if (ok && CarriesStreetName(answer->record)) {
          Ask(kRuns, 0);
        } else {
          NextLink();
        }
        break;
      case kRuns:
        // The first link whose runs hold the number ends the walk, even if links still wait in the
        // queue.
        if (ok && TakeRuns(answer->runs)) {
          request_.Withdraw();
          geometry_.StartForLink(queue_.front(), GetBoundServer());
          phase_ = kGeometry;
        } else {
          Ask(kShape, 0);
        }
        break;
      case kShape:
        if (ok) TakeShape(answer->links);
        // The shape is asked for twice, with direction 0 and then 1, to collect the links at both
        // ends before moving on.
        if (shapeDirection_ == 0) {
          Ask(kShape, 1);
        } else {
          NextLink();
        }
        break;
      default:
        NextLink();
        break;
    }
  }
}

// Needs a non-empty queue, as the request is for its front link. The lambda refers to locals of
// this call, so it may be run only before Send returns.
void HouseNumberTask::Ask(Phase phase, std::uint8_t direction) {
  phase_ = phase;
  shapeDirection_ = direction;
  const std::uint32_t link = queue_.front();
  request_.Send(GetServer(), [&](MapDataServer& s, ServerRequest::Outputs& o, NavJobCallback* callback, int* id) {
    switch (phase) {
      case kName:
        return s.SubmitElementScan(link, &o.resultFlag, &o.record, callback, id, 0, 0);
      case kRuns:
        return s.SubmitType7(link, &o.resultFlag, &o.runs, callback, id, 0, 0);
      default:
        return s.SubmitLinkShape(link, direction, &o.links, &o.weights, nullptr, &o.resultFlag, callback, id, 0, 0);
    }
  });
}

// street_ is already in upper case, so only the record's names are converted. One match among the
// main names or labels is enough.
bool HouseNumberTask::CarriesStreetName(const MapNameRecordCopy& record) const {
  if (!record.IsBound()) return false;
  for (std::uint32_t i = 0; i < record.GetMainNameCount(); ++i) {
    std::uint8_t code = 0;
    if (UpperCased(record.GetName(i, &code)) == street_) return true;
  }
  // A link may carry the street's name as a label only (a numbered road through the town).
  for (std::uint32_t i = 0; i < record.GetPart0Count(); ++i) {
    std::uint8_t code = 0;
    const char* label = record.GetLabelName(i, &code);
    if (label != nullptr && UpperCased(label) == street_) return true;
  }
  return false;
}

bool HouseNumberTask::TakeRuns(const RunTableCopy& runs) {
  const std::uint32_t element = link_id::IndexInBlock(queue_.front());
  const std::uint8_t* item = runs.Table()[element];
  if (item == nullptr) return false;
  // Set even if the number turns out not to be held, because Finish chooses the penalty by it.
  numbersPresent_ = true;
  std::uint32_t low[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  std::uint32_t high[2] = {0, 0};
  bool matched = false;
  HouseNumberRun match;
  // The element's items follow each other, the later ones with step 0.
  for (bool first = true; item != nullptr && (first || RunItemCount(item) == 0); first = false) {
    HouseNumberRun run;
    if (!DecodeHouseNumberRun(item, runs.End(), run)) break;
    low[run.side] = std::min(low[run.side], run.Low());
    high[run.side] = std::max(high[run.side], run.High());
    // The first run that holds the number decides side and direction, but the loop goes on, since
    // later items can still widen that side's range.
    if (!matched && run.Holds(number_)) {
      matched = true;
      match = run;
    }
    item = NextRunItem(item, runs.End());
  }
  if (!matched) return false;
  const std::uint32_t min = low[match.side];
  const std::uint32_t max = high[match.side];
  // On a side from 1 to 11, number 5 lies at 5/12 of the link, or 7/12 with the direction bit. The
  // added 1 and 2 keep the outermost numbers off the link's ends: 1 gives 1/12 and 11 gives 11/12.
  // The matched run is part of the range, so the subtraction cannot go below zero.
  fraction_ = static_cast<float>(number_ - min + 1) / static_cast<float>(max - min + 2);
  if (match.direction) fraction_ = 1.0f - fraction_;
  return true;
}

void HouseNumberTask::TakeShape(const IdList* links) {
  if (links == nullptr) return;
  for (int i = 0; i < links->GetSize(); ++i) Queue(static_cast<std::uint32_t>(links->GetAt(i)));
}

void HouseNumberTask::NextLink() {
  request_.Withdraw();
  if (!queue_.empty()) queue_.pop_front();
  phase_ = kNextLink;
}

// The number counts as found even if the geometry has no points; the route point then keeps the
// position it came with.
void HouseNumberTask::Place() {
  found_ = true;
  const MapPointList& points = geometry_.GetPoints();
  const std::uint64_t length = PolylineLength(points);
  const auto t = static_cast<std::uint64_t>(static_cast<double>(length) * fraction_);
  MapPoint at;
  if (!PointAlongPolyline(points, t, at)) return;
  GeoCoord coord;
  coord.SetFromMapPoint(at);
  point_->latitude = coord.latitude;
  point_->longitude = coord.longitude;
}

// Adds 70 to the rank if some link had runs and 20 if none had; the position is left as it was.
void HouseNumberTask::Finish() {
  point_->SetHouseNumber("");
  point_->rank += numbersPresent_ ? kPenaltyNotInRuns : kPenaltyNoRuns;
  SetDone();
}
