// Stand-in of the device services' TMC service until they are built: the receiver's listener,
// which hands each received value to its own listeners (the engine host's TMC input), and the
// keeper of the event sink, which it passes to the receiver.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "app/frame/standins/RdsTmcReceiver.h"

class TmcInputEvents;
class TmcInputListener;

class TmcService : public TmcReceiverListener {
 public:
  void SetReceiver(RdsTmcReceiver* receiver);
  // Passed on to the receiver (now, and when one is set later).
  void SetEventSink(TmcInputEvents* sink);
  // Removal waits for a value being handed out.
  void AddListener(TmcInputListener* listener);
  void RemoveListener(TmcInputListener* listener);
  int GetListenerCount();
  TmcReceiverListener* AsReceiverListener() { return this; }

  void OnReceiverData(TmcRecordList* records) override;

 private:
  std::mutex mutex_;
  RdsTmcReceiver* receiver_ = nullptr;
  TmcInputEvents* sink_ = nullptr;
  std::vector<TmcInputListener*> listeners_;
};
