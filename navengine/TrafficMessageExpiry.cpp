/*
 * Works in two phases: under the guidance lock it shifts the times, picks the expired messages and
 * removes them, noting id and source of each; once the lock is released it forwards the noted
 * pairs to the sources. Each message is shifted before it is tested, so expiry is judged on the
 * corrected times.
 */
#include "navengine/TrafficMessageExpiry.h"

#include <utility>
#include <vector>

#include "engine/DateTime.h"
#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"
#include "traffic/sources/TrafficSourceManager.h"

namespace {

bool IsNotSet(const DateTime& t) {
  return t.year == 1970 && t.month == 1 && t.day == 1 && t.hour == 0 && t.minute == 0 && t.second == 0;
}

}  // namespace

void TrafficMessageExpiry::RemoveExpired(const DateTime& now, std::int32_t shift) {
  if (guidance_ == nullptr || manager_ == nullptr) return;
  std::vector<std::pair<std::int32_t, TrafficSource*>> removed;
  {
    ScopedLock hold(guidance_->lock);
    TrafficMessageStore* store = guidance_->trafficStore;
    if (store == nullptr) return;
    manager_->Lock();
    manager_->BeginChanges();
    // The removals change the index: walk a copy of it.
    std::vector<TrafficMessage*> messages;
    MapPosition position = store->messages.GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* message = nullptr;
      store->messages.GetNextAssoc(position, id, message);
      if (message != nullptr) messages.push_back(message);
    }
    for (TrafficMessage* message : messages) {
      // The guard also keeps a negative shift out of the unsigned cast. Unset times stay
      // untouched: moved back, they would no longer match the unset value and the message would
      // count as long expired.
      if (shift > 0) {
        const auto seconds = static_cast<std::uint32_t>(shift);
        if (!IsNotSet(message->startTime)) message->startTime.SubtractSeconds(seconds);
        if (!IsNotSet(message->endTime)) message->endTime.SubtractSeconds(seconds);
      }
      // An end equal to now has expired: with a shift of 3600 an end of 14:00 becomes 13:00 and
      // goes when now is 13:00.
      if (IsNotSet(message->endTime) || !DateTime::IsBeforeOrEqual(message->endTime, now)) continue;
      // A message of a source that left the manager is neither removed nor handed back.
      if (!manager_->HasSource(message->source)) continue;
      // Id and source are noted first, so nothing reads the message after its removal.
      removed.emplace_back(message->id, message->source);
      manager_->RemoveMessageBySourceKey(message->id, message->source);
    }
    manager_->Notify(false);
    manager_->Unlock();
  }
  for (const auto& [id, source] : removed) manager_->ForwardToSource(id, source);
}
