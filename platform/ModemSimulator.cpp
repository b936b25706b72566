/*
 * Plays the modem's side of a serial line on one thread. Run takes one byte at a time, gathers a
 * command up to the carriage return and passes it to Answer, which picks a scripted or default
 * reply and sends it; in data mode the loop only watches for the escape. The script and the log
 * are shared with the test's threads under lock_.
 */
#include "platform/ModemSimulator.h"

#include <chrono>

#include "platform/Clock.h"

namespace ce {

ModemSimulator::ModemSimulator(const std::u16string& portName) : port_(portName) {
  // Without a ready port no thread starts, which is why the destructor and HangUp test joinable.
  if (port_.IsReady()) thread_ = std::thread(&ModemSimulator::Run, this);
}

ModemSimulator::~ModemSimulator() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void ModemSimulator::HangUp() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  port_.HangUp();
}

void ModemSimulator::Add(Reply reply) {
  std::lock_guard<std::mutex> guard(lock_);
  replies_.push_back(std::move(reply));
}

bool ModemSimulator::Busy() const {
  std::lock_guard<std::mutex> guard(inputLock_);
  return busy_ || port_.HasInput();
}

std::string ModemSimulator::Received() const {
  std::lock_guard<std::mutex> guard(lock_);
  return received_;
}

bool ModemSimulator::WaitForReceived(const std::string& tail, int realTimeoutMs) const {
  // Measured on the steady clock, so a test clock that stands still cannot keep this loop from
  // ending.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
  for (;;) {
    const std::string received = Received();
    if (received.size() >= tail.size() && received.compare(received.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ModemSimulator::Write(const std::string& bytes, DWORD gapMs) {
  if (gapMs == 0) {
    port_.Send(bytes);
    return;
  }
  for (std::size_t i = 0; i < bytes.size() && !stopping_; ++i) {
    // The gap falls between bytes only: 3 bytes with a gap of 50 ms take 100 ms.
    if (i > 0) Sleep(gapMs);
    port_.Send(bytes.substr(i, 1));
  }
}

void ModemSimulator::Answer(const std::string& line) {
  Reply reply;
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (Reply& candidate : replies_) {
      if (candidate.command != line || candidate.times == 0) continue;
      if (candidate.times > 0) --candidate.times;
      // Copied under the lock, so the delays below run without holding it and Add and Received
      // stay usable meanwhile.
      reply = candidate;
      found = true;
      break;
    }
  }
  if (!found) {
    reply.command = line;
    if (line.rfind("ATD", 0) == 0) {
      reply.answer = Line("CONNECT");
      // Set before "CONNECT" is sent, so a test that has read the answer already sees data mode. A
      // scripted reply to a dial command does not come here and leaves the mode unchanged.
      dataMode_ = true;
    } else if (line == "ATH") {
      reply.answer = Ok();
    } else {
      reply.answer = Error();
    }
  }
  if (reply.silent) return;
  if (reply.delayMs > 0) Sleep(reply.delayMs);
  if (reply.echo == Echo::kExact) port_.Send(line + "\r");
  if (reply.echo == Echo::kCrLf) port_.Send(line + "\r\n");
  // With cutAfter 4, "\r\nOK\r\n" goes out as "\r\nOK"; the default npos sends it whole.
  Write(reply.answer.substr(0, reply.cutAfter), reply.byteGapMs);
}

void ModemSimulator::Run() {
  std::string line;
  std::uint64_t lastByte = GetTickCount64();
  std::size_t pluses = 0;
  bool escapeStarted = false;
  while (!stopping_) {
    // Cleared only here, so Busy stays true while Answer runs, its delays included.
    busy_ = false;
    port_.WaitForInput(5);
    std::string byte;
    {
      // Taken and marked at once, so that Busy never misses a byte between the line and this thread.
      std::lock_guard<std::mutex> guard(inputLock_);
      byte = port_.Receive(1, 0);
      busy_ = !byte.empty();
    }
    const std::uint64_t now = GetTickCount64();
    if (byte.empty()) {
      // The escape counts once the guard time of silence after "+++" has passed.
      if (dataMode_ && pluses == 3 && now - lastByte >= kGuardTimeMs) {
        dataMode_ = false;
        pluses = 0;
        port_.Send(Ok());
      }
      continue;
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      received_ += byte;
    }
    const char c = byte[0];
    if (dataMode_) {
      // The first plus needs the guard time of silence before it, the next two only an unbroken
      // run. A fourth plus, or another byte, starts the count again from 0.
      if (c == '+' && (pluses > 0 ? escapeStarted : now - lastByte >= kGuardTimeMs) && pluses < 3) {
        escapeStarted = true;
        ++pluses;
      } else {
        escapeStarted = false;
        pluses = 0;
      }
      lastByte = now;
      continue;
    }
    lastByte = now;
    if (c == '\r') {
      Answer(line);
      line.clear();
    } else if (c != '\n') {
      line += c;
    }
  }
}

}  // namespace ce
