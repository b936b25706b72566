/*
 * Implements the update brackets, the listener round and those setters that do more than a plain
 * assignment. Writers change fields between BeginUpdate and EndUpdate; the outermost close folds
 * the legs' changed bytes into the change set, calls the listeners in order and clears the flags
 * again. The lock stays held during that round, and listeners may open brackets or remove entries
 * from inside it, which the depth, the notifying mark and the two round indexes account for. The
 * setters for texts, names, lanes, legs and the notice take no lock and open no bracket, so their
 * callers must do both.
 */
#include "guidance/GuidanceInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "engine/Observer.h"
#include "engine/ScopedLock.h"
#include "guidance/GuidanceNotice.h"
#include "traffic/model/TrafficChangeSet.h"

// Starts with ten lane items while laneCount is 0, so none of them is valid yet.
GuidanceInfo::GuidanceInfo() : lanes(kInitialLaneItems) {}

GuidanceInfo::~GuidanceInfo() {
  ScopedLock hold(lock);
  // Tells every listener that the snapshot goes away; the listeners are not deleted.
  NotifyListeners(nullptr, nullptr);
  listeners_.clear();
}

void GuidanceInfo::SetTrafficStore(TrafficMessageStore* store, std::int32_t value,
                                   const TrafficChangeSet* trafficChanges) {
  ScopedLock hold(lock);
  // Nests when the caller already has a bracket open; the listeners then hear of the store only at
  // the outer close.
  BeginUpdate();
  trafficStore = store;
  // A later batch in the same update overwrites this value, whereas the change sets below
  // accumulate.
  changes.trafficStoreValue = value;
  if (trafficChanges != nullptr) {
    // A new copy each time: listeners may still hold the set an earlier round handed them.
    auto merged = changes.trafficChanges != nullptr ? std::make_shared<TrafficChangeSet>(*changes.trafficChanges)
                                                    : std::make_shared<TrafficChangeSet>();
    merged->Merge(*trafficChanges);
    changes.trafficChanges = std::move(merged);
  }
  EndUpdate();
}

void GuidanceInfo::AddListener(Observer* listener) {
  ScopedLock hold(lock);
  listeners_.push_back(listener);
}

int GuidanceInfo::CountListener(const Observer* listener) {
  ScopedLock hold(lock);
  return static_cast<int>(std::count(listeners_.begin(), listeners_.end(), listener));
}

int GuidanceInfo::GetListenerCount() {
  ScopedLock hold(lock);
  return static_cast<int>(listeners_.size());
}

// Example with listeners A, B, C while B is being called (next 2, end 3): removing A shifts C to
// index 1 and gives next 1, end 2, so C is still called. Removing C instead leaves next 2, end 2,
// and the round stops after B.
void GuidanceInfo::RemoveListener(Observer* listener) {
  ScopedLock hold(lock);
  const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
  if (found == listeners_.end()) return;
  const std::size_t index = static_cast<std::size_t>(found - listeners_.begin());
  listeners_.erase(found);
  if (notifying_) {
    // Keep the running round on the entries it has not called yet.
    if (index < notifyNext_) --notifyNext_;
    // An entry added during the round lies at or beyond the end, so removing it leaves the end
    // where it is.
    if (index < notifyEnd_) --notifyEnd_;
  }
}

// Flags set before the outermost open are lost here, so writers must open the bracket before they
// set any.
void GuidanceInfo::BeginUpdate() {
  ScopedLock hold(lock);
  // A bracket opened by a listener while the change set is being delivered nests into that
  // delivery: clearing here would take the flags from the listeners not yet called.
  if (updateDepth == 0 && !notifying_) ClearChangeFlags();
  ++updateDepth;
}

void GuidanceInfo::EndUpdate() {
  ScopedLock hold(lock);
  // Writers of a leg need only mark the leg's own changed byte; it is gathered into the common
  // flag here, before anyone is notified.
  if (changes.legsChanged == 0) {
    for (const auto& leg : legs) {
      if (leg != nullptr && leg->changed != 0) {
        changes.legsChanged = 1;
        break;
      }
    }
  }
  // A close without an open notifies at once but leaves the depth at 0, so the next open still
  // starts a fresh change set.
  if (updateDepth > 0) --updateDepth;
  // During a round the inner close must not start a second one: flags set by a listener stay in
  // the change set being delivered and are cleared when the outer round ends.
  if (updateDepth > 0 || notifying_) return;
  NotifyListeners(this, &changes);
  ClearChangeFlags();
}

