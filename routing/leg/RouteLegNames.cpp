// Segment names: the route asks for them (LoadSegmentNames, possibly while its reader holds the
// route's lock shared); the map's answers are written into the route under its exclusive lock by
// the next leg entry point, and the road numbers of a run of segments of one road are merged.
#include <algorithm>
#include <cstring>

#include "engine/ScopedLock.h"
#include "routing/Route.h"
#include "routing/leg/NumberedRoadPieces.h"
#include "routing/leg/RouteLeg.h"

namespace {
constexpr std::uint32_t kDirectionBit = 0x08000000u;
constexpr std::uint8_t kRoadNumber = 2;
constexpr std::uint32_t kDisplayNameSize = 65;  // 64 characters and the terminating 0
// Junction kinds of a manoeuvre: the two roundabout entries and the roundabout exit.
constexpr std::uint8_t kRoundaboutLeft = 2;
constexpr std::uint8_t kRoundaboutRight = 3;
constexpr std::uint8_t kRoundaboutExit = 16;
// The longest ring of a roundabout (segments) whose names are asked for with its entry.
constexpr int kMaxRingSegments = 16;
// Segments of the road after a junction whose names are asked for with its manoeuvre.
constexpr int kRoadSegmentsAfterJunction = 2;
// Segments from the vehicle's on whose names are asked for with the manoeuvres: the road the car
// is on, which a new route names from its first reading.
constexpr int kSegmentsAtVehicle = 3;

bool SameText(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
}  // namespace

void RouteLeg::ApplyFinishedNames() {
  std::vector<std::unique_ptr<SegmentNameRequests::Answer>> answers = names_.TakeFinished();
  if (answers.empty() || route_ == nullptr) return;
  RwLock* lock = route_->GetLock();
  if (lock != nullptr) lock->LockExclusive();
  for (const auto& answer : answers) {
    if (answer->routeId == routeId_) ApplySegmentName(*answer);
  }
  if (lock != nullptr) lock->UnlockExclusive();
}

void RouteLeg::LoadManoeuvreNames() {
  // A manoeuvre is announced as soon as it becomes the next one, often at once (the first of a
  // route, one right after a turn): the names of its road are asked for when it is written into
  // the route, not when it is first read, since the readers cannot write an answer in and would
  // announce it without its road.
  // The same holds for the road the vehicle is on: a route taken after a recalculation would show
  // the car on no road at its first reading, while the route before named one.
  if (route_ == nullptr || guidanceAttached_ == 0) return;
  {
    SharedHold hold(Route::LockOf(route_));
    const int count = route_->GetSegmentCount();
    const int at = std::max(route_->position.currentSegment, 0);
    for (int i = at; i < count && i < at + kSegmentsAtVehicle; ++i) names_.Request(route_, i, this, kTagName);
    for (int i = at; i < count; ++i) {
      const RouteSegment* s = route_->GetSegmentAt(i);
      if (!s->flags.IsFlag4000()) break;  // no manoeuvres written beyond
      if (s->manoeuvre.IsSet()) RequestManoeuvreNames(i);
    }
  }
  ApplyFinishedNames();
}

void RouteLeg::RequestManoeuvreNames(int index) {
  const int count = route_->GetSegmentCount();
  // The manoeuvre's segment, the links inside its junction, and the first segments of the road
  // after them (a road may begin with a ramp or an unnamed piece before its signed part).
  int last = index + 1;
  while (last < count && route_->GetSegmentAt(last)->flags.IsFlag20000()) ++last;
  const auto kind = static_cast<std::uint8_t>(route_->GetSegmentAt(index)->manoeuvre.junction.junctionType);
  if (kind == kRoundaboutLeft || kind == kRoundaboutRight) {
    // A roundabout's entry leads onto the road after its exit: the ring up to it too.
    for (int ring = 0; ring < kMaxRingSegments && last + 1 < count; ++ring, ++last) {
      const RouteSegment* s = route_->GetSegmentAt(last);
      if (s->manoeuvre.IsSet() && static_cast<std::uint8_t>(s->manoeuvre.junction.junctionType) == kRoundaboutExit) break;
    }
  }
  last = std::min(last + kRoadSegmentsAfterJunction, count - 1);
  for (int k = index; k <= last; ++k) names_.Request(route_, k, this, kTagName);
}

void RouteLeg::ApplySegmentName(const SegmentNameRequests::Answer& answer) {
  const int index = answer.segmentIndex;
  RouteSegment* segment = route_->GetSegmentAt(index);
  if (segment == nullptr || segment->flags.IsFlag8000()) return;
  SegmentNameData& names = segment->nameData;
  // The class and kind came with the link information; the rest is rebuilt.
  const std::uint8_t typeByte = names.typeByte;
  names.Clear();
  names.typeByte = typeByte;
  const SegmentNameRecord& record = answer.record;
  // A link the map has no names for is a road without names: it is named (empty) all the same, so
  // that readers do not ask for it again and again.
  if (answer.failed == 0 && record.IsBound()) {
    char text[kDisplayNameSize];
    std::uint8_t kind = 0;
    std::uint8_t code = 0;
    if (record.BuildDisplayName(text, sizeof text, &kind, &code) != 0 && text[0] != 0) names.AddSign(text, kind);
    std::uint8_t preferredKind = 255;
    std::uint8_t subKind = 255;
    if (const char* preferred = record.GetPreferredName(&preferredKind, &subKind)) {
      char shown[kDisplayNameSize];
      std::uint8_t shownKind = 0;
      const bool has = record.GetPreferredNameText(&shownKind, shown, sizeof shown) != 0;
      names.AddName(preferred, preferredKind, has ? shown : nullptr, 1);
    }
    for (std::uint32_t i = 0; i < record.GetTypedNameCount(); ++i) {
      std::uint8_t typedKind = 0;
      if (const char* typed = record.GetTypedName(i, &typedKind)) names.AddName(typed, typedKind, nullptr, 0);
    }
    if (const char* shortName = record.GetShortName()) {
      names.SetOwnName(shortName);
      names.value = index;
    }
    const bool bothWays = segment->flags.IsFlag10000();
    const std::uint8_t direction = (segment->linkId & kDirectionBit) != 0 ? 1 : 0;
    for (std::uint32_t i = 0; i < record.GetLabelCount(); ++i) {
      std::uint8_t flags = 0;
      std::uint8_t value = 0;
      const char* label = record.GetLabel(i, &flags, &value);
      // A label is written for one direction of travel (bit 0 tells which).
      if (label == nullptr || (!bothWays && (flags & 0x01) == direction)) continue;
      const std::uint8_t labelKind = (flags >> 1) & 0x03;
      names.AddEntry(label, labelKind, value);
      switch (labelKind) {
        case 0: names.preferText0 = 1; break;
        case 1: names.preferText1 = 1; break;
        case 2: names.preferText2 = 1; break;
        default: names.preferText3 = 1; break;
      }
    }
  }
  segment->flags.SetFlag8000(true);
  // A piece named by the road's number alone takes the road's names before the runs of one road
  // are merged and the route list reads them.
  JoinNumberedRoadPieces(*route_, index);
  MergeRoadNumbers(index);
  // Names may come out of order: the segment after this one may be waiting for it.
  const RouteSegment* following = route_->GetSegmentAt(index + 1);
  if (following != nullptr && following->flags.IsFlag8000()) MergeRoadNumbers(index + 1);
}

void RouteLeg::MergeRoadNumbers(int n) {
  const RouteSegment* segment = route_->GetSegmentAt(n);
  if (segment == nullptr) return;
  if (segment->flags.IsFlag1()) route_->SetNameLimit(n);
  const RouteSegment* previous = route_->GetSegmentAt(n - 1);
  if (previous == nullptr || !previous->flags.IsFlag8000() || !segment->flags.IsFlag8000()) return;
  const char* text = previous->nameData.GetFirstSign();
  if (text != nullptr) {
    // The run of one road ends at n - 1 when n carries another name.
    if (SameText(text, segment->nameData.GetFirstSign())) return;
    int b = n - 1;
    while (b > 0) {
      const RouteSegment* before = route_->GetSegmentAt(b - 1);
      if (!before->flags.IsFlag8000()) return;
      if (!SameText(before->nameData.GetFirstSign(), text)) break;
      --b;
    }
    // A road number counts as often as the segments of the run that carry it; only those that the
    // whole run confirms are shown.
    for (int k = b; k < n; ++k) {
      for (const auto& e : route_->GetSegmentAt(k)->nameData.GetEntries()) {
        if (e->type == kRoadNumber) e->ResetStage();
      }
    }
    for (int k = b; k < n; ++k) {
      for (const auto& e : route_->GetSegmentAt(k)->nameData.GetEntries()) {
        if (e->type != kRoadNumber) {
          e->AdvanceStage();
          continue;
        }
        for (int j = k + 1; j < n; ++j) {
          for (const auto& f : route_->GetSegmentAt(j)->nameData.GetEntries()) {
            if (f->type == e->type && f->text == e->text) {
              e->AdvanceStage();
              f->AdvanceStage();
              break;
            }
          }
        }
      }
    }
    std::int32_t largest = 0;
    for (int k = b; k < n; ++k) {
      for (const auto& e : route_->GetSegmentAt(k)->nameData.GetEntries()) {
        if (e->type == kRoadNumber) largest = std::max(largest, e->GetStage());
      }
    }
    for (int k = b; k < n; ++k) {
      for (const auto& e : route_->GetSegmentAt(k)->nameData.GetEntries()) {
        if (e->type == kRoadNumber) e->SetRequiredStage(largest);
      }
    }
  }
  route_->SetNameLimit(n - 1);
}
