// The TMC service: the RDS-TMC receiver's listener, which hands each batch and status report to
// its own listeners in registration order, and the keeper of the state observer, which it passes
// to the receiver. The screens' commands go through it to the receiver.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/TmcInputAdapter.h"
#include "app/frame/TmcServiceInterface.h"
#include "foundation/CriticalSection.h"

class TmcService : public ITmcService, public TmcInputListener {
 public:
  TmcService() = default;
  TmcService(const TmcService&) = delete;
  TmcService& operator=(const TmcService&) = delete;
  // Deletes the attachment; the receiver is not touched.
  ~TmcService() override = default;

  void SetReceiver(TmcReceiver* receiver) override;
  void SetStateObserver(TmcInputEvents* observer) override;
  void AddListener(TmcInputListener* listener) override;
  void RemoveListener(TmcInputListener* listener) override;
  int GetListenerCount() override;
  void Command(std::int32_t code) override;
  void SetKindValidity(std::uint32_t kind, std::uint32_t value) override;
  TmcInputListener* AsReceiverListener() override { return this; }
  TmcAttachment* GetAttachment() override { return attachment_.get(); }
  void DeleteAttachment() override { attachment_.reset(); }
  // Replaces (and deletes) the attachment held so far.
  void Attach(std::unique_ptr<TmcAttachment> attachment) { attachment_ = std::move(attachment); }
  void SetReceiverMark(std::uint8_t mark) override;

  // From the receiver, on the user-interface thread: passed on under the lock, so a registration
  // from another thread waits for the broadcast. The records go to the listeners (in this program
  // the engine's TMC source takes them). A listener added during a broadcast is told from the next
  // one on; one removed during it is not told any more.
  void OnData(TmcRecordList* records) override;
  void OnStationInfo(const TmcNotification& notification) override;
  TmcInputAdapter* GetAdapter() override { return nullptr; }

 private:
  void Tell(const std::function<void(TmcInputListener*)>& call);

  CriticalSection lock_;
  TmcReceiver* receiver_ = nullptr;
  TmcInputEvents* observer_ = nullptr;
  std::vector<TmcInputListener*> listeners_;
  std::unique_ptr<TmcAttachment> attachment_;
};
