/*
 * Runs a command as a series of attempts: each empties the reader, writes the text and lets
 * GsmParser fill the result from the lexer's tokens. Execute repeats this only while the status is
 * still kModemNoAnswer. The Read side serves bytes from ring_ and turns to source_ when the ring
 * holds too few.
 */
#include "devices/phone/AtChannel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "devices/phone/GsmAnswerLexer.h"
#include "devices/phone/GsmParser.h"
#include "foundation/PhoneModem.h"
#include "platform/Clock.h"

AtChannel::AtChannel(std::uint32_t capacity, StreamReader* source) : source_(source), ring_(capacity) {}

int AtChannel::Execute(const AtCommand& command, StreamWriter& writer, StreamReader& reader, ResultStatus& result) {
  reader.SetTimeout(static_cast<std::uint32_t>(command.timeoutMs));
  int attempts = 0;
  // With 2 retries there are at most 3 attempts; the first is always made.
  do {
    ++attempts;
    ExecuteOnce(command, writer, reader, result);
    if (result.status != kModemNoAnswer) break;
  } while (attempts < command.retries + 1);
  return attempts;
}

void AtChannel::ExecuteOnce(const AtCommand& command, StreamWriter& writer, StreamReader& reader,
                            ResultStatus& result) {
  // Each attempt starts unanswered: a record that carries the OK of an earlier command (the GPRS
  // attach follows its init command in one record) must not report a silent modem as success.
  result.status = kModemNoAnswer;
  // Drops bytes left from an earlier answer, which would otherwise be parsed as this one's.
  reader.ResetInput();
  const auto length = static_cast<std::uint32_t>(std::strlen(command.text));
  std::uint32_t written = 0;
  if (writer.Write(command.text, length, written) != kStreamOk || written < length) {
    result.status = kModemWriteFailed;
    return;
  }
  GsmAnswerLexer lexer(reader, command.text, result);
  GsmParser(lexer).Parse();
}

int AtChannel::Read(void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  length = std::min(length, ring_.GetSize());
  int last = kStreamOk;
  if (ring_.GetUsed() < length && source_ != nullptr) {
    // A time-out of 200 ms allows 4 reads with 3 sleeps between them; below 50 ms there is still
    // one read.
    const std::uint32_t maxReads = timeoutMs_ / kPollMs;
    std::uint32_t reads = 0;
    do {
      if (reads > 0) ce::Sleep(kPollMs);
      // Sized to the free space, so that whatever arrives fits the ring.
      std::vector<unsigned char> chunk(ring_.GetFree());
      std::uint32_t got = 0;
      last = source_->Read(chunk.data(), static_cast<std::uint32_t>(chunk.size()), got);
      ++reads;
      if (got > 0) ring_.Write(chunk.data(), got);
    } while (ring_.IsEmpty() && !aborted_ && reads < maxReads && (last == kStreamOk || last == kStreamTimeout));
  }
  // An abort wins even when bytes are buffered.
  if (aborted_) return kReadAborted;
  // No data: the caller gets the last source status and a count of 0.
  if (ring_.IsEmpty()) return last;
  length = std::min(length, ring_.GetUsed());
  ring_.Read(buffer, length);
  count = length;
  return kStreamOk;
}

int AtChannel::ResetInput() {
  ring_.Clear();
  return source_ != nullptr ? source_->ResetInput() : kStreamOk;
}

int AtChannel::Cancel() {
  aborted_ = true;
  return kStreamOk;
}

int AtChannel::SetTimeout(std::uint32_t milliseconds) {
  timeoutMs_ = milliseconds;
  return kStreamOk;
}
