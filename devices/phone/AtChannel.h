// The AT command channel: sends one command and parses the modem's answer into an answer record.
// As a reader it buffers the port's bytes in a ring and waits for them in 50 ms steps; its
// time-out bounds the silence before the next byte, not the whole answer.
#pragma once

#include <atomic>
#include <cstdint>

#include "devices/phone/AtCommand.h"
#include "foundation/RingBuffer.h"
#include "foundation/Stream.h"

class ResultStatus;

class AtChannel : public StreamReader {
 public:
  static constexpr std::uint32_t kPollMs = 50;
  // Result of a read on an aborted channel.
  static constexpr int kReadAborted = 8;

  explicit AtChannel(std::uint32_t capacity, StreamReader* source = nullptr);

  void SetSource(StreamReader* source) { source_ = source; }

  // Sends the command until it gets a final answer (or an abort, or a write failure), at most
  // retries + 1 times. Returns the attempts made.
  int Execute(const AtCommand& command, StreamWriter& writer, StreamReader& reader, ResultStatus& result);
  static void ExecuteOnce(const AtCommand& command, StreamWriter& writer, StreamReader& reader,
                          ResultStatus& result);

  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override;
  int ResetInput() override;
  int ArmDataEvent() override { return kStreamError; }
  int WaitDataEvent() override { return kStreamError; }
  int DisarmDataEvent() override { return kStreamError; }
  // Sets the abort flag; it stays set for the channel's life.
  int Cancel() override;
  int SetTimeout(std::uint32_t milliseconds) override;
  std::uint32_t GetTimeout() override { return timeoutMs_; }

  void Abort() { Cancel(); }

 private:
  std::uint32_t timeoutMs_ = 0;
  std::atomic<bool> aborted_{false};  // set from another thread, polled by the read loop
  StreamReader* source_ = nullptr;
  RingBuffer ring_;
};
