// What lies ahead of the vehicle on the route: the next segment with a manoeuvre and the distance
// to it, the tagged segments and the stretch before it, the manoeuvre after it and the road it
// leads onto. Callers hold the route's lock.
#include <cstdint>
#include <cstring>

#include "engine/GeoMath.h"
#include "engine/PositionSample.h"
#include "routing/GuidanceTables.h"
#include "routing/Route.h"

namespace {

constexpr int kNoCode = 33;
constexpr int kMaxRunSegments = 100;
// Unnamed links this long from a manoeuvre are a road of their own, no longer its junction.
constexpr int kJunctionRunMetres = 30;

// Distances add up in 64 bits and are kept as 32-bit metres.
std::int32_t Clamp(std::int64_t v) {
  if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
  if (v < -0x7FFFFFFF) return -0x7FFFFFFF;
  return static_cast<std::int32_t>(v);
}

// Junction kinds of the manoeuvres at a roundabout: its entry (either way round) and its exit.
bool IsRoundaboutEntry(const RouteSegment& s) {
  const auto kind = static_cast<std::uint8_t>(s.manoeuvre.junction.junctionType);
  return kind == 2 || kind == 3;
}
bool IsRoundaboutExit(const RouteSegment& s) {
  return static_cast<std::uint8_t>(s.manoeuvre.junction.junctionType) == 16;
}

bool IsPlainNameType(const RouteSegment& s) {
  const int t = s.nameData.GetNameType();
  return t == 0 || t == 12;
}

bool SameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

// Copies text into the caller's buffer, cut to capacity - 1 characters and terminated.
void CopyText(char* buffer, int capacity, const char* text) {
  if (buffer == nullptr || capacity <= 0) return;
  const std::size_t room = static_cast<std::size_t>(capacity) - 1;
  std::size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

std::int16_t Degrees(int a, int b) {
  return NormalizeDegrees(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b));
}

void ZeroBuffer(char* buffer, int capacity) {
  if (buffer != nullptr && capacity > 0) std::memset(buffer, 0, static_cast<std::size_t>(capacity));
}

}  // namespace

std::int64_t Route::SumLengths(int from, int to) const {
  std::int64_t sum = 0;
  for (int i = from; i <= to; ++i) {
    const RouteSegment* s = GetSegmentAt(i);
    if (s == nullptr) break;
    sum += s->GetLength();
  }
  return sum;
}

