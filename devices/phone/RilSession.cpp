/*
 * Loads the radio library, resolves its entry points and makes each asynchronous request wait for
 * its callback. Request records what is pending, calls the layer and sleeps on the event; OnResult
 * matches the command id, stores the answer and wakes the caller, who then reads the store through
 * Equipment, LineStatus and the like. The callbacks are static and find their data through State,
 * so separate RilSession objects share one pending slot and one set of answers. Bind must succeed
 * before a request can be made.
 */
#include "devices/phone/RilSession.h"

#include <cstring>
#include <mutex>

#include "foundation/CriticalSection.h"
#include "platform/Device.h"
#include "platform/Sync.h"

namespace {

// pendingKind tells whether a request is open; pendingId means nothing while it is kNone. `lock`
// guards the pending fields and the answers, while requestLock spans a whole request. Where both
// are needed, requestLock is taken first.
struct RequestState {
  CriticalSection lock;
  std::mutex requestLock;  // held by a request from its call until its result or time-out
  int pendingKind = RilSession::kNone;
  RilCommandId pendingId = 0;
  ce::HANDLE event = nullptr;  // made once per process and kept, so no binding replaces it
  std::uint32_t status = RIL_RESULT_ERROR;
  RilEquipmentInfo equipment{};
  RilOperatorNames operatorNames{};
  std::uint32_t lineStatus = 0;
  std::uint32_t registrationStatus = 0;
  std::uint32_t lockedState = 0;
};

// Never destroyed: the layer's thread may still deliver a result while the program exits.
RequestState& State() {
  static RequestState* state = new RequestState;
  return *state;
}

// Too little data gives 0, which is none of the named line, registration or locked states. Copying
// the bytes puts no demand on the alignment of `data`.
std::uint32_t Word(const void* data, std::uint32_t size) {
  std::uint32_t word = 0;
  if (data != nullptr && size >= sizeof word) std::memcpy(&word, data, sizeof word);
  return word;
}

// Clears `all` on a missing entry but does not set it, so one failure among the calls in Bind
// survives to the end.
template <typename T>
void Resolve(ce::HMODULE module, const char16_t* name, T& entry, bool& all) {
  entry = reinterpret_cast<T>(ce::GetProcAddress(module, name));
  if (entry == nullptr) all = false;
}

}  // namespace

// The handle is kept by the caller, so deinitializing is left to Unbind, which has to run first.
RilSession::~RilSession() {
  if (module_ != nullptr) ce::FreeLibrary(module_);
}

bool RilSession::Bind(HRIL& handle) {
  RequestState& state = State();
  {
    LockGuard guard(&state.lock);
    state.equipment = {};
    state.operatorNames = {};
  }
  if (module_ == nullptr) module_ = ce::LoadLibrary(u"\\Windows\\ril.dll");
  bool all = module_ != nullptr;
  if (all) {
    Resolve(module_, u"RIL_Initialize", initialize_, all);
    Resolve(module_, u"RIL_Deinitialize", deinitialize_, all);
    Resolve(module_, u"RIL_GetEquipmentInfo", getEquipmentInfo_, all);
    Resolve(module_, u"RIL_GetCurrentOperator", getCurrentOperator_, all);
    Resolve(module_, u"RIL_GetUserIdentity", getUserIdentity_, all);
    Resolve(module_, u"RIL_GetLineStatus", getLineStatus_, all);
    Resolve(module_, u"RIL_GetRegistrationStatus", getRegistrationStatus_, all);
    Resolve(module_, u"RIL_GetPhoneLockedState", getPhoneLockedState_, all);
    Resolve(module_, u"RIL_GetGPRSRegistrationStatus", getGprsRegistrationStatus_, all);
    Resolve(module_, u"RIL_SetGPRSContext", setGprsContext_, all);
    Resolve(module_, u"RIL_Hangup", hangup_, all);
    Resolve(module_, u"RIL_SetGPRSAttached", setGprsAttached_, all);
    Resolve(module_, u"RIL_DeleteGPRSContext", deleteGprsContext_, all);
    Resolve(module_, u"RIL_SetPhonebookOptions", setPhonebookOptions_, all);
    Resolve(module_, u"RIL_ReadPhonebookEntries", readPhonebookEntries_, all);
  }
  // The layer is started only when every entry point was found, so the request methods need no
  // null check of their own.
  if (all && initialize_(1, &RilSession::OnResult, &RilSession::OnNotify, 0, 0, &handle) == 0) {
    LockGuard guard(&state.lock);
    if (state.event == nullptr) state.event = ce::CreateEvent(nullptr, ce::FALSE, ce::FALSE, nullptr);
    return true;
  }
  // Zero as the handle skips deinitialize_: there is no started layer to stop, just the library
  // and the pointers to give up.
  Unbind(0);
  return false;
}

void RilSession::Unbind(HRIL handle) {
  // The layer is stopped while its code is still loaded. After the unload the pointers would lead
  // nowhere, so they are cleared.
  if (handle != 0 && deinitialize_ != nullptr) deinitialize_(handle);
  if (module_ != nullptr) ce::FreeLibrary(module_);
  module_ = nullptr;
  initialize_ = nullptr;
  deinitialize_ = nullptr;
  getEquipmentInfo_ = nullptr;
  getCurrentOperator_ = nullptr;
  getUserIdentity_ = nullptr;
  getLineStatus_ = nullptr;
  getRegistrationStatus_ = nullptr;
  getPhoneLockedState_ = nullptr;
  getGprsRegistrationStatus_ = nullptr;
  setGprsContext_ = nullptr;
  hangup_ = nullptr;
  setGprsAttached_ = nullptr;
  deleteGprsContext_ = nullptr;
  setPhonebookOptions_ = nullptr;
  readPhonebookEntries_ = nullptr;
}

