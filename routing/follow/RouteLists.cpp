// The route follower's lists of roads per leg (the route list screens): one entry per run of
// segments under the same sign in the same country, a border entry at every country change.
#include <cstring>
#include <memory>
#include <string>

#include "engine/MapFileList.h"
#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "routing/Route.h"
#include "routing/RouteJobApi.h"
#include "routing/follow/RouteFollower.h"
#include "routing/follow/SharedRouteLock.h"

namespace {

// A run under another sign that starts and ends within one step of the segments' distances to the
// leg end (whole 100 m) is too short for the list to measure: it would show it as "0.0 km".
constexpr std::int32_t kShortRunMetres = 100;

// The sign text up to its first backslash (a backslash starts a suffix such as a direction).
std::string SignKey(const char* sign) {
  const char* cut = std::strchr(sign, '\\');
  return cut != nullptr ? std::string(sign, static_cast<std::size_t>(cut - sign)) : std::string(sign);
}

// Walks the sections along with the segment index.
class SectionCursor {
 public:
  explicit SectionCursor(const Route& route) : route_(route) {}
  // Low byte of the country code of the section holding segment i; 0 without one.
  std::uint8_t CountryOf(int i) {
    const int count = route_.GetSectionCount();
    if (section_ >= count || (section_ > 0 && route_.GetSectionAt(static_cast<std::int16_t>(section_))->firstSegment > i)) {
      section_ = 0;
    }
    while (section_ < count && route_.GetSectionAt(static_cast<std::int16_t>(section_))->lastSegment < i) ++section_;
    if (section_ >= count) return 0;
    return static_cast<std::uint8_t>(route_.GetSectionAt(static_cast<std::int16_t>(section_))->countryCode & 0xFF);
  }

 private:
  const Route& route_;
  int section_ = 0;
};

// Metres to the leg end from where a list that takes the segments up to lastIndex stops: the start
// of the segment after it, or, at the end of a route still being built, the start of its last
// segment (the length of a segment is not measured in the list's steps).
std::int32_t OpenEndAfter(const Route& route, int lastIndex) {
  const RouteSegment* next = route.GetSegmentAt(lastIndex + 1);
  if (next == nullptr) next = route.GetSegmentAt(lastIndex);
  return next != nullptr ? static_cast<std::int32_t>(next->remainingDistance * 100) : 0;
}

}  // namespace

int RouteFollower::FindLegIndex(RouteJobAccess* access, Route* route) {
  if (access == nullptr || route == nullptr) return -1;
  RouteJobApi* job = nullptr;
  if (!access->GetCurrentJob(&job) || job == nullptr) return -1;
  const int leg = job->FindLegOfRoute(route);
  access->ReleaseJob(&job);
  return leg;
}

void RouteFollower::UpdateLegItem(Route* route) {
  const int leg = LegOfRoute(route);
  ScopedLock hold(lock.get());
  if (guidanceActive == 0 || routeJob == nullptr || route == nullptr) return;
  if (leg < 0) return;
  if (leg == legCounter) {
    RebuildActiveRouteList(route);
    return;
  }
  std::int32_t routeRef;
  {
    SharedRouteLock routeLock(route);
    routeRef = route->routeRef2;
  }
  RouteListLegItem* item = nullptr;
  for (auto& candidate : legItems) {
    if (candidate->legIndex == leg) {
      item = candidate.get();
      break;
    }
  }
  if (item != nullptr && item->routeRef == routeRef) {
    if (item->done != 0) return;
    BuildRouteList(true, route, &item->lastIndex, item->list.get(), &item->done, 0);
    routeListChanged = 1;
    return;
  }
  if (item == nullptr) {
    legItems.push_back(std::make_unique<RouteListLegItem>());
    item = legItems.back().get();
    item->legIndex = leg;
  }
  item->routeRef = routeRef;
  item->lastIndex = -1;
  item->done = 0;
  // The list object stays the same: the guidance snapshot may point at it.
  if (item->list == nullptr) item->list = std::make_unique<RouteSegmentNameList>();
  BuildRouteList(false, route, &item->lastIndex, item->list.get(), &item->done, 0);
  routeListChanged = 1;
}

