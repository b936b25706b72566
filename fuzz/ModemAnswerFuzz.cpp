// The modem's answers to the AT commands the navigator sends, as the serial port hands them over:
// in pieces through the AT channel's ring, lexed (echo, final answers, answer fields, the PIN
// text) and parsed into the answer record of the command's kind.
//
// Input: the first byte chooses the command and its answer record; the rest is what the modem
// answers.
#include "devices/phone/AtChannel.h"
#include "devices/phone/AtModem.h"
#include "foundation/PhoneModem.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/PiecewiseReader.h"

namespace {

// Takes every command whole.
class AcceptingWriter : public StreamWriter {
 public:
  int Write(const void*, std::uint32_t length, std::uint32_t& count) override {
    count = length;
    return kStreamOk;
  }
};

}  // namespace

int FuzzModemAnswer(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  struct Question {
    const char* command;
    ResultStatus* record;
  };
  ResultStatus plain;
  RegistrationResult registration;
  PinResult pin;
  ActivityResult activity;
  const Question questions[] = {
      {"ATZE1\r", &plain},         {"AT+CREG?\r", &registration}, {"AT+CPIN?\r", &pin},
      {"AT+CPAS\r", &activity},    {"AT+CGATT=1\r", &plain},       {"AT+CGDCONT=1,\"IP\",\"web\"\r", &plain},
  };
  const Question& q = questions[data[0] % (sizeof questions / sizeof questions[0])];
  ScriptedReader port = PiecewiseReader(data + 1, size - 1);
  AtChannel channel(AtModem::kChannelBytes, &port);
  channel.SetTimeout(0);  // no waiting for more: the script's end is the modem's silence
  AcceptingWriter writer;
  AtChannel::ExecuteOnce(AtCommand{0, q.command, 0}, writer, channel, *q.record);
  return 0;
}
