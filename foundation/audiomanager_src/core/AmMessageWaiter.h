// Waits for the audio manager's messages on a proxy's channel and reports what arrived.
#pragma once

#include <cstdint>

class Communicator;

class AmMessageWaiter {
 public:
  // Codes of a received message.
  enum Code { kOther = 0, kVolumeChanged = 1, kFocusTimeout = 2 };

  // Without communicator the waiter is the null waiter: both waits return false at once.
  explicit AmMessageWaiter(Communicator* communicator = nullptr) : communicator_(communicator) {}
  virtual ~AmMessageWaiter();

  // Waits without limit; false when the own channel is unknown.
  virtual bool WaitUnlimited(int* code);
  // False when the own channel is unknown or nothing arrived within `ms`.
  virtual bool Wait(int* code, std::int32_t ms);

  static int CodeOf(std::int32_t type);

 private:
  Communicator* communicator_;
};