RouteSegmentNameList* RouteFollower::GetLegItem(Route* route) {
  const int leg = LegOfRoute(route);
  ScopedLock hold(lock.get());
  if (guidanceActive == 0 || routeJob == nullptr) return nullptr;
  if (leg < 0) return nullptr;
  if (leg == legCounter) return activeRouteList.get();
  for (auto& item : legItems) {
    if (item->legIndex == leg) return item->list.get();
  }
  return nullptr;
}

bool RouteFollower::BuildRouteList(bool incremental, Route* route, std::int32_t* lastIndex,
                                   RouteSegmentNameList* list, std::uint8_t* done, int from) {
  if (!incremental) list->Clear();
  *done = 0;
  SharedRouteLock routeLock(route);
  SectionCursor sections(*route);
  int runStart = -1;          // first segment of the run of unsigned or named segments
  bool namedSeen = false;     // some segment of this walk had an own name
  std::string pendingDirection;
  bool hasPendingDirection = false;
  for (int i = incremental ? *lastIndex + 1 : from;; ++i) {
    if (i >= route->GetSegmentCount()) {
      *done = route->complete;
      // A route still being calculated grows: a run at its end waits for the segment it leads to.
      *lastIndex = (runStart >= 0 && route->complete == 0 ? runStart : route->GetSegmentCount()) - 1;
      list->openEnd = route->complete != 0 ? 0 : OpenEndAfter(*route, *lastIndex);
      return true;
    }
    RouteSegment* segment = route->GetSegmentAt(i);
    if (!segment->flags.IsFlag8000() || i > route->nameLimit) {
      const std::uint32_t linkId = segment->linkId;
      RouteListener* leg = route->GetListener();
      routeLock.Release();
      if (leg != nullptr) leg->LoadSegmentNames(route, i, linkId);
      routeLock.Take();
      segment = route->GetSegmentAt(i);  // the leg may have cut the route back
      if (segment == nullptr) continue;
      if (!segment->flags.IsFlag8000() || i > route->nameLimit) {
        routeLock.Release();
        RequestMissingNames(route, i + 1);
        // A run of unsigned segments before this one stays pending: the next build walks it again,
        // so that the entry it leads into starts at the run's first segment and keeps the run's own
        // name and direction text, as a build at once would.
        *lastIndex = (runStart >= 0 ? runStart : i) - 1;
        list->openEnd = OpenEndAfter(*route, *lastIndex);
        return false;
      }
    }
    SegmentNameData& names = segment->nameData;
    const char* sign = names.GetFirstSign();
    if (sign == nullptr || names.HasOwnName()) {
      if (runStart < 0) runStart = i;
      if (names.HasOwnName()) namedSeen = true;
      if (!names.GetEntries().empty()) {
        const char* composed = names.GetComposedText();
        pendingDirection = composed != nullptr ? composed : "";
        hasPendingDirection = true;
      }
      continue;
    }
    const std::uint8_t country = sections.CountryOf(i);
    RouteSegmentName* previous = list->Last();
    std::uint8_t firstNameValue = 0;
    names.GetFirstName(&firstNameValue);
    const std::string key = SignKey(sign);
    // A piece under another sign too short for the list to measure (it would read "0.0 km") is no
    // road of its own (a link of a junction, a few metres the map names by a number): it joins the
    // road after it, as a run without a sign does, or the road around it when the route takes that
    // road again.
    std::unique_ptr<RouteSegmentName> piece;
    if (previous != nullptr && !previous->IsBorder() && previous->country == country && previous->text != key) {
      const RouteSegment* startSegment = route->GetSegmentAt(runStart >= 0 ? runStart : i);
      const std::int32_t startDistance = static_cast<std::int32_t>(startSegment->remainingDistance * 100);
      if (previous->distance - startDistance < kShortRunMetres) {
        piece = std::move(list->entries.back());
        list->entries.pop_back();
        previous = list->Last();
      }
    }
    if (previous == nullptr || previous->country != country || previous->text != key) {
      const int start = piece ? piece->startIndex : runStart >= 0 ? runStart : i;
      const RouteSegment* startSegment = route->GetSegmentAt(start);
      const std::int32_t value = piece ? piece->value : startSegment->nameData.value;
      const std::int32_t distance =
          piece ? piece->distance : static_cast<std::int32_t>(startSegment->remainingDistance * 100);
      // The road before a joined piece got its own name and its border when the piece began.
      if (previous != nullptr && !piece) {
        previous->SetOwnName(namedSeen && runStart >= 0 ? route->GetSegmentAt(runStart)->nameData.GetOwnName() : nullptr);
        if (previous->ownName && previous->directionText == *previous->ownName) previous->directionText.clear();
        if (previous->country != country) {
          auto border = std::make_unique<RouteSegmentName>(RouteSegmentName::kBorderText, value, start);
          border->distance = distance;
          border->country = country;
          list->Append(std::move(border));
        }
      }
      auto entry = std::make_unique<RouteSegmentName>(sign, value, start);
      entry->distance = distance;
      if (!names.GetEntries().empty()) {
        entry->SetDirectionText(names.GetComposedText());
      } else if (hasPendingDirection) {
        entry->SetDirectionText(pendingDirection.c_str());
      } else if (piece) {
        entry->SetDirectionText(piece->directionText.c_str());
      }
      entry->nameType = static_cast<std::uint8_t>(names.GetNameType());
      entry->signValue = firstNameValue;
      entry->country = country;
      list->Append(std::move(entry));
    } else {
      if (names.GetNameType() < previous->nameType) {
        previous->nameType = static_cast<std::uint8_t>(names.GetNameType());
        previous->signValue = firstNameValue;
      }
      hasPendingDirection = false;
      pendingDirection.clear();
    }
    runStart = -1;
  }
}

