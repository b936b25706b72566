/*
 * Finds the centre point of a junction by one of two ways, chosen by the junction type. For types
 * 3 and 4 it requests the shapes of the ring links and averages their points; otherwise it takes
 * the arms from ArmShapeLayer and averages the places where their lines meet. Ring shapes may
 * arrive later: pending_ counts those still awaited, and OnRequestDone calls Calculate again,
 * which picks up after the submission because step_ is then 1.
 */
#include "guidance/junction/JunctionCentreLayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/mapserver/MapDataServer.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/LinkEnds.h"
#include "guidance/junction/RingLinkSource.h"

namespace {
constexpr std::uint32_t kRingBuckets = 19;
// Lines whose angle is below this (tangent of the angle between them) are nearly parallel.
constexpr double kParallel = 3.14159265358979323846 / 3.0;

// An arm's line y = m x + c through its far point; slope and intercept as whole numbers.
struct ArmLine {
  MapPoint start;
  std::int64_t m;
  std::int64_t c;
};

ArmLine LineOf(const ArmShapeRecord& arm) {
  const MapPoint& p = arm.PointAt(0);
  const MapPoint& f = arm.farPoint;
  std::int64_t m = 0;
  // The slope is cut to a whole number: from 0, 0 to 100, 250 it is 2, and the intercept is 250 -
  // 2 * 100 = 50. Taking the intercept from the far point keeps the line exact there, while at the
  // start it may be off.
  if (f.x != p.x) {
    m = (static_cast<std::int64_t>(f.y) - p.y) / (static_cast<std::int64_t>(f.x) - p.x);
  } else if (f.y != p.y) {
    // A vertical line stands as a steep one.
    m = static_cast<std::int64_t>(f.y) - p.y;
  }
  return ArmLine{p, m, static_cast<std::int64_t>(f.y) - m * f.x};
}
}  // namespace

JunctionCentreLayer::JunctionCentreLayer(GuidanceContext* context) : GuidanceLayer(context) {
  ringShapes_.InitHashTable(kRingBuckets, false);
}

JunctionCentreLayer::~JunctionCentreLayer() {
  requests_.Withdraw(context_ != nullptr ? context_->GetMapServer() : nullptr);
  DeleteShapes(ringShapes_);
}

// Averages the crossing points of all pairs of arm lines that fall near the mean of the arms'
// starts, and falls back to that mean. Returns false, leaving the centre untouched, when no arm
// has two points.
bool JunctionCentreLayer::CentreOfArms(const std::vector<const ArmShapeRecord*>& arms, MapPoint* centre) {
  std::vector<ArmLine> lines;
  for (const ArmShapeRecord* arm : arms) {
    // With fewer than two points the far point was never derived, so there is no line to draw.
    if (arm != nullptr && arm->GetPointCount() >= 2) lines.push_back(LineOf(*arm));
  }
  if (lines.empty()) return false;
  double sumX = 0;
  double sumY = 0;
  for (const ArmLine& line : lines) {
    sumX += line.start.x;
    sumY += line.start.y;
  }
  const double share = 1.0 / static_cast<double>(lines.size());
  const MapPoint mean(static_cast<int>(sumX * share), static_cast<int>(sumY * share));

  double candidateX = 0;
  double candidateY = 0;
  int candidates = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      const ArmLine& a = lines[i];
      const ArmLine& b = lines[j];
      // This is the tangent formula |(m2 - m1) / (1 + m1 * m2)|. Slopes 1 and -1 make the
      // denominator 0, a right angle, and 3.0 merely has to exceed kParallel so that the lines are
      // intersected.
      const double denominator = 1.0 + static_cast<double>(a.m) * static_cast<double>(b.m);
      const double t = denominator == 0.0 ? 3.0 : std::fabs(static_cast<double>(b.m - a.m) / denominator);
      MapPoint candidate;
      if (t < kParallel) {
        // Slopes 1 and 2 give 1 / 3 and end up here, with the point midway between the two starts.
        // Equal slopes give 0 and do so too, which keeps the division by a.m - b.m below from
        // meeting a zero.
        candidate = MapPoint(static_cast<int>((static_cast<double>(a.start.x) + b.start.x) * 0.5),
                             static_cast<int>((static_cast<double>(a.start.y) + b.start.y) * 0.5));
      } else {
        // For y = x and y = -x + 20 this gives x = 20 / 2 = 10 and y = -10 + 20 = 10.
        const double x = static_cast<double>(b.c - a.c) / static_cast<double>(a.m - b.m);
        const double y = static_cast<double>(b.m) * x + static_cast<double>(b.c);
        candidate = MapPoint(static_cast<int>(x), static_cast<int>(y));
      }
      // Lines at a small angle can cross far outside the junction, and one such point would spoil
      // the average.
      if (std::llabs(static_cast<long long>(candidate.x) - mean.x) <= kCandidateWindow &&
          std::llabs(static_cast<long long>(candidate.y) - mean.y) <= kCandidateWindow) {
        candidateX += candidate.x;
        candidateY += candidate.y;
        ++candidates;
      }
    }
  }
  // Two arms form a single pair and so get the mean of their starts; it takes three lines or more
  // to use the crossings.
  if (candidates >= 2) {
    *centre = MapPoint(static_cast<int>(candidateX / candidates), static_cast<int>(candidateY / candidates));
  } else {
    *centre = mean;
  }
  return true;
}

