// A program's proxy at the audio manager: registers on its channel when made and deregisters
// when destroyed; asks for and releases the audio focus and confirms volume changes.
#pragma once

#include <memory>

#include "foundation/audiomanager_src/communication/Communicator.h"
#include "foundation/audiomanager_src/core/AmMessageWaiter.h"
#include "foundation/audiomanager_src/core/AmProxyBase.h"

class SharedMemory;

class AmProxy : public AmProxyBase {
 public:
  // Joins the channel `name` of `area` and sends Register to the server (channel 0).
  AmProxy(const char16_t* name, SharedMemory* area);
  // Sends DeRegister, then closes the channel's events.
  ~AmProxy() override;

  int GetRegistrationState() override;
  bool IsRegistered() override;
  std::int32_t GetChannelValue() override;
  bool RequestAudioFocus() override;
  bool ReleaseAudioFocus() override;
  bool ConfirmVolumeChanged() override;
  AmMessageWaiter* GetMessageWaiter() override;

 private:
  void Construct(const char16_t* name, SharedMemory* area);
  bool Send(std::int32_t type, std::int32_t destination);

  Communicator communicator_;
  AmMessageWaiter waiter_{&communicator_};
  SharedMemory* area_ = nullptr;
};

// The process's communication area "AM_CommunicationArea" (0x4000 bytes).
SharedMemory* CreateAudioManagerArea();
// A proxy for the channel `name` on the process's area, which the first call creates and keeps
// for the life of the process. Null when the area or the proxy cannot be made.
AmProxy* CreateAmProxy(const char16_t* name);
