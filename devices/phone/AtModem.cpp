/*
 * Turns the modem questions into AT command texts and passes them to the channel together with the
 * result to fill. Reset has to come first: it opens the stream and gives the channel its reader,
 * while the writer is fetched anew for each send. The PIN, registration and activity queries share
 * the path through Send and report result.status, not Send's return value.
 */
#include "devices/phone/AtModem.h"

#include <cstring>
#include <string>

AtModem::AtModem() : channel_(kChannelBytes) { CreateCommands(); }

AtModem::~AtModem() = default;

void AtModem::CreateCommands() {
  auto make = [](const char* text) { return std::make_unique<AtCommand>(AtCommand{1, text, 400}); };
  reset_ = make("ATZE1\r");
  registration_ = make("AT+CREG?\r");
  pin_ = make("AT+CPIN?\r");
  activity_ = make("AT+CPAS\r");
}

int AtModem::Send(const AtCommand& command, ResultStatus& result) {
  StreamWriter* writer = stream_ ? stream_->GetWriter() : nullptr;
  if (writer == nullptr) {
    result.status = kModemWriteFailed;
    return 0;
  }
  return channel_.Execute(command, *writer, channel_, result);
}

int AtModem::Reset(ResultStatus& result) {
  if (stream_ == nullptr || (!stream_->IsOpen() && stream_->Open() != kStreamOk)) {
    result.status = kModemPortFailed;
    return kModemPortFailed;
  }
  channel_.SetSource(stream_->GetReader());
  Send(*reset_, result);
  return result.status;
}

int AtModem::QueryPin(PinResult& result) {
  Send(*pin_, result);
  return result.status;
}

int AtModem::QueryRegistration(RegistrationResult& result) {
  Send(*registration_, result);
  return result.status;
}

int AtModem::QueryActivity(ActivityResult& result) {
  Send(*activity_, result);
  return result.status;
}

int AtModem::QuerySerialNumber(SerialNumberResult& result) {
  result.status = kModemOk;
  std::strcpy(result.text, "0000");
  return kModemOk;
}

int AtModem::SendCommand(const char* text, int retries, int timeoutMs, ResultStatus& result) {
  const AtCommand command{retries, text, timeoutMs};
  return Send(command, result);
}

void AtModem::InitGprs(const char* text, ResultStatus& result) {
  // The command just points to its text, so this string has to live until SendCommand returns. A
  // null text gives "AT\r", and "+X" gives "AT+X\r".
  const std::string init = std::string("AT") + (text ? text : "") + "\r";
  SendCommand(init.c_str(), 1, kGprsInitTimeoutMs, result);
  // The attach is sent only after the init string was accepted; otherwise the first failure status
  // stays in the result.
  if (result.status == kModemOk) SendCommand("AT+CGATT=1\r", 1, kGprsAttachTimeoutMs, result);
}

void AtModem::CloseStream() {
  if (stream_ != nullptr) stream_->Close();
}
