// The traffic source of the RDS-TMC radio receiver. The receiver binding delivers decoded TMC
// messages as records through the source's TmcInput; the source normalises their location table
// key, gives each a message, files them in its book and runs a batch over them. The binding can also
// withdraw, or renew the validity of, every message of one service level.
//
// Locks: a delivery holds the source lock for its whole work (filing and the batch); cancellation
// and validity take only the book's lock and then the store's.
#pragma once

#include <cstdint>

#include "engine/TmcInput.h"
#include "traffic/sources/MessageBook.h"
#include "traffic/sources/MessageSource.h"

class TmcTrafficSource : public TmcMessageSource, public TmcInput {
 public:
  static constexpr std::int32_t kSourceId = 32;
  static constexpr std::int32_t kCompatibleMask = 96;

  TmcTrafficSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager,
                   TmcLocationResolver* resolver, TtiEventCatalog* eventTypes, LockFactory* lockFactory,
                   EngineStorage* storage);
  // The book goes without telling the manager: the manager removed the source (and so its
  // messages) before.
  ~TmcTrafficSource() override;

  // The receiver's way in.
  TmcInput* GetTmcInput() { return this; }
  TmcMessageBook& GetTmcBook() { return book_; }

  // TrafficSource: the radio source never restarts itself.
  int Start(TrafficArea*) override { return 0; }
  int LoadLastReply() override { return 0; }
  void ResetConnection() override {}

  // TmcInput: deliveries, cancellation and validity by service mask.
  void OnData(TmcRecordList* records) override;
  void OnEvent(std::uint32_t serviceMask) override;
  void OnEventWithParam(std::uint32_t serviceMask, std::uint32_t seconds) override;

 private:
  TmcMessageBook book_;
};