ManoeuvreSignal* Route::UpdateProgress(const MapPoint& matchedPoint, const PositionSample& sample) {
  RoutePosition& p = position;
  p.nextManoeuvreRecord = nullptr;
  p.distanceToNextManoeuvre = 0;
  p.countA = p.countB = 0;
  p.historyA = p.historyB = 0;
  p.distanceToA = p.distanceToB = 0;
  p.nextManoeuvreFound = 0;

  RouteSegment* q = Current();
  if (q == nullptr) return nullptr;
  // Until the builder has analysed the manoeuvres ahead there is nothing to announce.
  if (!q->flags.IsFlag4000()) {
    p.nextManoeuvre = 0;
    p.distanceToNextManoeuvre = 0;
    return nullptr;
  }

  std::int64_t total = q->GetRemainingLength(matchedPoint, p.shapeIndex);
  if (gapAllowance != 0 && q->GetShapeCount() > 0 && matchedPoint == q->ShapeAt(0)) {
    // Held at the start of the segment across a gap: the vehicle is somewhere in the gap, so
    // count the part of its distance beyond half the off-route distance.
    MapPoint from = sample.mapPosition;
    MapPoint to = matchedPoint;
    const int d = RoundDoubleToInt(from.DistanceCm(to) / 100.0);
    const int h = RoundDoubleToInt(GuidanceTables::MatchDistance(q->nameData.GetClass(), false) / 2.0);
    total += d - h > 10 ? d - h : 10;
  }
  p.distanceToNextManoeuvre = p.remainingOnSegment = Clamp(total);

  const int last = GetSegmentCount() - 1;
  // The leg's end is what comes next: its distance is known, though there is no manoeuvre record
  // (the guidance shows it as the destination).
  if (q->flags.IsFlag1()) {
    p.destinationAhead = 1;
    p.nextManoeuvreFound = 1;
    p.nextManoeuvre = p.currentSegment;
    if (q->flags.IsFlag200()) p.distanceToNextManoeuvre = 0;
    return nullptr;
  }
  if (q->manoeuvre.IsSet()) {
    p.nextManoeuvreFound = 1;
    p.nextManoeuvre = p.currentSegment;
    if (q->flags.IsFlag200() && q->manoeuvre.GetCode() == ManoeuvreSignal::kTurnBack) {
      p.destinationAhead = 0;
      p.distanceToNextManoeuvre = 0;
    }
    if (q->flags.IsFlag4()) {
      UpdateStretch(p.nextManoeuvre, sample);
    } else {
      p.stretchValid = 0;
    }
    p.nextManoeuvreRecord = &q->manoeuvre;
    return p.nextManoeuvreRecord;
  }

  if (q->manoeuvre.tagA != 0) {
    ++p.countA;
    p.distanceToA = Clamp(total);
    p.historyA |= 0x80;
  }
  if (q->manoeuvre.tagB != 0) {
    ++p.countB;
    p.distanceToB = Clamp(total);
    p.historyB |= 0x80;
  }
  bool stretchSeen = q->flags.IsFlag4();
  for (int i = p.currentSegment + 1; i <= last; ++i) {
    RouteSegment* s = GetSegmentAt(i);
    if (!s->flags.IsFlag4000()) {
      p.distanceToNextManoeuvre = 0;
      p.nextManoeuvreFound = 0;
      p.remainingOnSegment = 0;
      p.nextManoeuvre = 0;
      return nullptr;
    }
    if (!s->flags.IsFlag8000()) {
      RequestSegmentNames(i);
      s = GetSegmentAt(i);
      if (s == nullptr) break;
    }
    if (s->flags.IsFlag1()) {
      p.destinationAhead = 1;
      p.nextManoeuvreFound = 1;
      total += s->GetLength();
      p.nextManoeuvre = i;
      p.distanceToNextManoeuvre = Clamp(total);
      return nullptr;
    }
    if (i == last) {
      total += s->GetLength();
      p.nextManoeuvre = i;
      p.distanceToNextManoeuvre = Clamp(total);
      return nullptr;
    }
    if (s->manoeuvre.IsSet()) {
      // A junction-interior segment is part of the manoeuvre itself.
      if (!s->flags.IsFlag200()) total += s->GetLength();
      p.nextManoeuvre = i;
      p.nextManoeuvreFound = 1;
      p.destinationAhead = 0;
      p.distanceToNextManoeuvre = Clamp(total);
      if (stretchSeen || s->flags.IsFlag4()) {
        UpdateStretch(i, sample);
      } else {
        p.stretchValid = 0;
      }
      p.nextManoeuvreRecord = &s->manoeuvre;
      return p.nextManoeuvreRecord;
    }
    total += s->GetLength();
    const bool tagA = s->manoeuvre.tagA != 0;
    const bool tagB = s->manoeuvre.tagB != 0;
    if (tagA || tagB) {
      p.historyA = static_cast<std::uint8_t>(p.historyA >> 1);
      p.historyB = static_cast<std::uint8_t>(p.historyB >> 1);
      if (tagA) {
        ++p.countA;
        if (p.distanceToA == 0) p.distanceToA = Clamp(total);
        p.historyA |= 0x80;
      }
      if (tagB) {
        ++p.countB;
        if (p.distanceToB == 0) p.distanceToB = Clamp(total);
        p.historyB |= 0x80;
      }
    }
    if (s->flags.IsFlag4()) stretchSeen = true;
  }

  // The vehicle is on the last segment.
  p.nextManoeuvre = last;
  if (q->flags.IsFlag200()) p.distanceToNextManoeuvre = 0;
  return nullptr;
}