void GuidanceInfo::ClearChangeFlags() {
  changes.Clear();
  for (const auto& leg : legs) {
    if (leg != nullptr) leg->changed = 0;
  }
}

// Walks by index, not by iterator, because a listener may add or remove entries and so reallocate
// or shift the vector.
void GuidanceInfo::NotifyListeners(GuidanceInfo* source, GuidanceChangeSet* changeSet) {
  // Listeners added during the round are first called in the next one.
  notifying_ = true;
  notifyNext_ = 0;
  notifyEnd_ = listeners_.size();
  while (notifyNext_ < notifyEnd_) {
    // The index advances before the call, so a listener that removes itself counts as already
    // called and RemoveListener steps the index back; otherwise the one after it would be skipped.
    Observer* listener = listeners_[notifyNext_++];
    listener->Update(source, changeSet);
  }
  notifying_ = false;
}

// An equal notice in another object does not replace the stored pointer, so that current object
// must stay alive until it is replaced or removed with null.
void GuidanceInfo::SetNotice(GuidanceNotice* notice, std::uint8_t force) {
  if (notice != nullptr) {
    if (currentNotice == nullptr || !currentNotice->Equals(*notice)) {
      currentNotice = notice;
      changes.noticeChanged = 1;
      return;
    }
  } else if (currentNotice != nullptr) {
    currentNotice = nullptr;
    changes.noticeChanged = 1;
    return;
  }
  if (force != 0) changes.noticeChanged = 1;
}

RouteRequestStatus* GuidanceInfo::GetRouteRequestStatus(int slot) {
  ScopedLock hold(lock);
  if (slot < 0 || slot >= kStatusSlots) slot = 0;
  std::unique_ptr<RouteRequestStatus>& record = requestStatus[static_cast<std::size_t>(slot)];
  // The non-throwing new turns a failed allocation into a null record, and the next request for
  // the slot tries again.
  if (record == nullptr) record.reset(new (std::nothrow) RouteRequestStatus());
  return record.get();
}

// Overwrites the selection and both flags instead of merging them, so the last selection in an
// update is the one listeners see. The nested call takes the lock a second time, which needs a
// recursive lock.
RouteRequestStatus* GuidanceInfo::SelectRouteRequestStatus(int slot, std::uint8_t statusChanged,
                                                           std::uint8_t destinationsChanged) {
  ScopedLock hold(lock);
  changes.selectedStatusSlot = slot;
  changes.statusChanged = statusChanged;
  changes.statusDestinationsChanged = destinationsChanged;
  return GetRouteRequestStatus(slot);
}

namespace {

void CopyTypedNames(std::vector<GuidanceNameItem>& target, const std::vector<GuidanceNameItem>* source) {
  target.clear();
  if (source == nullptr) return;
  for (const GuidanceNameItem& item : *source) {
    GuidanceNameItem copy = item;
    if (copy.secondText.empty()) copy.secondText = item.text;
    target.push_back(std::move(copy));
  }
}

void CopyDisplayNames(std::vector<GuidanceTextItem>& target, const std::vector<GuidanceTextItem>* source) {
  if (source == nullptr) {
    target.clear();
  } else {
    target = *source;
  }
}

}  // namespace

void GuidanceInfo::SetDisplayNames(const std::vector<GuidanceTextItem>* source) {
  CopyDisplayNames(displayNames, source);
}

void GuidanceInfo::SetDisplayNamesNext(const std::vector<GuidanceTextItem>* source) {
  CopyDisplayNames(displayNamesNext, source);
}

void GuidanceInfo::SetTypedNames(const std::vector<GuidanceNameItem>* source) { CopyTypedNames(typedNames, source); }

void GuidanceInfo::SetTypedNamesNext(const std::vector<GuidanceNameItem>* source) {
  CopyTypedNames(typedNamesNext, source);
}

// The pointer refers to the list's own string and holds only until the display names are next
// replaced; the other text getters below behave alike.
const char* GuidanceInfo::GetCurrentRoadName() const {
  return displayNames.empty() ? nullptr : displayNames.front().text.c_str();
}

