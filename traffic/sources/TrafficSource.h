// The common part of every source of traffic messages (online service, RDS-TMC receiver, segment
// feed): a source id that tells the sources apart in the engine, a code the source sends with its
// messages, and the manager it delivers through. The manager switches a source off before it
// forgets it.
#pragma once

#include <cstdint>

class TrafficSourceManager;

class TrafficSource {
 public:
  TrafficSource(std::int32_t sourceId, std::int32_t code, TrafficSourceManager* manager)
      : sourceId_(sourceId), code_(code), manager_(manager) {}
  virtual ~TrafficSource() = default;
  TrafficSource(const TrafficSource&) = delete;
  TrafficSource& operator=(const TrafficSource&) = delete;

  std::int32_t GetSourceId() const { return sourceId_; }
  std::int32_t GetCode() const { return code_; }
  TrafficSourceManager* GetManager() const { return manager_; }

  // The source stops delivering; its messages are then removed by the manager.
  virtual void Deactivate() { active_ = false; }
  bool IsActive() const { return active_; }

 protected:
  bool active_ = true;

 private:
  std::int32_t sourceId_;
  std::int32_t code_;
  TrafficSourceManager* manager_;
};
