// A traffic message store of the guidance snapshot for the traffic item worker's tests, with the
// event types they use: code 1 shown off the route (icon 5) and on it (6), code 2 of class 0 (not
// listed), code 3 without an icon (the next event decides), code 4 shown up to scale 10. Add
// places a message with its detail position; the store's messages go with the fixture.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Lockable.h"
#include "engine/MapPoint.h"
#include "engine/tests/support/TtiCatalogDouble.h"
#include "guidance/GuidanceInfo.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"

struct TrafficFixture {
  TrafficFixture() {
    guidance.lock = &lock;
    store.SetLockable(&lock);
    guidance.trafficStore = &store;
    events.Add(1).icon = 5;            // shown off the route
    events.Add(1).onRouteIcon = 6;
    events.Add(2).icon = 0;            // class 0: not listed
    events.Add(3).icon = -1;           // no icon for the direction: the next event decides
    events.Add(4).zoomMax = 10;        // shown up to scale 10
  }
  ~TrafficFixture() {
    TrafficChangeSet changes;
    for (std::int32_t id = 1; id <= next; ++id) store.RemoveMessage(id, changes);
    for (TrafficMessage* m : owned) delete m;
  }
  void Add(const char* text, std::int32_t x, std::int32_t y, std::vector<std::int32_t> codes, bool onRoute) {
    auto* m = new TrafficMessage;
    m->id = ++next;
    m->SetText(text);
    m->group = 49;
    for (std::int32_t c : codes) {
      TrafficEvent e;
      e.code = c;
      m->events.Add(e);
    }
    m->detail = std::make_unique<TrafficMessageDetail>();
    m->detail->position = std::make_unique<MapPoint>(x, y);
    m->detail->onRoute = onRoute ? 1 : 0;
    TrafficMessageDetail::CopyName(m->detail->startRoad, "B 96");
    TrafficChangeSet changes;
    store.AddMessage(m, changes);
    owned.push_back(m);
  }
  class HostLock : public Lockable {
   public:
    int Lock() override {
      mutex.lock();
      return 0;
    }
    int Unlock() override {
      mutex.unlock();
      return 0;
    }
    std::recursive_mutex mutex;
  };
  HostLock lock;
  GuidanceInfo guidance;
  TrafficMessageStore store;
  ttidouble::TtiCatalog events;
  std::vector<TrafficMessage*> owned;
  std::int32_t next = 0;
};
