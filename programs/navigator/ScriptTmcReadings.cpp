/*
 * Gathers the ids of TMC reports as they arrive and joins them on request with the receiver's
 * state and the stored traffic messages. OnStationInfo and Line share the id list under lock_. The
 * list is never emptied, so each line repeats the ids from the start.
 */
#include "programs/navigator/ScriptTmcReadings.h"

#include <algorithm>
#include <utility>

#include "app/TmcNotification.h"
#include "app/frame/AppComponents.h"
#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "navengine/NavEngine.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/sources/TrafficInfoHub.h"

void ScriptTmcReadings::OnStationInfo(const TmcNotification& notification) {
  // The station text comes every two seconds; the others are the events worth reading.
  if (notification.id == TmcNotification::kStation) return;
  std::lock_guard<std::mutex> hold(lock_);
  notices_.push_back(notification.id);
}

std::string ScriptTmcReadings::Line(TmcComponent* tmc, NavEngine* engine) {
  std::string line = "open=" + std::to_string(tmc != nullptr && tmc->IsReceiverOpen() ? 1 : 0) +
                     " found=" + std::to_string(tmc != nullptr ? tmc->GetReceiverState() : 0) + " notices=";
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (std::size_t i = 0; i < notices_.size(); ++i) line += (i == 0 ? "" : ",") + std::to_string(notices_[i]);
  }
  std::vector<std::pair<std::int32_t, int>> located;
  if (engine != nullptr) {
    TrafficMessageStore& store = engine->GetTrafficHub()->store;
    // Held only while the messages are walked; the pairs copied out are sorted and printed after
    // its release.
    ScopedLock hold(engine->GetGuidanceInfo()->lock);
    MapPosition p = store.messages.GetStartPosition();
    while (p != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* m = nullptr;
      // Moves p on to the next entry, null after the last, which ends the loop.
      store.messages.GetNextAssoc(p, id, m);
      if (m != nullptr && m->detail) located.emplace_back(m->detail->situationKey, m->detail->links.GetSize());
    }
  }
  // Orders by key, then link count, so the text does not depend on the map's order: (1200,3) and
  // (845,2) give "845:2,1200:3".
  std::sort(located.begin(), located.end());
  line += " locations=";
  for (std::size_t i = 0; i < located.size(); ++i) {
    line += (i == 0 ? "" : ",") + std::to_string(located[i].first) + ":" + std::to_string(located[i].second);
  }
  return line;
}
