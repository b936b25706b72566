/*
 * Speaks to the audio manager for one channel: requests go out as messages, while the registration
 * state and the channel value are read straight from the shared area under its lock. A request's
 * result only tells whether the message was put into the ring; the answer comes later through the
 * waiter, which uses the same communicator. The channel is joined before Register is sent, and
 * DeRegister is sent before the events are closed.
 */
#include "foundation/audiomanager_src/core/AmProxy.h"

#include <new>

#include "foundation/audiomanager_src/communication/SharedMemory.h"
#include "foundation/audiomanager_src/util/UtilAssert.h"

namespace {
constexpr std::int32_t kServerChannel = 0;
constexpr std::int32_t kVolumeChannel = 1;
}  // namespace

AmProxy::AmProxy(const char16_t* name, SharedMemory* area) { Construct(name, area); }

void AmProxy::Construct(const char16_t* name, SharedMemory* area) {
  area_ = area;
  communicator_.Construct(name, area);
  Send(kAmRegister, kServerChannel);
}

AmProxy::~AmProxy() {
  Send(kAmDeRegister, kServerChannel);
  communicator_.Close();
}

bool AmProxy::Send(std::int32_t type, std::int32_t destination) {
  AmMessage message;
  message.mType = type;
  message.mDstChannel = destination;
  return communicator_.Put(message);
}

int AmProxy::GetRegistrationState() {
  if (!communicator_.HasChannel() || !area_ || !area_->View()) return -1;
  SharedMemoryLock lock(*area_);
  return am_area::Field(area_->View(), communicator_.OwnRecord(), am_area::kNumber) != -1 ? 1 : -1;
}

bool AmProxy::IsRegistered() { return GetRegistrationState() == 1; }

std::int32_t AmProxy::GetChannelValue() {
  if (!area_ || !area_->View()) return 0;
  SharedMemoryLock lock(*area_);
  const int record = communicator_.OwnRecord();
  const std::int32_t number = record >= 0 ? am_area::Field(area_->View(), record, am_area::kNumber) : -1;
  // Without a channel the number is -1, so the assertion is reported and the record index -1 never
  // reaches the Field call below.
  if (!UT_ASSERT(number >= 0 && number < am_area::kMaxChannels)) return 0;
  return am_area::Field(area_->View(), record, am_area::kValue);
}

bool AmProxy::RequestAudioFocus() { return Send(kAmRequestAudioFocus, kServerChannel); }
bool AmProxy::ReleaseAudioFocus() { return Send(kAmReleaseAudioFocus, kServerChannel); }
bool AmProxy::ConfirmVolumeChanged() { return Send(kAmVolumeChangedDone, kVolumeChannel); }

AmMessageWaiter* AmProxy::GetMessageWaiter() { return &waiter_; }

SharedMemory* CreateAudioManagerArea() { return new (std::nothrow) SharedMemory(am_area::kName, am_area::kSize); }

AmProxy* CreateAmProxy(const char16_t* name) {
  // Made once and never released: every proxy of the process shares it.
  static SharedMemory* area = CreateAudioManagerArea();
  // The static area is tried once, so after a failure later calls return null too.
  if (!area || !area->View()) return nullptr;
  return new (std::nothrow) AmProxy(name, area);
}