void Route::UpdateStretch(int b, const PositionSample& sample) {
  RoutePosition& p = position;
  if (b < 0 || b >= GetSegmentCount()) return;

  auto distanceToStretch = [&]() -> std::int32_t {
    const RouteSegment* current = Current();
    std::int64_t d = 0;
    if (current != nullptr && current->HasGeometry()) d = current->GetRemainingLength(sample.mapPosition, p.shapeIndex);
    return Clamp(d + SumLengths(p.currentSegment + 1, p.stretchFirst - 1));
  };

  if (p.stretchValid != 0) {
    if (p.stretchLast < p.currentSegment) {
      p.stretchValid = 0;
    } else {
      if (p.currentSegment < p.stretchFirst) p.stretchDistance = distanceToStretch();
      return;
    }
  }

  // The nearest run of stretch segments at or before b.
  int lastIndex = b;
  while (lastIndex >= 0 && !GetSegmentAt(lastIndex)->flags.IsFlag4()) --lastIndex;
  if (lastIndex < 0) {
    p.stretchFirst = p.stretchLast = -1;
    p.stretchCountA = p.stretchCountB = 0;
    p.stretchValid = 0;
    return;
  }
  int firstIndex = lastIndex;
  while (firstIndex - 1 >= 0 && GetSegmentAt(firstIndex - 1)->flags.IsFlag4()) --firstIndex;
  if (lastIndex == b) {
    while (lastIndex + 1 < GetSegmentCount() && GetSegmentAt(lastIndex + 1)->flags.IsFlag4()) ++lastIndex;
  }
  p.stretchFirst = firstIndex;
  p.stretchLast = lastIndex;
  p.stretchCountA = p.stretchCountB = 0;
  for (int i = firstIndex; i < b; ++i) {
    const RouteSegment* s = GetSegmentAt(i);
    if (s->manoeuvre.IsSet()) continue;
    if (s->manoeuvre.tagA != 0) ++p.stretchCountA;
    if (s->manoeuvre.tagB != 0) ++p.stretchCountB;
  }
  // Inside the stretch the vehicle has reached it already.
  p.stretchDistance = p.currentSegment < p.stretchFirst ? distanceToStretch() : 0;
  p.stretchLength = p.stretchLast < b ? Clamp(SumLengths(p.stretchLast + 1, b)) : 0;
  p.stretchValid = p.stretchLast >= p.currentSegment ? 1 : 0;
}

int Route::GetNextManoeuvreDetails(int* metres, int* type, int* armMask, int* exitSector) {
  RoutePosition& p = position;
  p.countBAfter = p.countAAfter = 0;
  p.distanceToFollowing = 0;
  p.followingValid = 1;
  std::int64_t walked = 0;
  if (metres != nullptr) *metres = 0;
  const int last = GetSegmentCount() - 1;

  auto giveOut = [&](const RouteSegment& s) {
    if (type != nullptr) *type = s.manoeuvre.junction.junctionType & 0xFF;
    if (armMask != nullptr) *armMask = s.manoeuvre.junction.armMask;
    if (exitSector != nullptr) *exitSector = s.manoeuvre.junction.exitSector;
  };
  auto countTags = [&](const RouteSegment& s) {
    if (s.manoeuvre.tagB != 0) ++p.countBAfter;
    if (s.manoeuvre.tagA != 0) ++p.countAAfter;
  };

  const int first = p.nextManoeuvre + 1;
  const RouteSegment* s1 = GetSegmentAt(first);
  if (s1 == nullptr) {
    p.followingManoeuvre = last;
    return kNoCode;
  }
  if (!s1->flags.IsFlag4000()) {
    p.followingValid = 0;
    return kNoCode;
  }
  walked += s1->GetLength();
  if (metres != nullptr) *metres = Clamp(walked);
  p.distanceToFollowing = Clamp(walked);
  if (s1->manoeuvre.IsSet()) {
    giveOut(*s1);
    p.followingManoeuvre = first;
    const int next = p.currentSegment + 1;
    p.followingDistance =
        (p.stretchLast == -1 || p.stretchLast >= next) ? -1 : Clamp(SumLengths(p.stretchLast + 1, next));
    return s1->manoeuvre.GetCode();
  }
  countTags(*s1);
  if (s1->flags.IsFlag1()) {
    p.distanceToFollowing = 0;
    p.followingManoeuvre = last;
    return kNoCode;
  }

  int result = kNoCode;
  p.followingManoeuvre = last;
  for (int i = first + 1; i <= last; ++i) {
    const RouteSegment* s = GetSegmentAt(i);
    if (!s->flags.IsFlag8000()) {
      RequestSegmentNames(i);
      s = GetSegmentAt(i);
      if (s == nullptr) break;
    }
    if (!s->flags.IsFlag4000()) {
      p.followingValid = 0;
      return kNoCode;
    }
    walked += s->GetLength();
    const bool endOfLeg = s->flags.IsFlag1() || i == last;
    if (s->manoeuvre.IsSet() && !endOfLeg) {
      giveOut(*s);
      p.followingManoeuvre = i;
      result = s->manoeuvre.GetCode();
      break;
    }
    if (endOfLeg) break;
    countTags(*s);
  }

  p.followingDistance = (p.stretchLast == -1 || p.stretchLast >= p.followingManoeuvre || result == kNoCode)
                            ? -1
                            : Clamp(SumLengths(p.stretchLast + 1, p.followingManoeuvre));
  if (metres != nullptr) *metres = Clamp(walked);
  p.distanceToFollowing = Clamp(walked);
  p.followingValid = 1;
  return result;
}