int JunctionCentreLayer::ArmMethod() {
  ArmShapeLayer* shapes = context_->LayerAs<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
  const int status = shapes->Calculate();
  if (status == kError) status_ = kError;
  if (status != kCalculated) return status_;
  // The pointers are borrowed from ArmShapeLayer, which goes on owning the records, and are not
  // kept beyond this call.
  std::vector<const ArmShapeRecord*> arms;
  MapPosition position = shapes->GetShapes().GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    ArmShapeRecord* record = nullptr;
    shapes->GetShapes().GetNextAssoc(position, link, record);
    arms.push_back(record);
  }
  status_ = CentreOfArms(arms, &centre_) ? kCalculated : kError;
  return status_;
}

int JunctionCentreLayer::RoundaboutMethod() {
  if (step_ == 0) {
    // The cast gives null when the layer in this place does not offer ring links, and the
    // calculation then fails.
    const auto* ring = dynamic_cast<const RingLinkSource*>(context_->GetLayer(GuidanceLayerKind::kRoundabout));
    MapDataServer* server = context_->GetMapServer();
    if (ring == nullptr || server == nullptr) {
      status_ = kError;
      return status_;
    }
    const IntMap& links = ring->GetRingLinks();
    // The count starts at the full number and drops by one for each shape that is there at once or
    // arrives later: with 5 links and 2 immediate answers, 3 remain for OnRequestDone.
    pending_ = links.GetCount();
    DeleteShapes(ringShapes_);
    ringShapes_.InitHashTable(static_cast<std::uint32_t>(pending_ + pending_ / 2), false);
    MapPosition position = links.GetStartPosition();
    while (position != nullptr) {
      std::int32_t link = 0;
      std::int32_t node = 0;
      links.GetNextAssoc(position, link, node);
      auto* record = new ArmShapeRecord(node);
      ringShapes_[ArmKey(link)] = record;
      if (server->SubmitElementPath(static_cast<std::uint32_t>(ArmKey(link)), &record->requestNode, &record->found, 0,
                                    1, 1, &record->failed, &record->shape, &record->pointCount,
                                    &record->polylineCount, 0, context_->GetControllerInterface(),
                                    &record->requestId, RequesterValue(), static_cast<std::uintptr_t>(ArmKey(link))) != 0) {
        requests_.Add(record->requestId);
      } else if (record->failed != 0 || pending_ == 0) {
        status_ = kError;
      } else {
        --pending_;
      }
    }
    step_ = 1;
  }
  // While answers are awaited this returns kCalculating; the sums below need the complete ring.
  if (status_ == kError || pending_ != 0) return status_;
  double sumX = 0;
  double sumY = 0;
  int points = 0;
  MapPosition position = ringShapes_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    ArmShapeRecord* record = nullptr;
    ringShapes_.GetNextAssoc(position, link, record);
    for (int i = 0; i < record->GetPointCount(); ++i) {
      const MapPoint& point = record->PointAt(i);
      // The usable count can include the end mark at the origin, which would drag the mean towards
      // 0: x values of 100, 200 and 0 would give 100 in place of 150.
      if (point.x == 0) continue;
      sumX += point.x;
      sumY += point.y;
      ++points;
    }
  }
  // A ring without points has no centre (rather than a division by zero).
  if (points == 0) {
    status_ = kError;
    return status_;
  }
  centre_ = MapPoint(static_cast<int>(sumX / points), static_cast<int>(sumY / points));
  status_ = kCalculated;
  return status_;
}

int JunctionCentreLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  status_ = kCalculating;
  int type = -1;
  const int typeStatus = context_->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType)->Calculate(&type);
  if (typeStatus == kError) status_ = kError;
  if (typeStatus != kCalculated) return status_;
  return type == 3 || type == 4 ? RoundaboutMethod() : ArmMethod();
}

void JunctionCentreLayer::OnRequestDone(int requestId, int /*unused*/, int value) {
  if (!requests_.Take(requestId)) return;
  ArmShapeRecord* record = nullptr;
  if (ringShapes_.Lookup(ArmKey(value), record) && record->requestId == requestId && record->failed != 0) {
    status_ = kError;
  }
  // A failed answer is counted off as well, but the error status then keeps the calculation from
  // being resumed.
  if (pending_ > 0) --pending_;
  // Until the last answer this call comes back from RoundaboutMethod without a result; with
  // pending_ at 0 it computes the centre.
  if (status_ != kError) Calculate();
}

void JunctionCentreLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  // Requests still under way hold pointers into the ring records, so they have to be withdrawn
  // before the records are deleted.
  requests_.Withdraw(context_->GetMapServer());
  DeleteShapes(ringShapes_);
  step_ = 0;
  pending_ = 0;
  centre_ = MapPoint();
}

void JunctionCentreLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: centre %d %d", GetStatusName(status_), centre_.x, centre_.y);
}
