// The RDS-TMC traffic source. The host's TMC receiver feeds it through its TmcInput; decoding the
// TMC groups into messages comes with the traffic subsystem, so for now the source counts what
// arrives and delivers nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/TmcInput.h"
#include "traffic/sources/TrafficSource.h"

class EngineStorage;
class LockFactory;
class Lockable;
class TmcLocationResolver;
class TtiEventCatalog;

class TmcTrafficSource : public TrafficSource {
 public:
  static constexpr std::int32_t kSourceId = 32;
  static constexpr std::int32_t kCompatibleMask = 96;

  TmcTrafficSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager,
                   TmcLocationResolver* resolver, TtiEventCatalog* eventTypes, LockFactory* lockFactory,
                   EngineStorage* storage);
  ~TmcTrafficSource() override;

  // The receiver's way in.
  TmcInput* GetTmcInput() { return &input_; }
  std::uint32_t GetReceivedCount() const { return received_.load(); }

  // TrafficSource: the source delivers no messages yet, so it has none to drop.
  int Start(TrafficArea*) override { return 0; }
  void Stop() override {}
  void ClearMessages() override {}
  int LoadLastReply() override { return 0; }
  void ResetConnection() override {}
  void HandBackMessage(std::int32_t) override {}

 private:
  class Input : public TmcInput {
   public:
    explicit Input(TmcTrafficSource* owner) : owner_(owner) {}
    void OnData(std::uint32_t) override { ++owner_->received_; }
    void OnEvent(std::uint32_t) override { ++owner_->received_; }
    void OnEventWithParam(std::uint32_t, std::uint32_t) override { ++owner_->received_; }

   private:
    TmcTrafficSource* owner_;
  };

  TmcLocationResolver* resolver_;
  TtiEventCatalog* eventTypes_;
  EngineStorage* storage_;
  std::unique_ptr<Lockable> lock_;
  std::atomic<std::uint32_t> received_{0};
  Input input_{this};
};