const char* GuidanceInfo::GetNextRoadName() const {
  return displayNamesNext.empty() ? nullptr : displayNamesNext.front().text.c_str();
}

std::int32_t GuidanceInfo::GetNextDisplayNameValue() const {
  return displayNamesNext.empty() ? 0 : displayNamesNext.front().value;
}

// outValue is left untouched when null is returned, so callers must test the result before using
// it.
const char* GuidanceInfo::GetSignpostDirection(std::uint8_t* outValue) const {
  if (typedNamesNext.empty() || typedNamesNext.front().flag == 0) return nullptr;
  const GuidanceNameItem& first = typedNamesNext.front();
  if (outValue != nullptr) *outValue = static_cast<std::uint8_t>(first.value);
  return first.text.c_str();
}

// Compares only what can be stored: a 100-character text is kept as its first 96, and setting it
// again raises no flag. The flag is only ever set here, so a change earlier in the same update
// stays reported.
void GuidanceInfo::SetStreetText(char* field, const char* text, std::uint8_t& flag) {
  if (text == nullptr) {
    std::memset(field, 0, kTextSize);
    return;
  }
  if (std::strncmp(field, text, kMaxTextLength) == 0) return;
  // Zeroing all 97 bytes guarantees the terminator, since strncpy writes none when the text has 96
  // characters or more.
  std::memset(field, 0, kTextSize);
  std::strncpy(field, text, kMaxTextLength);
  flag = 1;
}

void GuidanceInfo::SetNextStreetText(const char* text) {
  SetStreetText(nextStreetName, text, changes.nextStreetNameChanged);
}

void GuidanceInfo::SetNextDirectionText(const char* text) {
  SetStreetText(nextDirectionText, text, changes.nextDirectionTextChanged);
}

void GuidanceInfo::SetCurrentStreetText(const char* text) {
  SetStreetText(currentStreetName, text, changes.currentStreetNameChanged);
}

void GuidanceInfo::SetNextExtraText(const char* text) {
  std::memset(nextExtraText, 0, kTextSize);
  if (text != nullptr) std::strncpy(nextExtraText, text, kMaxTextLength);
}

// Three source lanes set laneCount to 3 and overwrite items 0 to 2; the rest keep old contents, so
// readers must stop at laneCount.
void GuidanceInfo::SetLaneItems(const std::vector<ManoeuvreLaneItem>* source) {
  const std::size_t count = source != nullptr ? source->size() : 0;
  laneCount = static_cast<std::uint16_t>(count);
  if (lanes.size() < count) lanes.resize(count);
  for (std::size_t i = 0; i < count; ++i) lanes[i] = (*source)[i];
}

void GuidanceInfo::SetLegItemAt(int index, GuidanceLegItem* item) {
  // Ownership is taken before the index check, so a refused item is deleted too.
  std::unique_ptr<GuidanceLegItem> owned(item);
  if (index < 0) return;
  const std::size_t at = static_cast<std::size_t>(index);
  // Index 4 in an empty list creates slots 0 to 3 as null, which is why the loops over the legs
  // test each pointer.
  if (legs.size() <= at) legs.resize(at + 1);
  legs[at] = std::move(owned);
}

GuidanceLegItem* GuidanceInfo::GetLegItemAt(int index) const {
  if (index < 0 || index >= GetLegItemCount()) return nullptr;
  return legs[static_cast<std::size_t>(index)].get();
}

// With legs of 12 (passed), 25, -1 and 30 minutes the total is 55; remainingTime serves only as
// the test for unknown and is not added.
std::int32_t GuidanceInfo::GetTotalRemainingTime() const {
  if (remainingTime == -1) return -1;
  std::int32_t total = 0;
  for (const auto& leg : legs) {
    // A leg without a route reports -1: unknown, not a minute less.
    if (leg != nullptr && leg->passed == 0 && leg->time > 0) total += leg->time;
  }
  return total;
}

std::int32_t GuidanceInfo::GetTotalRemainingDistance() const {
  if (remainingDistance == -1) return -1;
  std::int32_t total = 0;
  for (const auto& leg : legs) {
    if (leg != nullptr && leg->passed == 0 && leg->distance > 0) total += leg->distance;
  }
  return total;
}