int Route::GetNextManoeuvreKind() const {
  const RouteSegment* s = GetSegmentAt(position.nextManoeuvre);
  if (s == nullptr) return 7;
  const int kind = s->nameData.GetClass();
  // Small roads with a count of 2 or more are announced like main roads.
  if (s->nameData.GetValueByte() >= 2 && kind >= 3) return 2;
  return kind;
}

bool Route::GetNextManoeuvreFlag() const {
  const RouteSegment* s = GetSegmentAt(position.nextManoeuvre);
  if (s == nullptr || s->flags.IsFlag1()) return false;
  return s->flags.IsFlag200();
}

int Route::GetAfterNextManoeuvreKind() {
  const RouteSegment* s = GetNamedSegment(position.nextManoeuvre + 1);
  return s != nullptr ? s->nameData.GetClass() : 7;
}

int Route::GetFollowingManoeuvreKind() const {
  if (position.followingManoeuvre < 0) return 8;
  const RouteSegment* s = GetSegmentAt(position.followingManoeuvre);
  if (s == nullptr) return 8;
  if (!s->flags.IsFlag4000()) return -1;
  return s->nameData.GetClass();
}

bool Route::IsFollowingSegmentFlag200() const {
  const RouteSegment* s = GetSegmentAt(position.followingManoeuvre);
  return s != nullptr && s->flags.IsFlag200();
}

bool Route::GetNextStreetName(char* buffer, int capacity) {
  const RouteSegment* s = GetNamedSegment(position.nextManoeuvre + 1);
  if (s == nullptr) return false;
  if (!s->nameData.HasOwnName()) {
    ZeroBuffer(buffer, capacity);
    return false;
  }
  CopyText(buffer, capacity, s->nameData.GetOwnName());
  return true;
}

bool Route::GetNextDirectionText(char* buffer, int capacity) {
  const int i = position.nextManoeuvre + 1;
  if (i > nameLimit) return false;
  RouteSegment* s = GetNamedSegment(i);
  if (s == nullptr) return false;
  const char* text = s->nameData.GetComposedText();
  if (text == nullptr) {
    ZeroBuffer(buffer, capacity);
    return false;
  }
  CopyText(buffer, capacity, text);
  return true;
}

bool Route::GetNextExtraText(char* buffer, int capacity, std::int32_t* value) {
  const RouteSegment* s = GetNamedSegment(position.nextManoeuvre + 1);
  if (s == nullptr) return false;
  return s->nameData.FindText(buffer, capacity, value);
}

