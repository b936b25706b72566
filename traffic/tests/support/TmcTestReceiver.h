// Stands in for the RDS-TMC receiver binding on the delivery side: it makes one record per received
// message the way the binding does (table key, location, extent and direction, urgency, duration
// code, name of at most 15 characters, a valid start time and usually no end time, service level,
// events with the receiver's three values; both directions never set), a cancellation as a record
// with only the location and the withdrawn flag, drops what its service selection excludes, hands
// the list to the engine's TMC input on the calling thread and then empties the list without
// deleting the records. Whoever calls it chooses the thread (the user-interface thread included);
// DeliverOnOwnThread runs a delivery on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/DateTime.h"
#include "engine/TmcInput.h"
#include "traffic/tmc/TmcMessageRecord.h"

// One message as the radio received it.
struct TmcBroadcast {
  std::uint8_t ltc = 13;
  std::uint8_t ltn = 63;
  std::uint16_t loc = 0;
  std::uint8_t le = 0;
  std::uint8_t ld = 0;
  char urgency = 'N';
  std::uint8_t durationCode = 2;
  std::string name = "VLM TMC";
  std::int32_t serviceLevel = 4;
  std::vector<std::pair<std::int32_t, std::int32_t>> events;  // code, quantifier
  bool cancel = false;  // the location's message was cancelled
  bool withEnd = false;  // carries an end time (rare on air)
};

class TmcTestReceiver {
 public:
  // Service selections: 0 premium only; 1 every service; 2 (the default) every service once free
  // services are allowed, premium only while they are refused.
  static constexpr int kPremiumOnly = 0;
  static constexpr int kAll = 1;
  static constexpr int kDefault = 2;

  explicit TmcTestReceiver(TmcInput* input) : input_(input) {}

  void SetSelection(int selection, bool freeServicesAllowed = false) {
    selection_ = selection;
    freeAllowed_ = freeServicesAllowed;
  }
  void SetInput(TmcInput* input) { input_ = input; }
  // The start time the records get.
  void SetClock(const DateTime& now) { now_ = now; }

  // Builds the records, drops the excluded ones and delivers the rest. Answers how many were
  // handed over.
  int Deliver(const std::vector<TmcBroadcast>& messages) {
    TmcRecordList list;
    for (const TmcBroadcast& m : messages) {
      if (!m.cancel && !Selected(m.serviceLevel)) {
        ++excluded;
        continue;
      }
      list.push_back(Make(m).release());
    }
    const int count = static_cast<int>(list.size());
    if (input_ != nullptr) {
      input_->OnData(&list);
    } else {
      for (TmcMessageRecord* record : list) delete record;
    }
    // The engine owns the records now.
    list.clear();
    delivered += count;
    return count;
  }
  // Cancels every message of the services in the mask.
  void Cancel(std::uint32_t serviceMask) {
    if (input_ != nullptr) input_->OnEvent(serviceMask);
  }
  void Validity(std::uint32_t serviceMask, std::uint32_t seconds) {
    if (input_ != nullptr) input_->OnEventWithParam(serviceMask, seconds);
  }

  // Runs the delivery on a thread of the receiver's own and waits for it.
  int DeliverOnOwnThread(const std::vector<TmcBroadcast>& messages) {
    int count = 0;
    std::thread receiver([&] { count = Deliver(messages); });
    receiver.join();
    return count;
  }

  std::unique_ptr<TmcMessageRecord> Make(const TmcBroadcast& m) const {
    auto record = std::make_unique<TmcMessageRecord>();
    record->loc = m.loc;
    if (m.cancel) {
      record->withdrawn = 1;
      return record;
    }
    record->ltc = m.ltc;
    record->ltn = m.ltn;
    record->le = m.le;
    record->ld = m.ld;
    record->urgency = m.urgency;
    record->durationCode = m.durationCode;
    std::strncpy(record->name, m.name.c_str(), TmcMessageRecord::kNameSize - 1);
    record->crt = now_;
    if (m.withEnd) {
      record->ext = now_;
      record->ext.AddSeconds(3600);
    }
    record->serviceLevel = m.serviceLevel;
    std::int32_t index = 0;
    for (const auto& [code, quantifier] : m.events) {
      record->events.Add(TmcEventEntry{code, quantifier, index, -1, 0});
      ++index;
    }
    return record;
  }

  std::atomic<int> delivered{0};
  std::atomic<int> excluded{0};

 private:
  bool Selected(std::int32_t serviceLevel) const {
    if (serviceLevel == 4) return true;
    if (selection_ == kAll) return true;
    return selection_ == kDefault && freeAllowed_;
  }

  TmcInput* input_;
  int selection_ = kDefault;
  bool freeAllowed_ = false;
  DateTime now_{2026, 12, 12, 9, 30, 15};
};
