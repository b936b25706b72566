// Carries the TMC receiver's data and events to the engine's TMC input. The target is set when
// the engine starts and cleared before it is destroyed; clearing waits for a forward in progress,
// and later forwards are no-ops (the records of a delivery without a target are deleted: the
// receiver has let go of them).
#pragma once

#include <cstdint>

#include "engine/TmcInput.h"
#include "foundation/CriticalSection.h"

class TmcInputAdapter;
class TmcNotification;

// A listener of the TMC service (the adapter is one): the receiver's message batches and its status
// reports, on the user-interface thread.
class TmcInputListener {
 public:
  virtual ~TmcInputListener() = default;
  virtual void OnData(TmcRecordList* records) = 0;
  // The engine has no use for the station and its reception; the screens have.
  virtual void OnStationInfo(const TmcNotification& /*notification*/) {}
  virtual TmcInputAdapter* GetAdapter() = 0;
};

// The adapter as the receiver's event sink.
class TmcInputEvents {
 public:
  virtual ~TmcInputEvents() = default;
  virtual void OnEvent(std::uint32_t value) = 0;
  virtual void OnEventWithParam(std::uint32_t value, std::uint32_t param) = 0;
};

class TmcInputAdapter : public TmcInputListener, public TmcInputEvents {
 public:
  void SetTarget(TmcInput* target);
  TmcInput* GetTarget();

  void OnData(TmcRecordList* records) override;
  TmcInputAdapter* GetAdapter() override { return this; }
  void OnEvent(std::uint32_t value) override;
  void OnEventWithParam(std::uint32_t value, std::uint32_t param) override;

 private:
  CriticalSection lock_;
  TmcInput* target_ = nullptr;
};