RouteSegment* Route::GetNextManoeuvreTarget() {
  // The names of the road the manoeuvre after it leads onto are asked for now: they arrive after
  // this reading, and when that manoeuvre becomes the next one, often with an announcement at
  // once (right after a turn), its road would otherwise still be unnamed.
  if (position.followingManoeuvre > position.nextManoeuvre) ResolveManoeuvreTarget(position.followingManoeuvre);
  if (!ResolveManoeuvreTarget(position.nextManoeuvre)) return nullptr;
  const RouteSegment* m = GetSegmentAt(position.nextManoeuvre);
  if (m == nullptr || m->manoeuvre.resolved == 0 || m->manoeuvre.targetIndex < 0) return nullptr;
  return GetNamedSegment(m->manoeuvre.targetIndex);
}

bool Route::IsNextManoeuvreTargetPending() {
  const RouteSegment* m = GetSegmentAt(position.nextManoeuvre);
  if (position.nextManoeuvreFound == 0 || m == nullptr || m->manoeuvre.isSet == 0) return false;
  // A road without a name, or none to lead onto at the route's end, is known as such: only a
  // target that waits for names, manoeuvres or segments still to come is pending.
  bool waiting = false;
  ResolveManoeuvreTarget(position.nextManoeuvre, &waiting);
  return waiting;
}

const std::vector<GuidanceTextItem>* Route::GetNextManoeuvreNameRecord() {
  const RouteSegment* t = GetNextManoeuvreTarget();
  if (t == nullptr || t->nameData.GetSigns().empty()) return nullptr;
  return &t->nameData.GetSigns();
}

const std::vector<GuidanceNameItem>* Route::GetNextManoeuvreSegmentData() {
  const RouteSegment* t = GetNextManoeuvreTarget();
  if (t == nullptr || t->nameData.GetNames().empty()) return nullptr;
  return &t->nameData.GetNames();
}

bool Route::ResolveManoeuvreTarget(int index, bool* waiting) {
  if (waiting != nullptr) *waiting = false;
  // Not resolved for now: the names of a segment are still being read, the guidance has not
  // written the manoeuvres this far, or the route's segments are still to come.
  auto wait = [&](bool more) {
    if (waiting != nullptr) *waiting = more;
    return false;
  };
  RouteSegment* m = GetSegmentAt(index);
  if (m == nullptr) return false;
  if (m->manoeuvre.resolved != 0) return true;
  const int count = GetSegmentCount();
  if (index + 1 >= count) return wait(complete == 0);

  // The first segment of the manoeuvre's road: junction parts are passed over.
  int i = index + 1;
  while (i < count && GetSegmentAt(i)->flags.IsFlag20000()) ++i;
  if (i >= count) return wait(complete == 0);
  m->manoeuvre.firstSegment = i;
  const RouteSegment* start = GetNamedSegment(i);
  if (start == nullptr) return wait(true);

  // A segment that does not start a road of its own (a ramp, a slip road) leads into the road
  // whose sign the guidance shows: pass the run of such segments with the same name. A segment
  // with a sign of its own is a road the driver sees named, whatever its kind: the maps give most
  // roads the plain kind and no short name, and a run through them would lead onto the road of a
  // manoeuvre far ahead.
  int from = i;
  // A turn back leads back along the road the vehicle came on. Where that road has no name (a
  // drive, a yard) the manoeuvre after the turn, on the same links, leaves it again for the road
  // the driver heads for: that road is the turn's too, and the car standing in front of the turn
  // at "0 m" is told it.
  const bool turnsBack = m->flags.IsFlag200() && m->manoeuvre.GetCode() == ManoeuvreSignal::kTurnBack;
  if (IsPlainNameType(*start) && start->nameData.GetFirstSign() == nullptr) {
    const char* runName = start->nameData.GetOwnName();
    int k = i;
    int walked = 0;
    std::int64_t runMetres = 0;
    for (;;) {
      // The route ends inside the run (no destination yet), or its names are still missing.
      const RouteSegment* s = GetNamedSegment(k);
      if (s == nullptr) return wait(k < count || complete == 0);
      if (k != i) {
        if (!IsPlainNameType(*s) || s->nameData.GetFirstSign() != nullptr) break;
        if (s->nameData.HasOwnName() && !SameText(s->nameData.GetOwnName(), runName)) break;
      }
      if (s->flags.IsFlag1()) {
        ++k;
        break;
      }
      // Whether a manoeuvre lies on this link is known only once the guidance has written the
      // manoeuvres this far: until then the road after the run may be a later manoeuvre's, and the
      // target, once resolved, stays for the life of the route.
      if (!s->flags.IsFlag4000()) return wait(true);
      // A further manoeuvre on the unnamed links, past the junction: the road this one leads onto
      // has no name, and the signed road after them is a later manoeuvre's. (Within a junction of
      // short links the manoeuvres on them all lead into that road.)
      runMetres += s->GetLength();
      // A roundabout's entry leads onto the road after its exit: the unnamed ring up to the exit
      // belongs to it.
      if (s->manoeuvre.IsSet() && IsRoundaboutEntry(*m) && IsRoundaboutExit(*s)) {
        ++k;
        break;
      }
      if (s->manoeuvre.IsSet() && runMetres > kJunctionRunMetres && !turnsBack) {
        m->manoeuvre.targetIndex = -1;
        m->manoeuvre.resolved = 1;
        return true;
      }
      ++k;
      if (++walked >= kMaxRunSegments) break;
    }
    from = k;
  }

  int target = -1;
  for (int k = from;; ++k) {
    if (k >= count) {  // nothing to lead onto yet
      if (waiting != nullptr) *waiting = complete == 0;
      return true;
    }
    const RouteSegment* s = GetNamedSegment(k);
    if (s == nullptr) {
      if (waiting != nullptr) *waiting = true;
      return true;
    }
    if (s->nameData.GetFirstSign() != nullptr && !s->flags.IsFlag800()) {
      target = k;
      break;
    }
  }

  // A manoeuvre that prefers its road-number texts leads onto the target only when the target's
  // name is among them.
  const RouteSegment* t = GetSegmentAt(target);
  std::uint8_t valueByte = 0;
  const char* firstName = t->nameData.GetFirstName(&valueByte);
  if (m->nameData.preferText0 != 0 && firstName != nullptr) {
    bool listed = false;
    for (const auto& entry : m->nameData.GetEntries()) {
      if (entry->type == 0 && SameText(entry->GetText(), firstName)) listed = true;
    }
    if (!listed) target = -1;
  }
  m->manoeuvre.targetIndex = target;
  m->manoeuvre.resolved = 1;
  return true;
}

