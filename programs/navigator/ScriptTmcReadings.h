// What the script command "tmc FILE" reads of the RDS-TMC side: the TMC component's receiver state,
// the status reports of the TMC service other than the station texts (as a listener of the
// service, on the user-interface thread) and the radio messages the engine's traffic store holds.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/TmcInputAdapter.h"

class NavEngine;
class TmcComponent;

class ScriptTmcReadings : public TmcInputListener {
 public:
  // The records of a batch are the engine's (the host's adapter takes them); nothing is read here.
  void OnData(TmcRecordList*) override {}
  void OnStationInfo(const TmcNotification& notification) override;
  TmcInputAdapter* GetAdapter() override { return nullptr; }

  // One line: "open=<0|1> found=<0|1> notices=<ids, comma-separated> locations=<code:links,...>",
  // the locations sorted. Either argument may be null.
  std::string Line(TmcComponent* tmc, NavEngine* engine);

 private:
  std::mutex lock_;
  std::vector<std::int32_t> notices_;  // under the lock
};