void RouteFollower::RequestMissingNames(Route* route, int from) {
  for (int i = from;; ++i) {
    if (i % 1000 == 0 && mapFiles != nullptr) mapFiles->Sleep(1);
    std::uint32_t linkId = 0;
    bool missing = false;
    RouteListener* leg = nullptr;
    {
      SharedRouteLock routeLock(route);
      const RouteSegment* segment = route->GetSegmentAt(i);
      if (segment == nullptr) return;
      missing = !segment->flags.IsFlag8000();
      linkId = segment->linkId;
      leg = route->GetListener();
    }
    if (missing && leg != nullptr) leg->LoadSegmentNames(route, i, linkId);
  }
}

void RouteFollower::RebuildActiveRouteList(Route* route) {
  if (routeListComplete != 0 && activeRouteList != nullptr) {
    std::int32_t current;
    {
      SharedRouteLock routeLock(route);
      current = route->position.currentSegment;
    }
    RouteSegmentNameList& list = *activeRouteList;
    int after = 0;
    while (after < list.GetCount() && list.GetAt(after)->startIndex <= current) ++after;
    if (after >= 2) {
      // Keep the entry that holds the current segment.
      list.RemoveFirst(after - 1);
      routeListChanged = 1;
    } else {
      routeListChanged = 0;
    }
    if (list.GetCount() == 0) routeListComplete = 0;
    return;
  }
  std::int32_t current;
  {
    SharedRouteLock routeLock(route);
    current = route->position.currentSegment;
  }
  // Rebuilt in the same list object: the guidance snapshot may point at it.
  if (activeRouteList == nullptr) activeRouteList = std::make_unique<RouteSegmentNameList>();
  std::int32_t lastIndex = -1;
  std::uint8_t done = 0;
  const bool reachedEnd = BuildRouteList(false, route, &lastIndex, activeRouteList.get(), &done, current);
  routeListChanged = 1;
  if (reachedEnd) routeListComplete = done;
}

void RouteFollower::ClearGuidanceLists() { DropGuidanceLists(); }

void RouteFollower::DropGuidanceLists() {
  std::unique_ptr<RouteSegmentNameList> active;
  std::vector<std::unique_ptr<RouteListLegItem>> items;
  {
    ScopedLock hold(lock.get());
    clearGuidance = 0;
    active = std::move(activeRouteList);
    items = std::move(legItems);
    legItems.clear();
  }
  if (active == nullptr && items.empty()) return;
  // The snapshot lets go of the lists before they are deleted.
  if (guidanceInfo != nullptr) {
    ScopedLock guidanceHold(guidanceInfo->lock);
    guidanceInfo->BeginUpdate();
    guidanceInfo->currentLegRecord = nullptr;
    for (int i = 0; i < guidanceInfo->GetLegItemCount(); ++i) {
      GuidanceLegItem* item = guidanceInfo->GetLegItemAt(i);
      if (item != nullptr) item->record = nullptr;
    }
    guidanceInfo->changes.newRouteTaken = 1;
    guidanceInfo->EndUpdate();
  }
}
