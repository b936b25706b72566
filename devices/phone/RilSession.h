// The binding of the radio interface layer library: loads "\Windows\ril.dll" at run time and
// turns its asynchronous requests into blocking calls. The request state is process-wide, and so
// is the one completion event: one request is pending at a time for all bindings, and a request
// holds the process-wide request lock from the call until its result or its time-out, so that
// callers on several threads each get their own answer.
#pragma once

#include <cstdint>

#include "devices/phone/RilApi.h"
#include "platform/Types.h"

class RilSession {
 public:
  // A layer that never answers must not hang its caller.
  static constexpr std::uint32_t kRequestTimeoutMs = 5000;
  // Pending request kinds.
  enum Kind : int {
    kNone = 0,
    kEquipmentInfo = 1,
    kCurrentOperator = 2,
    kLineStatus = 4,
    kRegistrationStatus = 5,
    kPhoneLockedState = 6,
    kGprsContext = 9,
    kGprsAttached = 10,
  };

  RilSession() = default;
  virtual ~RilSession();
  RilSession(const RilSession&) = delete;
  RilSession& operator=(const RilSession&) = delete;

  bool Bind(HRIL& handle);
  void Unbind(HRIL handle);
  bool IsBound() const { return module_ != nullptr; }

  // Each returns the last status: the layer's result code (1 success, 3 error, ...).
  std::uint32_t GetEquipmentInfo(HRIL handle);
  std::uint32_t GetCurrentOperator(HRIL handle, std::uint32_t format);
  std::uint32_t GetLineStatus(HRIL handle);
  std::uint32_t GetRegistrationStatus(HRIL handle);
  std::uint32_t GetPhoneLockedState(HRIL handle);
  std::uint32_t SetGprsContext(HRIL handle, const RilGprsContext& context);
  std::uint32_t SetGprsAttached(HRIL handle, bool attached);

  // Fails the pending request, whatever it is; nothing happens when none is pending.
  static void Abort();

  // The answer stores of the last successful requests.
  static RilEquipmentInfo Equipment();
  static RilOperatorNames Operator();
  static std::uint32_t LineStatus();
  static std::uint32_t RegistrationStatus();
  static std::uint32_t PhoneLockedState();

  static void OnResult(std::uint32_t code, RilCommandId id, const void* data, std::uint32_t size,
                       std::uint32_t parameter);
  static void OnNotify(std::uint32_t code, const void* data, std::uint32_t size, std::uint32_t parameter);

 private:
  template <typename Call>
  std::uint32_t Request(Kind kind, Call call);

  ce::HMODULE module_ = nullptr;
  PFN_RIL_Initialize initialize_ = nullptr;
  PFN_RIL_Deinitialize deinitialize_ = nullptr;
  PFN_RIL_Request getEquipmentInfo_ = nullptr;
  PFN_RIL_GetCurrentOperator getCurrentOperator_ = nullptr;
  PFN_RIL_Request getUserIdentity_ = nullptr;
  PFN_RIL_Request getLineStatus_ = nullptr;
  PFN_RIL_Request getRegistrationStatus_ = nullptr;
  PFN_RIL_Request getPhoneLockedState_ = nullptr;
  PFN_RIL_Request getGprsRegistrationStatus_ = nullptr;
  PFN_RIL_SetGPRSContext setGprsContext_ = nullptr;
  PFN_RIL_Other hangup_ = nullptr;
  PFN_RIL_SetGPRSAttached setGprsAttached_ = nullptr;
  PFN_RIL_Other deleteGprsContext_ = nullptr;
  PFN_RIL_Other setPhonebookOptions_ = nullptr;
  PFN_RIL_Other readPhonebookEntries_ = nullptr;
};
