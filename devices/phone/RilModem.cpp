/*
 * Answers the modem questions by blocking calls to RilSession and translates the layer's codes
 * into the modem's own status and value numbers. A query first waits for the request's result
 * code; on kModemOk it then reads the answer from the session's process-wide store. Open has to
 * bind the session and fill handle_ before a request, as an unbound session answers with an error.
 */
#include "devices/phone/RilModem.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

namespace {

// RIL_RESULT_ERROR also stands for a time-out, an abort, a refused request or an unbound session,
// since RilSession reports them that way.
int StatusOf(std::uint32_t code) {
  if (code == RIL_RESULT_OK) return kModemOk;
  if (code == RIL_RESULT_ERROR) return kModemNoAnswer;
  return kModemOtherOutcome;
}

}  // namespace

int RilModem::Reset(ResultStatus& result) { return result.status = kModemOk; }

int RilModem::QueryPin(PinResult& result) {
  result.status = StatusOf(session_.GetPhoneLockedState(handle_));
  if (result.status == kModemOk) result.value = RilSession::PhoneLockedState() == RIL_LOCKEDSTATE_READY ? 1 : 0;
  return result.status;
}

int RilModem::QueryRegistration(RegistrationResult& result) {
  result.status = StatusOf(session_.GetRegistrationStatus(handle_));
  if (result.status != kModemOk) return result.status;
  // These are the numbers of the state digit in a "+CREG:" answer: HOME (2) becomes 1, ROAMING (5)
  // stays 5. Zero, which the session stores when the answer is shorter than a word, ends up as 4.
  switch (RilSession::RegistrationStatus()) {
    case RIL_REGSTAT_UNREGISTERED: result.value = 0; break;
    case RIL_REGSTAT_HOME: result.value = 1; break;
    case RIL_REGSTAT_ATTEMPTING: result.value = 2; break;
    case RIL_REGSTAT_DENIED: result.value = 3; break;
    case RIL_REGSTAT_ROAMING: result.value = 5; break;
    default: result.value = 4; break;
  }
  return result.status;
}

int RilModem::QueryActivity(ActivityResult& result) {
  result.status = StatusOf(session_.GetLineStatus(handle_));
  if (result.status != kModemOk) return result.status;
  switch (RilSession::LineStatus()) {
    case RIL_LINESTAT_READY: result.value = 0; break;
    case RIL_LINESTAT_UNAVAILABLE: result.value = 1; break;
    case RIL_LINESTAT_RINGING: result.value = 3; break;
    case RIL_LINESTAT_CALLINPROGRESS: result.value = 4; break;
    case RIL_LINESTAT_ASLEEP: result.value = 5; break;
    default: result.value = 2; break;
  }
  return result.status;
}

int RilModem::QuerySerialNumber(SerialNumberResult& result) {
  result.status = StatusOf(session_.GetEquipmentInfo(handle_));
  if (result.status == kModemOk) {
    const RilEquipmentInfo info = RilSession::Equipment();
    // A serial number may fill its 128 bytes without a terminator, so the length is bounded, and
    // result.text needs room for 129 bytes.
    const std::size_t length = strnlen(info.serialNumber, sizeof info.serialNumber);
    std::memcpy(result.text, info.serialNumber, length);
    result.text[length] = '\0';
  }
  return result.status;
}

int RilModem::SendCommand(const char*, int, int, ResultStatus& result) { return result.status = kModemError; }

void RilModem::InitGprs(const char* text, ResultStatus& result) {
  // Failure is the preset, so each early return reports it; success needs both the context and the
  // attach to be accepted.
  result.status = kModemError;
  if (text == nullptr || *text == '\0') return;
  RilGprsContext context{};
  context.size = sizeof context;
  context.params = RIL_PARAM_GCONT_CONTEXTID | RIL_PARAM_GCONT_PROTOCOLTYPE | RIL_PARAM_GCONT_ACCESSPOINTNAME;
  context.contextId = 1;
  context.protocolType = RIL_GPRSPROTOCOL_IP;
  // Cut to the field; the zeroed address field that follows ends a text of the full length.
  ce::WCHAR name[RIL_MAX_GPRS_APN_CHARS + 1] = {};
  const std::size_t length = std::min<std::size_t>(std::strlen(text), RIL_MAX_GPRS_APN_CHARS);
  ce::MultiByteToWideChar(ce::CP_ACP, 0, text, static_cast<int>(length), name, RIL_MAX_GPRS_APN_CHARS);
  std::memcpy(context.accessPointName, name, sizeof context.accessPointName);
  if (session_.SetGprsContext(handle_, context) != RIL_RESULT_OK) return;
  if (session_.SetGprsAttached(handle_, true) == RIL_RESULT_OK) result.status = kModemOk;
}

// With handle_ cleared, a second Close does not deinitialize again.
void RilModem::Close() {
  session_.Unbind(handle_);
  handle_ = 0;
}
