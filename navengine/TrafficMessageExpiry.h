// Removes the traffic messages whose validity has ended and, when the device clock was set back,
// moves every message's times back by the same amount. The engine hands it to the host, whose
// timer calls RemoveExpired with the current local time.
//
// Locks: the guidance snapshot's lock (which is also the store's) around the whole walk; the
// sources are told of their removed messages after it is released, since they take their own.
#pragma once

#include <cstdint>

class DateTime;
class GuidanceInfo;
class TrafficSourceManager;

class TrafficMessageExpiry {
 public:
  TrafficMessageExpiry(TrafficSourceManager* manager, GuidanceInfo* guidance)
      : guidance_(guidance), manager_(manager) {}
  virtual ~TrafficMessageExpiry() = default;
  TrafficMessageExpiry(const TrafficMessageExpiry&) = delete;
  TrafficMessageExpiry& operator=(const TrafficMessageExpiry&) = delete;

  // shift: seconds the clock went back; every set start and end time moves back by it (0 and
  // negative shifts move nothing). A message of a registered source whose set end time lies at or
  // before now leaves the store and is handed back to its source; listeners hear of it only when
  // something was removed. A time of 1970-01-01 00:00:00 is "not set" and never expires.
  void RemoveExpired(const DateTime& now, std::int32_t shift);

  TrafficSourceManager* GetManager() const { return manager_; }
  GuidanceInfo* GetGuidanceInfo() const { return guidance_; }

 private:
  GuidanceInfo* guidance_;
  TrafficSourceManager* manager_;
};
