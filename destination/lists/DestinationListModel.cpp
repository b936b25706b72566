/*
 * Holds the selection as a copy of its own, so it outlasts changes to the results it came from,
 * and decides whether a secondary route request could take those results. That decision reads the
 * results under the guidance snapshot's lock; Clear takes no lock, so its caller must hold it.
 */
#include "destination/lists/DestinationListModel.h"

#include <new>

#include "destination/controller/DestinationSC.h"
#include "engine/Lockable.h"
#include "guidance/GuidanceInfo.h"
#include "routing/request/RouteRequestManager.h"

void DestinationListModel::SetSelected(const DestinationRecord* record) {
  if (record == nullptr) {
    selectedCopy_.reset();
    return;
  }
  if (!selectedCopy_) {
    selectedCopy_.reset(new (std::nothrow) DestinationRecord());
    // When memory runs out there is simply no selection, and GetSelected returns null.
    if (!selectedCopy_) return;
  }
  selectedCopy_->CopyAssign(*record);
}

void DestinationListModel::Clear() {
  results_.RemoveAll();
  SetSelected(nullptr);
  selectedIndex = -1;
}

bool DestinationListModel::IsAlternativeAvailable() {
  if (!alternativeAllowed) return false;
  if (controller_ == nullptr) return alternativeAllowed;
  GuidanceInfo* guidance = guidance_;
  Lockable* lock = guidance != nullptr ? guidance->lock : nullptr;
  if (lock != nullptr) lock->Lock();
  bool available = false;
  const std::vector<RouteRequestManager*> secondary = controller_->CollectSecondaryRequests();
  if (!secondary.empty()) {
    const DestinationRecord* first = results_.GetCount() > 0 ? results_.GetAt(0) : nullptr;
    // The first result decides for the whole list. A POI needs one of its type ranges accepted by
    // some secondary request; for an address or an empty list the existence of such a request is
    // enough.
    if (first != nullptr && first->poiSearchType != DestinationRecord::kSearchAddress) {
      const PoiTypeRangeList& ranges = first->GetPoiTypeRanges();
      for (int i = 0; i < ranges.GetSize() && !available; ++i) {
        for (RouteRequestManager* request : secondary) {
          // The break leaves only the inner loop; the outer one stops through its own test of
          // available.
          if (request->AcceptsPoiTypeRange(ranges.GetAt(i))) {
            available = true;
            break;
          }
        }
      }
    } else {
      available = true;
    }
  }
  if (lock != nullptr) lock->Unlock();
  return available;
}
