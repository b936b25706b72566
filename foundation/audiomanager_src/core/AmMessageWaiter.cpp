/*
 * Waits on a proxy's communicator for the next message and reduces its type to one of three codes.
 */
#include "foundation/audiomanager_src/core/AmMessageWaiter.h"

#include "foundation/audiomanager_src/communication/Communicator.h"
#include "foundation/audiomanager_src/util/UtilAssert.h"

AmMessageWaiter::~AmMessageWaiter() = default;

int AmMessageWaiter::CodeOf(std::int32_t type) {
  if (type == kAmAudioFocusTimeout) return kFocusTimeout;
  if (type == kAmVolumeChanged) return kVolumeChanged;
  return kOther;
}

bool AmMessageWaiter::WaitUnlimited(int* code) {
  if (!communicator_ || !communicator_->HasChannel()) return false;
  AmMessage message;
  const bool received = communicator_->Receive(&message);
  // A receive that brings nothing still returns true, with kOther as the code; false is kept for a
  // missing channel.
  if (code) *code = received ? CodeOf(message.mType) : kOther;
  return true;
}

bool AmMessageWaiter::Wait(int* code, std::int32_t ms) {
  if (!communicator_ || !communicator_->HasChannel()) return false;
  AmMessage message;
  // After a timeout *code keeps the caller's value.
  if (!communicator_->ReceiveWait(&message, ms)) return false;
  UT_ASSERT(message.mType != kAmNone);
  if (code) *code = CodeOf(message.mType);
  return true;
}
