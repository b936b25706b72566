// The interface of every producer of traffic messages (online service, stored last reply, RDS-TMC
// receiver, road segments). A source carries a one-bit sourceId and a compatibleMask: the manager
// keeps a source registered beside a newly added one only when the new source's mask holds its id.
// Sources own their messages; the manager gives them ids and enters them into the store.
#pragma once

#include <cstdint>

#include "engine/DateTime.h"

class TrafficArea;
class TrafficSourceManager;

// What a source reports of its processing: the codes 0 batch finished, 1 reply parsed, 2 locating,
// 3 connection failed, 4 connection lost and retried, 5 connection lost for good, 6 reply of
// another type, 7 server error, 9 unusable binary part, 10 location resolver busy, 11 no stored
// reply.
struct TrafficSourceStatus {
  std::int32_t value = 0;
  std::int32_t extra = 0;
  std::int32_t code = 0;
};

class TrafficStatusListener {
 public:
  virtual ~TrafficStatusListener() = default;
  virtual void OnStatus(const TrafficSourceStatus& status) = 0;
  // 0 to 90 while locating, 90 to 100 while merging.
  virtual void OnProgress(std::int32_t percent) = 0;
};

class TrafficSource {
 public:
  // Source ids (one bit each).
  static constexpr std::int32_t kOnlineId = 1;
  static constexpr std::int32_t kStoredId = 4;
  static constexpr std::int32_t kTmcId = 32;
  static constexpr std::int32_t kSegmentId = 64;

  TrafficSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager);
  virtual ~TrafficSource() = default;
  TrafficSource(const TrafficSource&) = delete;
  TrafficSource& operator=(const TrafficSource&) = delete;

  // Starts delivering (area: only the online source uses it); the result is the source's own.
  virtual int Start(TrafficArea* area) = 0;
  // Stops the processing in progress.
  virtual void Stop() = 0;
  // Removes every message of the source from the manager and drops them.
  virtual void ClearMessages() = 0;
  // Replays the last stored reply; 0 for the sources without one.
  virtual int LoadLastReply() = 0;
  virtual void ResetConnection() = 0;
  // Somebody else (the expiry) removed this source's message of that id from the store; the
  // source forgets it at its next update.
  virtual void HandBackMessage(std::int32_t id) = 0;
  // Sets active.
  virtual void Activate();
  // ClearMessages, then lastUpdate back to "not set" and active cleared.
  virtual void Deactivate();

  // The store's lock guards active and lastUpdate once the source is registered.
  TrafficSourceManager* manager;                    // not owned
  TrafficStatusListener* statusListener = nullptr;  // not owned
  std::int32_t compatibleMask;
  // Read only by the route request manager: a traffic update it starts waits for its go-ahead.
  std::uint8_t holdOnStart = 0;
  std::uint8_t holdOnContinue = 0;
  std::uint8_t active = 0;  // registered with the manager
  std::int32_t sourceId;
  DateTime lastUpdate{1970, 1, 1, 0, 0, 0};  // time of the last delivered update
};
