/*
 * Keeps the ordered elements of a trip, the start at index 0 and the final destination last, and
 * orders the stops between them by great-circle distance. AddDestination and InsertElement put a
 * new stop where it lengthens the tour least, and Optimise rebuilds a whole plan by the same rule.
 * A snapshot holds copies of the records and the mode, so that a change can be undone. Methods
 * take the lock and call one another while holding it, so the same thread must be able to enter it
 * again.
 */
#include "destination/tourplan/TourPlanModel.h"

#include <utility>

#include "app/PositionRecord.h"
#include "engine/GeoCoord.h"
#include "routing/DestinationList.h"

namespace {

constexpr std::int32_t kIdle = 5;

// Whole centimetres; sums of legs are kept in 64 bits, where a few long legs cannot wrap.
std::int64_t DistanceCm(const DestinationRecord& a, const DestinationRecord& b) {
  return GeoCoord(a.latitude, a.longitude).GreatCircleDistanceCm(GeoCoord(b.latitude, b.longitude));
}

// The position a placeholder stands for.
void SetPosition(DestinationRecord& record, const PositionRecord& position) {
  record.geocodeType = 0;
  record.latitude = position.latitude;
  record.longitude = position.longitude;
}

// The place j (1 .. places) between elements j-1 and j where the point lengthens the tour least:
// its two new legs and every other leg of the tour. Ties keep the place nearer the start.
std::size_t CheapestPlace(const std::vector<std::unique_ptr<TourPlanElement>>& elements, std::size_t places,
                          const std::vector<std::int64_t>& legs, std::int64_t length, const DestinationRecord& point) {
  std::size_t best = 1;
  std::int64_t bestTotal = 0;
  for (std::size_t j = 1; j <= places; ++j) {
    // legs[j - 1] joins elements j-1 and j and is the leg the point would replace. With elements
    // at 0, 10 and 20 on a line and the point at 12, place 1 gives 12 + 2 + 20 - 10 = 24 and place
    // 2 gives 2 + 8 + 20 - 10 = 20, so place 2 wins.
    const std::int64_t total =
        DistanceCm(elements[j - 1]->record, point) + DistanceCm(elements[j]->record, point) + length - legs[j - 1];
    if (j == 1 || total < bestTotal) {
      best = j;
      bestTotal = total;
    }
  }
  return best;
}

}  // namespace

TourPlanModel::TourPlanModel() : parseState_(kIdle) {}

TourPlanModel::~TourPlanModel() = default;

// Null for an index outside the plan. Each element is its own heap object, so the pointer survives
// reordering of the plan but ends when that element is removed.
DestinationRecord* TourPlanModel::GetElement(int index) {
  LockGuard guard(&lock_);
  if (index < 0 || index > GetLastIndex()) return nullptr;
  return &elements_[static_cast<std::size_t>(index)]->record;
}

DestinationRecord* TourPlanModel::GetCurrentElement() {
  LockGuard guard(&lock_);
  if (mode_ == kModeSingle) return GetElement(GetLastIndex());
  // The lowered index is stored: with three elements an index of 4 becomes 2 and stays 2 when the
  // plan grows again.
  if (currentIndex_ > GetLastIndex()) currentIndex_ = GetLastIndex();
  return GetElement(currentIndex_);
}

void TourPlanModel::SetElementAt(int index, const DestinationRecord& record) {
  LockGuard guard(&lock_);
  if (DestinationRecord* element = GetElement(index)) *element = record;
}

void TourPlanModel::SetCurrentElement(const DestinationRecord& record) {
  LockGuard guard(&lock_);
  SetElementAt(GetCurrentIndex(), record);
}

void TourPlanModel::SetLastElement(const DestinationRecord& record) {
  LockGuard guard(&lock_);
  SetElementAt(GetLastIndex(), record);
}

bool TourPlanModel::IsElementValid(int index) {
  LockGuard guard(&lock_);
  const DestinationRecord* element = GetElement(index);
  return element != nullptr && element->geocodeType != DestinationRecord::kNoCoordinates;
}

bool TourPlanModel::IsDummy(int index) {
  LockGuard guard(&lock_);
  const DestinationRecord* element = GetElement(index);
  return element != nullptr && element->isDummy;
}

