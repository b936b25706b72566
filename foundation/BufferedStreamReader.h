// A reader that serves reads from a ring buffer filled from a source reader, waiting at most a
// time-out for data. A time-out shows as result 0 with no bytes; a non-zero source result passes
// through unchanged.
#pragma once

#include <cstdint>

#include "foundation/RingBuffer.h"
#include "foundation/Stream.h"

class BufferedStreamReader : public StreamReader {
 public:
  static constexpr std::uint32_t kDefaultTimeoutMs = 1000;
  // Time-out given to the source, so that one source read never blocks the whole time-out.
  static constexpr std::uint32_t kSourceTimeoutMs = 50;

  BufferedStreamReader(StreamReader* source, std::uint32_t bufferSize);

  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override;
  int ResetInput() override;
  int ArmDataEvent() override { return kStreamError; }
  int WaitDataEvent() override { return kStreamError; }
  int DisarmDataEvent() override { return kStreamError; }
  int Cancel() override { return kStreamOk; }
  int SetTimeout(std::uint32_t milliseconds) override;
  std::uint32_t GetTimeout() override { return timeoutMs_; }
  int Reserved(int argument) override { return source_ ? source_->Reserved(argument) : argument; }

 private:
  StreamReader* source_;
  std::uint32_t timeoutMs_ = kDefaultTimeoutMs;
  RingBuffer ring_;
};
