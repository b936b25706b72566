/*
 * Walks outwards from a street's links with a queue, asking the map server for the names of each
 * link and, for links of the street, for the links at both ends. The front item passes through the
 * phases name, then either shape for both directions or geometry, and is popped only when
 * finished, since the later phases still read it. Advance drives this until an answer is
 * outstanding or the queue is empty. Start must come first, as it supplies the template point and
 * the result array.
 */
#include "search/CrossingTask.h"

#include <cstring>

#include "engine/GeoCoord.h"
#include "engine/LinkId.h"
#include "engine/RoutePoint.h"
#include "foundation/TextFunctions.h"
#include "search/HouseNumberTask.h"

namespace {

std::string UpperCased(const char* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(ToUpperLatin1(static_cast<unsigned char>(*text)));
  return out;
}

}  // namespace

// Judge accepts distances strictly below this value: for a side street of three characters 199
// passes and 200 does not.
unsigned CrossingTask::Threshold(std::size_t length) {
  if (length == 0) return 10000;
  if (length == 1) return 100;
  if (length == 2) return 128;
  if (length <= 4) return 200;
  return 300;
}

CrossingTask::~CrossingTask() = default;

void CrossingTask::SetListener(NavJobCallback* listener, std::uintptr_t value) {
  ServerRequestJob::SetListener(listener, value);
  // The task also waits on the geometry job, so that job has to report to the same listener.
  geometry_.SetListener(listener, value);
}

void CrossingTask::Start(std::vector<RoutePoint*>* results, const ObjectReference& street, MapDataServer* server) {
  Restart();
  NavJob::Start(server);
  FillNameDistanceBorders(table_.data());
  results_ = results;
  found_ = 0;
  if (results == nullptr || results->empty() || server == nullptr) {
    SetDone();
    return;
  }
  // The template leaves the array and is owned here until the walk ends; points before it stay in
  // place, and crossings are appended after them.
  template_.reset(results->back());
  results->pop_back();
  street_ = UpperCased(template_->GetStreet());
  sideStreet_ = UpperCased(template_->GetSideStreet());
  threshold_ = Threshold(sideStreet_.size());
  // A listed link is queued as its own origin, which lets Judge tell it from a link met at an end.
  for (const std::uint32_t link : street.elements) Queue(link, link, 1);
  Advance();
}

void CrossingTask::Queue(std::uint32_t link, std::uint32_t from, std::uint8_t direction) {
  link = link_id::ElementId(link);
  // A link is queued once at most, which ends the walk on streets that form loops. The first
  // meeting decides the origin and direction.
  if (!visited_.insert(link).second) return;
  queue_.push_back({link, link_id::ElementId(from), direction});
}

void CrossingTask::Step() {
  if (IsStarted() || IsWaiting()) Advance();
}

void CrossingTask::Restart() {
  // Clears the walk but not the template or the result count, which Start sets anew. With the
  // queue empty, a Step after this simply ends in the done state.
  request_.Withdraw();
  geometry_.Restart();
  queue_.clear();
  visited_.clear();
  streetLinks_.clear();
  phase_ = kNext;
  SetStarted();
}

void CrossingTask::Ask(Phase phase, std::uint32_t link, std::uint8_t direction) {
  phase_ = phase;
  shapeDirection_ = direction;
  request_.Send(GetServer(), [&](MapDataServer& s, ServerRequest::Outputs& o, NavJobCallback* callback, int* id) {
    if (phase == kName) return s.SubmitElementScan(link, &o.resultFlag, &o.record, callback, id, 0, 0);
    return s.SubmitLinkShape(link, direction, &o.links, &o.weights, nullptr, &o.resultFlag, callback, id, 0, 0);
  });
}

void CrossingTask::Pop() {
  request_.Withdraw();
  if (!queue_.empty()) queue_.pop_front();
  phase_ = kNext;
}