template <typename Call>
std::uint32_t RilSession::Request(Kind kind, Call call) {
  RequestState& state = State();
  if (module_ == nullptr || state.event == nullptr) return RIL_RESULT_ERROR;
  // Held during the wait, unlike `lock`, so other requests queue here while OnResult and Abort can
  // still get in.
  std::lock_guard<std::mutex> request(state.requestLock);
  {
    // The lock is held across the call: a result that comes before the call returned waits
    // until the id is stored.
    LockGuard guard(&state.lock);
    ce::ResetEvent(state.event);  // a result that came after an earlier time-out
    state.pendingKind = kind;
    state.pendingId = call();
    // A refused request has no answer to wait for, so it ends here instead of using up the
    // time-out.
    if (state.pendingId < 0) {
      state.pendingKind = kNone;
      state.status = RIL_RESULT_ERROR;
      return state.status;
    }
  }
  const ce::DWORD waited = ce::WaitForSingleObject(state.event, kRequestTimeoutMs);
  LockGuard guard(&state.lock);
  // A result can slip in between the time-out and this lock. pendingKind is then already kNone and
  // that result's status counts; the event it left set is cleared by the next request. Otherwise
  // setting kNone makes a later result be ignored.
  if (waited != ce::WAIT_OBJECT_0 && state.pendingKind != kNone) {
    state.pendingKind = kNone;
    state.status = RIL_RESULT_ERROR;
  }
  return state.status;
}

std::uint32_t RilSession::GetEquipmentInfo(HRIL handle) {
  return Request(kEquipmentInfo, [&] { return getEquipmentInfo_(handle); });
}
std::uint32_t RilSession::GetCurrentOperator(HRIL handle, std::uint32_t format) {
  return Request(kCurrentOperator, [&] { return getCurrentOperator_(handle, format); });
}
std::uint32_t RilSession::GetLineStatus(HRIL handle) {
  return Request(kLineStatus, [&] { return getLineStatus_(handle); });
}
std::uint32_t RilSession::GetRegistrationStatus(HRIL handle) {
  return Request(kRegistrationStatus, [&] { return getRegistrationStatus_(handle); });
}
std::uint32_t RilSession::GetPhoneLockedState(HRIL handle) {
  return Request(kPhoneLockedState, [&] { return getPhoneLockedState_(handle); });
}
std::uint32_t RilSession::SetGprsContext(HRIL handle, const RilGprsContext& context) {
  return Request(kGprsContext, [&] { return setGprsContext_(handle, &context); });
}
std::uint32_t RilSession::SetGprsAttached(HRIL handle, bool attached) {
  return Request(kGprsAttached, [&] { return setGprsAttached_(handle, attached ? 1 : 0); });
}

void RilSession::Abort() {
  RequestState& state = State();
  LockGuard guard(&state.lock);
  if (state.pendingKind == kNone) return;
  // An abort fails every request; the error-to-home rule is for the layer's own error answer.
  state.pendingKind = kNone;
  state.status = RIL_RESULT_ERROR;
  // Wakes the waiting Request, which finds kNone and returns the error stored here.
  ce::SetEvent(state.event);
}

void RilSession::OnResult(std::uint32_t code, RilCommandId id, const void* data, std::uint32_t size,
                          std::uint32_t) {
  RequestState& state = State();
  LockGuard guard(&state.lock);
  // A result for a command that is not pending (late, after its time-out) completes nothing.
  if (state.pendingKind == kNone || id != state.pendingId) return;
  state.status = code;
  if (code == RIL_RESULT_OK) {
    switch (state.pendingKind) {
      case kEquipmentInfo:
        // A shorter record is not copied, as memcpy reads the full structure; the store then keeps
        // its earlier content.
        if (data != nullptr && size >= sizeof state.equipment) {
          std::memcpy(&state.equipment, data, sizeof state.equipment);
        }
        break;
      case kCurrentOperator:
        if (data != nullptr && size >= sizeof state.operatorNames) {
          std::memcpy(&state.operatorNames, data, sizeof state.operatorNames);
        }
        break;
      case kLineStatus: state.lineStatus = Word(data, size); break;
      case kRegistrationStatus: state.registrationStatus = Word(data, size); break;
      case kPhoneLockedState: state.lockedState = Word(data, size); break;
      default: break;
    }
  } else if (code == RIL_RESULT_ERROR && state.pendingKind == kRegistrationStatus) {
    // Layers that cannot tell answer the registration question with an error: take it as home.
    state.registrationStatus = RIL_REGSTAT_HOME;
    // Code 3 thus becomes status 1 with state 2, which RilModem reports as value 1.
    state.status = RIL_RESULT_OK;
  }
  // Answer, status and kNone are in place before the signal, and the waiter needs `lock` to read
  // them.
  state.pendingKind = kNone;
  ce::SetEvent(state.event);
}

void RilSession::OnNotify(std::uint32_t, const void*, std::uint32_t, std::uint32_t) {
  RequestState& state = State();
  LockGuard guard(&state.lock);
}

// The copy is made while the lock is held, so a result arriving on another thread cannot change
// the record halfway through.
RilEquipmentInfo RilSession::Equipment() {
  LockGuard guard(&State().lock);
  return State().equipment;
}
RilOperatorNames RilSession::Operator() {
  LockGuard guard(&State().lock);
  return State().operatorNames;
}
std::uint32_t RilSession::LineStatus() {
  LockGuard guard(&State().lock);
  return State().lineStatus;
}
std::uint32_t RilSession::RegistrationStatus() {
  LockGuard guard(&State().lock);
  return State().registrationStatus;
}
std::uint32_t RilSession::PhoneLockedState() {
  LockGuard guard(&State().lock);
  return State().lockedState;
}