bool TourPlanModel::AllDestinationsValid() {
  LockGuard guard(&lock_);
  if (elements_.size() < 2) return false;
  // In single-destination mode the start is the vehicle's position, whatever it holds.
  for (int i = mode_ == kModeSingle ? 1 : 0; i <= GetLastIndex(); ++i) {
    if (!IsElementValid(i)) return false;
  }
  return true;
}

std::int32_t TourPlanModel::GetMode() {
  LockGuard guard(&lock_);
  return mode_;
}

void TourPlanModel::SetMode(std::int32_t mode) {
  LockGuard guard(&lock_);
  mode_ = mode;
}

void TourPlanModel::SetCurrentIndex(std::int32_t index) {
  LockGuard guard(&lock_);
  currentIndex_ = index;
}

// Measures the tour as it stands, without the element to come. Below three elements the length is
// not looked at, so one long leg from start to destination does not block a first stop.
bool TourPlanModel::CanAddElement() {
  LockGuard guard(&lock_);
  if (GetLastIndex() >= kMaxElements - 1) return false;
  if (elements_.size() < 3) return true;
  std::int64_t length = 0;
  for (std::size_t k = 0; k + 1 < elements_.size(); ++k) length += DistanceCm(elements_[k]->record, elements_[k + 1]->record);
  return length <= kMaxTourLengthCm;
}

void TourPlanModel::AppendEmptyElement() {
  elements_.push_back(std::make_unique<TourPlanElement>());
  elements_.back()->record.Clear();
}

void TourPlanModel::AddEmptyElement() {
  LockGuard guard(&lock_);
  if (CanAddElement()) AppendEmptyElement();
}

void TourPlanModel::AddPositionElement(const PositionRecord& position) {
  LockGuard guard(&lock_);
  if (!CanAddElement()) return;
  AppendEmptyElement();
  DestinationRecord& record = elements_.back()->record;
  SetPosition(record, position);
  record.isDummy = true;
}

int TourPlanModel::AddDestination(const DestinationRecord& record) {
  LockGuard guard(&lock_);
  if (record.geocodeType == DestinationRecord::kNoCoordinates || !CanAddElement()) return -1;
  auto element = std::make_unique<TourPlanElement>(record);
  const int index = InsertElement(element.get());
  if (index >= 0) element.release();
  return index;
}

// The plan owns the element only when the result is not negative. On -1 it still belongs to the
// caller, so AddDestination lets go of its pointer only after success.
int TourPlanModel::InsertElement(TourPlanElement* element) {
  LockGuard guard(&lock_);
  if (element == nullptr || !CanAddElement()) return -1;
  const std::size_t n = elements_.size();
  if (n == 0) {
    elements_.emplace_back(element);
    SetAsPosition(0);
    return 1;
  }
  if (n == 1) {
    elements_.emplace_back(element);
    return 1;
  }
  if (n == 2) {
    // An empty destination is the one the user is about to choose: the new one takes its place.
    if (IsElementValid(1)) {
      elements_.emplace(elements_.begin() + 1, element);
    } else {
      elements_[1].reset(element);
    }
    return 1;
  }
  std::vector<std::int64_t> legs(n - 1);
  std::int64_t length = 0;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    legs[k] = DistanceCm(elements_[k]->record, elements_[k + 1]->record);
    length += legs[k];
  }
  // The places run from 1 to n - 1, so the new stop lands between the start and the final
  // destination, and both keep their roles.
  const std::size_t best = CheapestPlace(elements_, n - 1, legs, length, element->record);
  elements_.emplace(elements_.begin() + static_cast<std::ptrdiff_t>(best), element);
  return static_cast<int>(best);
}

void TourPlanModel::RemoveElement(int index) {
  LockGuard guard(&lock_);
  if (index < 0 || index > GetLastIndex()) return;
  elements_.erase(elements_.begin() + index);
}

void TourPlanModel::RemoveAllElements() {
  LockGuard guard(&lock_);
  elements_.clear();
}

void TourPlanModel::RemoveInvalidElements() {
  LockGuard guard(&lock_);
  // Goes backwards because a removal shifts the elements behind it: with 1 and 2 invalid, a
  // forward loop would remove 1 and then step over the old 2.
  for (int i = GetLastIndex(); i >= 0; --i) {
    if (!IsElementValid(i)) RemoveElement(i);
  }
}

bool TourPlanModel::MoveUp(int index) {
  LockGuard guard(&lock_);
  if (index < 1 || index > GetLastIndex()) return false;
  std::swap(elements_[static_cast<std::size_t>(index - 1)], elements_[static_cast<std::size_t>(index)]);
  return true;
}