void CrossingTask::Advance() {
  for (;;) {
    if (phase_ == kGeometry) {
      geometry_.Step();
      if (!geometry_.IsDone()) {
        SetWaiting();
        return;
      }
      PlaceCrossing();
      Pop();
      continue;
    }
    if (phase_ == kNext) {
      if (queue_.empty()) {
        template_.reset();
        SetDone();
        return;
      }
      Ask(kName, queue_.front().link, 0);
      continue;
    }
    // Also reached straight after Ask, so an answer that is already there is handled in the same
    // call without waiting.
    if (request_.IsPending()) {
      SetWaiting();
      return;
    }
    const ServerRequest::Outputs* answer = request_.Answer();
    const bool ok = answer != nullptr && answer->resultFlag == 0;
    if (phase_ == kName) {
      if (ok) {
        Judge(answer->record);
      } else {
        // A link whose names can't be had is passed over, and the walk goes on with the rest of
        // the queue.
        Pop();
      }
      continue;
    }
    // kShape: the links at both ends of a street link.
    if (ok) Expand(answer->links, shapeDirection_);
    // Direction 1 is asked first, then 0; a failed answer for one end does not keep the other from
    // being asked.
    if (shapeDirection_ == 1) {
      Ask(kShape, queue_.front().link, 0);
    } else {
      Pop();
    }
  }
}

void CrossingTask::Judge(const MapNameRecordCopy& record) {
  const std::uint32_t count = record.IsBound() ? record.GetMainNameCount() : 0;
  if (count == 0) {
    Pop();
    return;
  }
  unsigned best = 0xFFFFFFFFu;
  std::string bestName;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t code = 0;
    const std::string name = UpperCased(record.GetName(i, &code));
    // One exact match among the names settles it, even if an earlier name was close to the side
    // street.
    if (name == street_) {
      // A link of the street: its ends are where crossings meet it.
      streetLinks_.insert(queue_.front().link);
      Ask(kShape, queue_.front().link, 1);
      return;
    }
    if (name.empty()) continue;
    const unsigned d = NameEditDistance(table_.data(), sideStreet_.c_str(), name.c_str());
    if (d < best) {
      best = d;
      bestName = name;
    }
  }
  const Item& item = queue_.front();
  // Only links met at a street link's end can cross it; the street's own listed links that carry
  // another name are no crossing.
  if (bestName.empty() || best >= threshold_ || !streetLinks_.contains(item.from) || item.from == item.link) {
    Pop();
    return;
  }
  candidate_ = bestName;
  request_.Withdraw();
  // The shape fetched is that of the street link, not of the crossing link, because the result
  // lies on the street.
  geometry_.StartForLink(item.from, GetBoundServer());
  phase_ = kGeometry;
}

void CrossingTask::Expand(const IdList* links, std::uint8_t direction) {
  if (links == nullptr) return;
  const std::uint32_t current = queue_.front().link;
  for (int i = 0; i < links->GetSize(); ++i) {
    const auto link = static_cast<std::uint32_t>(links->GetAt(i));
    // The link itself may be listed at its own end and is left out.
    if (link_id::ElementId(link) != current) Queue(link, current, direction);
  }
}

void CrossingTask::PlaceCrossing() {
  const MapPointList& points = geometry_.GetPoints();
  const std::uint64_t length = PolylineLength(points);
  std::uint64_t t = length / 2;
  // A link of length 50 gives 10 when met at its start and 40 when met at its end; one of length
  // 15 gives its middle, 7.
  if (length > 2 * static_cast<std::uint64_t>(kOffset)) t = queue_.front().direction == 1 ? kOffset : length - kOffset;
  MapPoint at;
  if (!PointAlongPolyline(points, t, at)) return;
  auto* point = new RoutePoint;
  point->Assign(*template_);
  point->countryCode = template_->countryCode;
  point->cityClusterId = template_->cityClusterId;
  point->cityAdminNumber = template_->cityAdminNumber;
  point->slot = template_->slot;
  // Cut to leave room for the closing zero in the point's text field.
  const std::string text = (street_ + "/" + candidate_).substr(0, RoutePoint::kTextSize - 1);
  point->SetStreet(text.c_str());
  point->SetSideStreet(candidate_.c_str());
  GeoCoord coord;
  coord.SetFromMapPoint(at);
  point->latitude = coord.latitude;
  point->longitude = coord.longitude;
  // The array's owner now owns the point.
  results_->push_back(point);
  ++found_;
}
