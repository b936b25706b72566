// Parts of the traffic source tests: a source of any id and mask that records what the manager
// asks of it, a storage whose clock text the test sets, and a hub listener that records every
// delivery the way the guidance snapshot would receive it (re-entering the store's lock).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/tests/support/NoFileStorage.h"
#include "engine/ScopedLock.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessageStore.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/sources/TrafficStoreListener.h"
#include "traffic/tests/support/TrafficTestSupport.h"

// A time as its text with separator, which a failing comparison prints.
inline std::string TimeText(const DateTime& t) {
  char text[16] = {};
  t.Format(text, true);
  return text;
}

class RecordingListener : public TrafficStoreListener {
 public:
  explicit RecordingListener(Lockable* lock = nullptr) : lock_(lock) {}
  void OnTrafficChanged(TrafficMessageStore* store, TrafficChangeSet* changes) override {
    ScopedLock hold(lock_);
    Delivery d;
    d.store = store;
    d.storeUnavailable = changes->storeUnavailable;
    d.changed = changes->changed;
    d.timeUpdated = changes->timeUpdated;
    d.removedCount = changes->removedCount;
    for (int i = 0; i < changes->ids.GetSize(); ++i) d.ids.push_back(static_cast<std::int32_t>(changes->ids[i]));
    d.messageCount = store != nullptr ? store->messages.GetCount() : -1;
    deliveries.push_back(d);
  }
  struct Delivery {
    TrafficMessageStore* store = nullptr;
    int storeUnavailable = 0;
    int changed = 0;
    int timeUpdated = 0;
    int removedCount = 0;
    std::vector<std::int32_t> ids;
    int messageCount = 0;
  };
  std::vector<Delivery> deliveries;

 private:
  Lockable* lock_;
};

// Holds its messages only as the test hands them in; records every call of the manager.
class TestSource : public TrafficSource {
 public:
  TestSource(std::int32_t id, std::int32_t mask, TrafficSourceManager* manager,
             const TrafficTestLock* storeLock = nullptr)
      : TrafficSource(id, mask, manager), storeLock_(storeLock) {}
  int Start(TrafficArea*) override { return 0; }
  void Stop() override {}
  void ClearMessages() override { ++clears; }
  int LoadLastReply() override { return 0; }
  void ResetConnection() override {}
  void HandBackMessage(std::int32_t id) override {
    handedBack.push_back(id);
    if (storeLock_ != nullptr && storeLock_->HeldByThisThread()) ++toldUnderLock;
  }
  void Activate() override {
    ++activations;
    TrafficSource::Activate();
  }
  void Deactivate() override {
    ++deactivations;
    if (storeLock_ != nullptr && storeLock_->HeldByThisThread()) ++toldUnderLock;
    TrafficSource::Deactivate();
  }

  int clears = 0;
  int activations = 0;
  int deactivations = 0;
  int toldUnderLock = 0;
  std::vector<std::int32_t> handedBack;

 private:
  const TrafficTestLock* storeLock_;
};

// The traffic folder's storage reduced to its clock.
class ClockStorage : public NoFileStorage {
 public:
  // The text is cut to the 15 characters the buffer holds.
  void FormatTimestamp(char* buffer) override {
    std::strncpy(buffer, now.c_str(), 15);
    buffer[15] = 0;
  }

  std::string now = "20261212_093015";
};
