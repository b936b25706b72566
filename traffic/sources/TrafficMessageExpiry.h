// Takes traffic messages out of the store when their validity ends. The engine hands it out to the
// host, which runs it; the validity rules come with the traffic subsystem.
#pragma once

class GuidanceInfo;
class TrafficSourceManager;

class TrafficMessageExpiry {
 public:
  TrafficMessageExpiry(TrafficSourceManager* manager, GuidanceInfo* guidance)
      : manager_(manager), guidance_(guidance) {}
  virtual ~TrafficMessageExpiry() = default;
  TrafficMessageExpiry(const TrafficMessageExpiry&) = delete;
  TrafficMessageExpiry& operator=(const TrafficMessageExpiry&) = delete;

  TrafficSourceManager* GetManager() const { return manager_; }
  GuidanceInfo* GetGuidanceInfo() const { return guidance_; }

 private:
  TrafficSourceManager* manager_;
  GuidanceInfo* guidance_;
};