bool TourPlanModel::MoveDown(int index) {
  LockGuard guard(&lock_);
  if (index < 0 || index >= GetLastIndex()) return false;
  std::swap(elements_[static_cast<std::size_t>(index)], elements_[static_cast<std::size_t>(index + 1)]);
  return true;
}

// Leaves the coordinates as they are; the dummy mark makes the next UpdateDummyPositions overwrite
// them.
void TourPlanModel::SetAsPosition(int index) {
  LockGuard guard(&lock_);
  if (DestinationRecord* element = GetElement(index)) {
    element->isDummy = true;
    element->geocodeType = 0;
  }
}

void TourPlanModel::SetElementPosition(int index, const PositionRecord& position) {
  LockGuard guard(&lock_);
  if (DestinationRecord* element = GetElement(index)) {
    element->Clear();
    SetPosition(*element, position);
  }
}

void TourPlanModel::UpdateDummyPositions(const PositionRecord& position) {
  LockGuard guard(&lock_);
  for (auto& element : elements_) {
    if (element->record.isDummy) SetPosition(element->record, position);
  }
}

void TourPlanModel::CopyDestinationsTo(DestinationList& list) {
  LockGuard guard(&lock_);
  list.RemoveAll();
  // Begins at 1, since the start is not a destination; a plan of fewer than two elements leaves
  // the list empty.
  for (std::size_t i = 1; i < elements_.size(); ++i) list.AddCopy(elements_[i]->record);
}

bool TourPlanModel::Optimise() {
  LockGuard guard(&lock_);
  const std::size_t n = elements_.size();
  // Up to three elements there is at most one stop between start and final destination, so nothing
  // can be reordered.
  if (n < 4) return false;
  // Start, first stop, final destination: the other stops are inserted into this tour one by one.
  auto last = std::move(elements_.back());
  elements_.pop_back();
  elements_.insert(elements_.begin() + 2, std::move(last));
  std::vector<std::int64_t> legs = {DistanceCm(elements_[0]->record, elements_[1]->record),
                                    DistanceCm(elements_[1]->record, elements_[2]->record)};
  std::int64_t length = legs[0] + legs[1];
  // At the top of each pass elements 0 to k are the tour built so far, with k legs, and the rest
  // wait behind it in their old order. From A B C D E the loop starts with A B E C D, places C and
  // then D. Placed stops are not moved against each other again, so the result can depend on the
  // order before.
  for (std::size_t k = 2; k + 1 < n; ++k) {
    auto element = std::move(elements_[k + 1]);
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(k + 1));
    const DestinationRecord& point = element->record;
    const std::size_t best = CheapestPlace(elements_, k, legs, length, point);
    const std::int64_t before = DistanceCm(elements_[best - 1]->record, point);
    const std::int64_t after = DistanceCm(point, elements_[best]->record);
    // One leg is split in two, and length must stay the sum of legs for the next pass. With legs
    // 10 and 10 and a point 2 past the middle element, place 2 turns them into 10, 2 and 8, and
    // length stays 20.
    length += before + after - legs[best - 1];
    legs[best - 1] = before;
    legs.insert(legs.begin() + static_cast<std::ptrdiff_t>(best), after);
    elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(best), std::move(element));
  }
  return true;
}

bool TourPlanModel::SaveSnapshot() {
  LockGuard guard(&lock_);
  // Must come before the mode is saved, because it resets snapshotMode_.
  DiscardSnapshot();
  snapshotMode_ = mode_;
  for (const auto& element : elements_) snapshot_.push_back(std::make_unique<TourPlanElement>(element->record));
  return true;
}

bool TourPlanModel::RestoreSnapshot() {
  LockGuard guard(&lock_);
  // A snapshot of an empty plan counts as none. After a restore the snapshot is kept, so the same
  // state can be brought back again.
  if (snapshot_.empty()) return false;
  mode_ = snapshotMode_;
  elements_.clear();
  // Without the limits: the snapshot was a plan the model held, and undo brings all of it back
  // (a plan read from a file may hold legs the limit would now refuse).
  for (const auto& element : snapshot_) elements_.push_back(std::make_unique<TourPlanElement>(element->record));
  return true;
}

bool TourPlanModel::DiscardSnapshot() {
  LockGuard guard(&lock_);
  snapshotMode_ = kModeSearchAround;
  snapshot_.clear();
  return true;
}