bool Route::GetManoeuvreSide(bool* turnsBack, bool* signChanges) {
  bool back = false;
  bool changes = true;
  auto report = [&](bool result) {
    if (turnsBack != nullptr) *turnsBack = back;
    if (signChanges != nullptr) *signChanges = changes;
    return result;
  };
  const RouteSegment* p = GetNamedSegment(position.nextManoeuvre);
  const RouteSegment* q = p != nullptr ? GetNamedSegment(position.nextManoeuvre + 1) : nullptr;
  if (p == nullptr || q == nullptr) return report(false);

  if (!q->nameData.HasOwnName()) {
    changes = !SameText(q->nameData.GetFirstSign(), p->nameData.GetFirstSign());
    return report(q->nameData.GetClass() == 0);
  }

  const int count = GetSegmentCount();
  int k = position.nextManoeuvre + 2;
  for (int n = 0; n < kMaxRunSegments && k < count; ++n, ++k) {
    const RouteSegment* s = GetNamedSegment(k);
    if (s == nullptr) return report(true);
    if (!SameText(s->nameData.GetOwnName(), q->nameData.GetOwnName())) break;
  }
  const RouteSegment* s = nullptr;
  for (; k < count; ++k) {
    s = GetNamedSegment(k);
    if (s == nullptr) return report(true);
    if (s->nameData.GetFirstSign() != nullptr && !s->flags.IsFlag800()) break;
    s = nullptr;
  }
  if (s == nullptr) return report(false);
  if (s->nameData.GetClass() != 0) return report(false);
  if (SameText(p->nameData.GetFirstSign(), s->nameData.GetFirstSign())) {
    changes = false;
    const int turn = Degrees(s->GetHeadingAt(0), -p->GetHeadingAt(0));
    back = turn > 133 && turn < 227;
  } else {
    changes = true;
  }
  return report(true);
}
