// The TMC service as the program's other parts reach it: the one place through which the screens
// and the engine host's TMC adapter reach the RDS-TMC receiver. It is the receiver's listener and
// fans batches and status reports out to its own listeners.
#pragma once

#include <cstdint>

class TmcInputEvents;
class TmcInputListener;
class TmcReceiver;

// Something a service can hold on behalf of another part; the service owns it.
class TmcAttachment {
 public:
  virtual ~TmcAttachment() = default;
};

class ITmcService {
 public:
  // Commands of the screens.
  static constexpr std::int32_t kReopen = 0;  // close and open again (the port setting is reread)
  static constexpr std::int32_t kReInit = 1;
  static constexpr std::int32_t kTuneUp = 2;
  static constexpr std::int32_t kTuneDown = 3;

  virtual ~ITmcService() = default;
  // Not owned; null: none. The receiver gets the current state observer.
  virtual void SetReceiver(TmcReceiver* receiver) = 0;
  // Kept, and handed to the receiver (now and when one is set later).
  virtual void SetStateObserver(TmcInputEvents* observer) = 0;
  // Each listener is kept once, in the order of registration; removal waits for a broadcast in
  // progress.
  virtual void AddListener(TmcInputListener* listener) = 0;
  virtual void RemoveListener(TmcInputListener* listener) = 0;
  virtual int GetListenerCount() = 0;
  // One of the commands above; nothing happens without a receiver or for another code.
  virtual void Command(std::int32_t code) = 0;
  // Passed to the state observer when one is set.
  virtual void SetKindValidity(std::uint32_t kind, std::uint32_t value) = 0;
  // The service as the receiver's listener.
  virtual TmcInputListener* AsReceiverListener() = 0;
  // The service keeps no status word of its own: always 0.
  virtual std::int32_t GetStatus() { return 0; }
  // The object attached to the service (owned by it), or null; deleting it leaves none.
  virtual TmcAttachment* GetAttachment() { return nullptr; }
  virtual void DeleteAttachment() {}
  // Hands a mark byte to the receiver, which keeps it without acting on it; nothing without one.
  virtual void SetReceiverMark(std::uint8_t /*mark*/) {}
};
