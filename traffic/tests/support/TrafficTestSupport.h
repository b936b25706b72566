// Helpers of the traffic tests: a recursive lock like the guidance snapshot's, and builders of
// messages with the parts a test needs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/IntRect.h"
#include "engine/Lockable.h"
#include "engine/MapPoint.h"
#include "traffic/model/TrafficMessage.h"

// The store's lock in the traffic tests: recursive for the holding thread, like the host's locks;
// counts its holds and knows its holder.
class TrafficTestLock : public Lockable {
 public:
  int Lock() override {
    mutex_.lock();
    ++locks;
    if (depth_++ == 0) owner_.store(std::this_thread::get_id());
    return 1;
  }
  int Unlock() override {
    if (--depth_ == 0) owner_.store(std::thread::id());
    mutex_.unlock();
    return 1;
  }
  bool HeldByThisThread() const { return owner_.load() == std::this_thread::get_id(); }
  std::atomic<int> locks{0};

 private:
  std::recursive_mutex mutex_;
  int depth_ = 0;  // under mutex_
  std::atomic<std::thread::id> owner_{};
};

// A message without detail.
inline std::unique_ptr<TrafficMessage> MakePlainMessage(std::int32_t id) {
  auto message = std::make_unique<TrafficMessage>();
  message->id = id;
  return message;
}

// A message with a detail; relevant adds a speed per road class, which makes it route-relevant.
inline std::unique_ptr<TrafficMessage> MakeDetailMessage(std::int32_t id, bool relevant = false) {
  auto message = MakePlainMessage(id);
  message->detail = std::make_unique<TrafficMessageDetail>();
  if (relevant) message->detail->classValues.Add(30);
  return message;
}

inline void SetRouteMarks(TrafficMessage& message, std::int32_t routeStart, std::int32_t routeEnd) {
  message.detail->onRoute = 1;
  message.detail->routeStart = routeStart;
  message.detail->routeEnd = routeEnd;
}

inline void AddRect(TrafficMessage& message, const IntRect& rect) {
  message.detail->rects.push_back(std::make_unique<IntRect>(rect));
}
