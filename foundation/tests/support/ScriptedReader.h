// A StreamReader that serves a script: runs of bytes (handed out as far as each read asks) and
// result codes, in order. After the script it answers `endResult` with no bytes.
#pragma once

#include <cstring>
#include <deque>
#include <string>

#include "foundation/Stream.h"

class ScriptedReader : public StreamReader {
 public:
  explicit ScriptedReader(std::string bytes = {}, int endResult = kStreamEnd) : endResult_(endResult) {
    if (!bytes.empty()) AddBytes(std::move(bytes));
  }

  void AddBytes(std::string bytes) { steps_.push_back({std::move(bytes), kStreamOk, 0}); }
  // One read that answers the result with no bytes.
  void AddResult(int result) { steps_.push_back({std::string(), result, 0}); }

  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override {
    count = 0;
    ++reads_;
    if (steps_.empty()) return endResult_;
    Step& step = steps_.front();
    if (step.bytes.empty()) {
      const int result = step.result;
      steps_.pop_front();
      return result;
    }
    // The bytes already handed out are skipped, not erased: erasing the front of a long step at
    // every one-byte read made a 128 KB head cost seconds.
    count = static_cast<std::uint32_t>(std::min<std::size_t>(length, step.bytes.size() - step.offset));
    std::memcpy(buffer, step.bytes.data() + step.offset, count);
    step.offset += count;
    if (step.offset == step.bytes.size()) steps_.pop_front();
    return kStreamOk;
  }
  int ResetInput() override { return kStreamOk; }
  int ArmDataEvent() override { return kStreamOk; }
  int WaitDataEvent() override { return kStreamOk; }
  int DisarmDataEvent() override { return kStreamOk; }
  int Cancel() override { return kStreamOk; }
  int SetTimeout(std::uint32_t) override { return kStreamOk; }
  std::uint32_t GetTimeout() override { return 0; }

  int Reads() const { return reads_; }
  bool Exhausted() const { return steps_.empty(); }

 private:
  struct Step {
    std::string bytes;
    int result;
    std::size_t offset = 0;
  };
  std::deque<Step> steps_;
  int endResult_;
  int reads_ = 0;
};
