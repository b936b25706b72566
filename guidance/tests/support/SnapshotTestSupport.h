// Test helpers for the guidance snapshot: a recursive lock like the host's, and a listener that
// records every notification.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/Lockable.h"
#include "engine/Observer.h"
#include "engine/tests/support/RecursiveTestLock.h"
#include "guidance/GuidanceChangeSet.h"

// Keeps a copy of every change set it is handed (the snapshot clears its own after the round);
// a null change set is recorded as a farewell. onUpdate, when set, runs inside the call.
class RecordingListener : public Observer {
 public:
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override {
    if (changes == nullptr) {
      ++farewells;
      lastSource = source;
    } else {
      received.push_back(*changes);
      lastSource = source;
    }
    if (onUpdate) onUpdate(source, changes);
  }

  std::vector<GuidanceChangeSet> received;
  int farewells = 0;
  GuidanceInfo* lastSource = nullptr;
  std::function<void(GuidanceInfo*, GuidanceChangeSet*)> onUpdate;
};
